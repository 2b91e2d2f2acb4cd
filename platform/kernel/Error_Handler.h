// The per-object target of reports: stamp with Set(file, line), then Print_Out.
#pragma once

#include <cstdarg>
#include <string>

class Object;

class Error_Handler {
  public:
    explicit Error_Handler(const Object* owner = nullptr) : owner_(owner) {}

    // Stamps the next report of the calling thread with a source name and line.
    void Set(const char* file, int line);

    // Reports with a status (0..4), an error code and a printf-style format, which may be
    // a CST text. Always returns true; a report never fails the caller.
    bool Print_Out(int status, int code, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    // The same without an error code.
    bool Print_Out(int status, const char* format, ...) __attribute__((format(printf, 3, 4)));

  private:
    bool Emit(int status, int code, const char* format, va_list args);
    const Object* owner_;
};
