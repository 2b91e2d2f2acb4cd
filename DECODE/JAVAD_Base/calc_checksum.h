// The GREIS running checksum. Each byte first rotates the 8-bit value left by 2, then is
// XORed in. None of the forms applies the final rotation that closes a record's checksum:
// the caller does (Rotate_Checksum).
#pragma once

#include <cstddef>
#include <cstdint>

unsigned char calc_checksum(const unsigned char* bytes, size_t count);
unsigned char calc_checksum(unsigned char start, const unsigned char* bytes, size_t count);
unsigned char calc_checksum(const char* text);
unsigned char calc_checksum(unsigned char start, const char* text);

inline unsigned char Rotate_Checksum(unsigned char s) {
    return static_cast<unsigned char>((s << 2) | (s >> 6));
}
