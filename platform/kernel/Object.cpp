#include "kernel/Object.h"

#include <cstring>

bool Same_Class_Name(const char* name, const char* class_name) {
    if (!name || !class_name) return name == class_name;
    return std::strcmp(name, class_name) == 0;
}

bool Object::IsInheritedFrom(const char* name) const {
    return Same_Class_Name(name, Name);
}
