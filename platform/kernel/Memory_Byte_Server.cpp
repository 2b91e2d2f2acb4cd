#include "kernel/Memory_Byte_Server.h"

#include <algorithm>

Memory_Byte_Server::Memory_Byte_Server(const char* name)
    : Object(name), Client_Server(name), Byte_Server(name) {}

void Memory_Byte_Server::Load(const void* data, size_t n) {
    if (!data || !n) return;
    std::lock_guard<std::recursive_mutex> lock(Pump_Mutex());
    const auto* bytes = static_cast<const unsigned char*>(data);
    pending_.insert(pending_.end(), bytes, bytes + n);
}

bool Memory_Byte_Server::Run(size_t chunk_size) {
    std::lock_guard<std::recursive_mutex> lock(Pump_Mutex());
    bool ok = true;
    while (position_ < pending_.size()) {
        const size_t left = pending_.size() - position_;
        const size_t n = chunk_size ? std::min(chunk_size, left) : left;
        Feed(pending_.data() + position_, n);
        position_ += n;
        if (!Work()) ok = false;
    }
    pending_.clear();
    position_ = 0;
    return ok;
}

void Memory_Byte_Server::End(size_t chunk_size) {
    std::lock_guard<std::recursive_mutex> lock(Pump_Mutex());
    Run(chunk_size);
    Work_To_End();
}

bool Memory_Byte_Server::IsInheritedFrom(const char* name) const {
    return Same_Class_Name(name, Name) || Byte_Server::IsInheritedFrom(name);
}
