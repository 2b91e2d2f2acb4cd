// The GREIS decoder of a slow (9600 bit/s) receiver connection.
#include "JAVAD_Base/JAVAD_9600.h"

#include <new>

JAVAD_9600::JAVAD_9600()
    : Object(Name),
      Client_Server(Name),
      // C/A, L1 P and L2 P code and phase; no Doppler, RTCM or met; GPS and GLONASS; 100 ms.
      Type_Code_Phase(Name, true, true, true, true, true, true, false, false, false, false, false,
                      true, true, false, 100),
      String_Byte_Server(Name, COMMAND_QUEUE_SIZE, &Get_Error_Handler()),
      JAVAD_Base(Name, NUMBER_JAVAD_9600) {
    required_flags = variant_required_flags;
}

JAVAD_9600::~JAVAD_9600() = default;

JAVAD_9600* JAVAD_9600::Construct() {
    return new (std::nothrow) JAVAD_9600();
}

bool JAVAD_9600::IsInheritedFrom(const char* name) const {
    return Same_Class_Name(name, Name) || JAVAD_Base::IsInheritedFrom(name);
}
