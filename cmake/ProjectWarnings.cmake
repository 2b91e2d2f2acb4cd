# Warnings are errors for the project's own code (not for third-party headers).
function(greis_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor
                                           -Woverloaded-virtual -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports std::variant members as maybe-uninitialized where they are not, and at -O3
    # sees overlapping copies in std::string concatenation (PR 105329).
    target_compile_options(${target} PRIVATE -Wshadow=local -Wno-maybe-uninitialized -Wno-restrict)
  else()
    # Reports take their formats from the message table, not from literals.
    target_compile_options(${target} PRIVATE -Wshadow-uncaptured-local -Wno-format-security
                                             -Wno-format-nonliteral)
  endif()
endfunction()

# One static library per folder: every .cpp file of the folder belongs to it.
function(greis_folder_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform ${CMAKE_SOURCE_DIR}/DECODE)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  greis_warnings(${target})
endfunction()
