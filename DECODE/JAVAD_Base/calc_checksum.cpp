#include "JAVAD_Base/calc_checksum.h"

#include <bit>
#include <cstring>

namespace {

// Rotating left by 2 four times is the identity, so after n bytes every byte b_k has been
// rotated (n - 1 - k) mod 4 times and the start value n mod 4 times. Bytes whose positions
// agree modulo 4 can therefore be XORed first and rotated once: eight at a time in a word.
unsigned char Rotate_Times(unsigned char s, size_t times) {
    return std::rotl(s, static_cast<int>(2 * (times & 3)));
}

}  // namespace

unsigned char calc_checksum_words(unsigned char start, const unsigned char* bytes, size_t count) {
    uint64_t lanes = 0;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        lanes ^= word;
    }
    // Folded to four lanes: the bytes four positions apart go together.
    const auto folded = static_cast<uint32_t>(lanes ^ (lanes >> 32));
    unsigned char by_position[4];
    for (int lane = 0; lane < 4; ++lane) {
        // Lane r of the word holds the bytes whose positions are r mod 4 (little-endian order).
        const int position = std::endian::native == std::endian::little ? lane : 3 - lane;
        by_position[position] = static_cast<unsigned char>(folded >> (8 * lane));
    }
    for (; i < count; ++i) by_position[i & 3] ^= bytes[i];
    unsigned char s = Rotate_Times(start, count);
    for (size_t r = 0; r < 4; ++r) s ^= Rotate_Times(by_position[r], count - 1 - r);
    return s;
}

unsigned char calc_checksum(unsigned char start, const char* text) {
    if (!text) return start;
    return calc_checksum(start, reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

unsigned char calc_checksum(const char* text) {
    return calc_checksum(0, text);
}
