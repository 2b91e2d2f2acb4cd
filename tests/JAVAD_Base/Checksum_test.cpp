/*
 * Compares calc_checksum, which takes text or a counted buffer and an optional start value, with a
 * plain loop that rotates the sum and then XORs in each byte.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "JAVAD_Base/calc_checksum.h"

namespace {

unsigned char Byte_By_Byte(unsigned char s, const std::vector<unsigned char>& bytes) {
    for (unsigned char b : bytes) s = static_cast<unsigned char>(Rotate_Checksum(s) ^ b);
    return s;
}

TEST(Checksum, ThreeBytesAbcCloseWithF3) {
    // The sum is returned before its closing rotation, so the caller applies Rotate_Checksum once
    // more.
    EXPECT_EQ(Rotate_Checksum(calc_checksum("abc")), 0xF3);
    const unsigned char abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(Rotate_Checksum(calc_checksum(abc, 3)), 0xF3);
    // Continuing from a start value is the same as summing the concatenation.
    EXPECT_EQ(calc_checksum(calc_checksum("ab"), "c"), calc_checksum("abc"));
    // A null string leaves the start value unchanged.
    EXPECT_EQ(calc_checksum(0x5A, static_cast<const char*>(nullptr)), 0x5A);
}

TEST(Checksum, EveryLengthAndStartAgreesWithTheByteByByteRule) {
    // The fixed seed makes a failing length repeatable; length 0 is included.
    std::mt19937 random(7);
    for (size_t length = 0; length < 300; ++length) {
        std::vector<unsigned char> bytes(length);
        for (auto& b : bytes) b = static_cast<unsigned char>(random());
        const auto start = static_cast<unsigned char>(random());
        ASSERT_EQ(calc_checksum(start, bytes.data(), bytes.size()), Byte_By_Byte(start, bytes))
            << "length " << length;
    }
}

}  // namespace
