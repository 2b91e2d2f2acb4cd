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
    constexpr bool little = std::endian::native == std::endian::little;
    uint64_t lanes = 0;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        lanes ^= word;
    }
    // The last bytes, fewer than eight, where a whole word would have put them: in registers,
    // as bytes XORed one by one into memory wait for each other.
    uint64_t tail = 0;
    for (size_t j = 0; i + j < count; ++j)
        tail |= uint64_t{bytes[i + j]} << (8 * (little ? j : 7 - j));
    lanes ^= tail;
    // Folded to four lanes: the bytes four positions apart go together.
    const auto folded = static_cast<uint32_t>(lanes ^ (lanes >> 32));
    unsigned char s = Rotate_Times(start, count);
    for (int lane = 0; lane < 4; ++lane) {
        // Lane r of the word holds the bytes whose positions are r mod 4 (little-endian order).
        const size_t position = static_cast<size_t>(little ? lane : 3 - lane);
        s ^= Rotate_Times(static_cast<unsigned char>(folded >> (8 * lane)), count - 1 - position);
    }
    return s;
}

unsigned char calc_checksum(unsigned char start, const char* text) {
    if (!text) return start;
    return calc_checksum(start, reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

unsigned char calc_checksum(const char* text) {
    return calc_checksum(0, text);
}
