#include "Record_Counter.h"

#include <algorithm>

namespace {
int Hex_Value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
bool Id_Char(unsigned char c) {
    return c >= 0x20 && c < 0x7F;
}
}  // namespace

bool Record_Counter::IsInheritedFrom(const char* name) const {
    return Same_Class_Name(name, Name) || Byte_Server::IsInheritedFrom(name) ||
           Byte_Client::IsInheritedFrom(name);
}

bool Record_Counter::Send(Byte_Server& server, CL_Mesg code) {
    if (code == CL_DEMAND) return server.Request(1);
    if (code != CL_DATA) return Byte_Client::Send(server, code);
    const size_t n = server.Available();
    if (n == 0) return true;
    chunk_.resize(n);
    const unsigned got = server.GetNBytes(chunk_.data(), static_cast<unsigned>(n));
    Scan(chunk_.data(), got);
    Feed(chunk_.data(), got);
    Work();
    if (after_chunk_) after_chunk_();
    return true;
}

void Record_Counter::Scan(const unsigned char* data, size_t n) {
    bytes_ += n;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = data[i];
        switch (state_) {
            case 0:
                if (c == '\n') state_ = 1;
                break;
            case 1:
                if (c == '\n') break;
                id_[0] = c;
                state_ = Id_Char(c) ? 2 : 0;
                break;
            case 2:
                id_[1] = c;
                state_ = Id_Char(c) ? 3 : (c == '\n' ? 1 : 0);
                length_ = 0;
                break;
            case 3:
            case 4:
            case 5: {
                const int v = Hex_Value(c);
                if (v < 0) {
                    state_ = c == '\n' ? 1 : 0;
                    break;
                }
                length_ = (length_ << 4) | static_cast<uint32_t>(v);
                if (++state_ == 6) {
                    ++counts_[(static_cast<unsigned>(id_[0]) << 8) | id_[1]];
                    skip_ = length_;
                    if (skip_ == 0) state_ = 0;
                }
                break;
            }
            case 6: {
                // Skip the body in one step where the chunk allows.
                const size_t take = std::min<size_t>(skip_, n - i);
                skip_ -= static_cast<uint32_t>(take);
                i += take - 1;
                if (skip_ == 0) state_ = 0;
                break;
            }
        }
    }
}

std::map<std::string, uint64_t> Record_Counter::Counts() const {
    std::map<std::string, uint64_t> out;
    for (size_t k = 0; k < counts_.size(); ++k)
        if (counts_[k])
            out[std::string{static_cast<char>(k >> 8), static_cast<char>(k & 0xFF)}] = counts_[k];
    return out;
}
