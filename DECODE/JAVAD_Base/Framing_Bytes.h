// Byte helpers of the two framings, the exact one and the recording mode's.
#pragma once

#include <bit>
#include <cstdint>

#include "kernel/Byte_Server.h"

namespace greis {

// The states of the framing (frame_state).
enum Frame_State : int {
    SEEK_LINE_FEED = 0,
    IDENTIFIER = 1,
    LENGTH_DIGIT_1 = 3,
    LENGTH_DIGIT_3 = 5,
    BODY = 6,
};

// Whole elements of size bytes in rest bytes (1 for a record without elements). Most element
// sizes are powers of two: a shift spares the division on every record, and inline the callers
// that know the size need neither.
inline uint32_t Element_Sets(uint32_t rest, uint32_t size) {
    if (size == 0) return 1;
    // A power of two tested by its lowest bit, not a count of bits: without a population count
    // instruction that count is a library call.
    if ((size & (size - 1)) == 0) return rest >> std::countr_zero(size);
    return rest / size;
}

// Value of a hexadecimal digit, or -1.
inline int Hex_Digit(unsigned value) {
    if (value >= '0' && value <= '9') return static_cast<int>(value - '0');
    if (value >= 'A' && value <= 'F') return static_cast<int>(value - 'A' + 10);
    if (value >= 'a' && value <= 'f') return static_cast<int>(value - 'a' + 10);
    return -1;
}

// The body length of the three hexadecimal digits at digits; false when one is none.
inline bool Length_Digits(const unsigned char* digits, uint32_t& length) {
    length = 0;
    for (int i = 0; i < 3; ++i) {
        const int digit = Hex_Digit(digits[i]);
        if (digit < 0) return false;
        length = length << 4 | static_cast<uint32_t>(digit);
    }
    return true;
}

// Hands bytes back to the server in front of what it still holds, so that the framing reads
// them again.
inline void Give_Back(Byte_Server& server, const unsigned char* bytes, uint32_t n) {
    for (uint32_t i = n; i > 0; --i) server.UnGetByte(static_cast<char>(bytes[i - 1]));
}

}  // namespace greis
