// The GREIS running checksum. Each byte first rotates the 8-bit value left by 2, then is
// XORed in. None of the forms applies the final rotation that closes a record's checksum:
// the caller does (Rotate_Checksum).
#pragma once

#include <cstddef>
#include <cstdint>

unsigned char calc_checksum(const char* text);
unsigned char calc_checksum(unsigned char start, const char* text);

inline unsigned char Rotate_Checksum(unsigned char s) {
    return static_cast<unsigned char>((s << 2) | (s >> 6));
}

// The running checksum a word at a time (any count; it pays from 16 bytes on).
unsigned char calc_checksum_words(unsigned char start, const unsigned char* bytes, size_t count);

// Inline: a record's header is summed on its own, five bytes, and a call costs as much.
inline unsigned char calc_checksum(unsigned char start, const unsigned char* bytes, size_t count) {
    if (count >= 16) return calc_checksum_words(start, bytes, count);
    unsigned char s = start;
    for (size_t i = 0; i < count; ++i)
        s = static_cast<unsigned char>(Rotate_Checksum(s) ^ bytes[i]);
    return s;
}
inline unsigned char calc_checksum(const unsigned char* bytes, size_t count) {
    return calc_checksum(0, bytes, count);
}
