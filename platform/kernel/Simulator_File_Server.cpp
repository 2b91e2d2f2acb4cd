#include "kernel/Simulator_File_Server.h"

Simulator_File_Server::Simulator_File_Server(const char* name, size_t chunk_size)
    : Object(name), Client_Server(name), File_Byte_Server(name, chunk_size) {}

bool Simulator_File_Server::IsInheritedFrom(const char* name) const {
    return Same_Class_Name(name, Name) || File_Byte_Server::IsInheritedFrom(name);
}
