#include "kernel/Byte_Server.h"

#include <algorithm>
#include <cstring>

bool Byte_Client::Send(Byte_Server&, CL_Mesg) {
    return true;
}

bool Byte_Client::IsInheritedFrom(const char* name) const {
    return Same_Class_Name(name, Name) || Client_Server::IsInheritedFrom(name);
}

Byte_Server::~Byte_Server() = default;

bool Byte_Server::Connect(Byte_Client* client) {
    std::lock_guard<std::recursive_mutex> lock(pump_mutex_);
    if (client_ && client_ != client) return false;
    client_ = client;
    return client != nullptr;
}

Byte_Client* Byte_Server::Switch(Byte_Client* client) {
    std::lock_guard<std::recursive_mutex> lock(pump_mutex_);
    Byte_Client* previous = client_;
    client_ = client;
    request_pending_ = false;
    return previous;
}

void Byte_Server::Disconnect() {
    std::lock_guard<std::recursive_mutex> lock(pump_mutex_);
    client_ = nullptr;
    request_pending_ = false;
}

bool Byte_Server::Request(unsigned n) {
    requested_ = n;
    request_pending_ = true;
    return true;
}

unsigned short Byte_Server::GetByte() {
    if (head_ >= buffer_.size()) return NO_BYTE;
    ++consumed_;
    return buffer_[head_++];
}

bool Byte_Server::UnGetByte(char b) {
    if (head_ > 0) {
        buffer_[--head_] = static_cast<unsigned char>(b);
    } else {
        buffer_.insert(buffer_.begin(), static_cast<unsigned char>(b));
    }
    --consumed_;
    return true;
}

unsigned Byte_Server::GetNBytes(unsigned char* out, unsigned n) {
    const size_t count = std::min<size_t>(n, buffer_.size() - head_);
    if (count) std::memcpy(out, buffer_.data() + head_, count);
    head_ += count;
    consumed_ += count;
    return static_cast<unsigned>(count);
}

unsigned Byte_Server::MinAvail(unsigned) {
    return static_cast<unsigned>(Readable());
}

bool Byte_Server::Sync_Byte(unsigned char b) {
    const unsigned char* begin = buffer_.data() + head_;
    const size_t left = buffer_.size() - head_;
    // In a well-formed stream the byte sought is mostly the next one: no search for it.
    const void* found = left == 0 ? nullptr : *begin == b ? begin : std::memchr(begin, b, left);
    const size_t skipped =
        found ? static_cast<size_t>(static_cast<const unsigned char*>(found) - begin) + 1 : left;
    head_ += skipped;
    consumed_ += skipped;
    return found != nullptr;
}

void Byte_Server::Feed(const void* data, size_t n) {
    if (!n) return;
    std::lock_guard<std::recursive_mutex> lock(pump_mutex_);
    Compact();
    // Appended as a range: grown to a size first, the bytes would be zeroed before the copy.
    const auto* bytes = static_cast<const unsigned char*>(data);
    buffer_.insert(buffer_.end(), bytes, bytes + n);
}

void Byte_Server::Clear_Buffer() {
    std::lock_guard<std::recursive_mutex> lock(pump_mutex_);
    buffer_.clear();
    head_ = 0;
}

void Byte_Server::Compact() {
    // Dropping consumed bytes only once they make up half the buffer keeps feeding linear.
    if (head_ == 0) return;
    if (head_ == buffer_.size()) {
        buffer_.clear();
        head_ = 0;
    } else if (head_ * 2 >= buffer_.size()) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
}

bool Byte_Server::Work() {
    std::lock_guard<std::recursive_mutex> lock(pump_mutex_);
    if (!client_) return false;
    bool ok = true;
    // A client that asks for nothing and reads nothing over and over would spin forever;
    // after this many idle data calls the pump waits for the next Work.
    constexpr int max_idle_calls = 64;
    int idle_calls = 0;
    // Only the client's calls are virtual here: the loop reads the server's own state.
    for (;;) {
        if (Held()) break;
        if (!request_pending_) {
            client_->Send(*this, CL_DEMAND);
            if (!client_ || !request_pending_) break;
        }
        if (Readable() < requested_) break;
        request_pending_ = false;
        const uint64_t before = consumed_;
        if (!client_->Send(*this, CL_DATA)) ok = false;
        if (!client_) break;
        idle_calls = consumed_ == before ? idle_calls + 1 : 0;
        if (idle_calls > max_idle_calls) break;
    }
    Compact();
    return ok;
}

bool Byte_Server::Work_To_End() {
    std::lock_guard<std::recursive_mutex> lock(pump_mutex_);
    Work();
    // Every round that goes on has taken at least one byte, so the rounds end.
    for (;;) {
        if (!client_) return true;
        if (Held()) return false;
        const uint64_t before = consumed_;
        client_->Send(*this, CL_END_OF_INPUT);
        if (!client_ || Readable() == 0) return true;
        // What the client asked for before may be no longer what it needs.
        request_pending_ = false;
        Work();
        if (Held()) return false;
        if (consumed_ == before) return true;
    }
}

bool Byte_Server::IsInheritedFrom(const char* name) const {
    return Same_Class_Name(name, Name) || Client_Server::IsInheritedFrom(name);
}
