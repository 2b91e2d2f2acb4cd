#include "kernel/Client_Server.h"

bool Client_Server::IsInheritedFrom(const char* name) const {
    return Same_Class_Name(name, Name) || Object::IsInheritedFrom(name);
}
