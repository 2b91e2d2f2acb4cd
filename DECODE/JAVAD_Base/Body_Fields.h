// Little-endian fields of a record body, read only within the body's length. A field that
// would reach past the end reads as zero and marks the reader incomplete, so a handler can
// read every field first and then refuse a short body in one place.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

class Body_Fields {
  public:
    Body_Fields(const unsigned char* body, uint32_t length) : body_(body), length_(length) {}

    template <class T>
    T Get(size_t offset) {
        static_assert(std::is_arithmetic_v<T>);
        if (offset > length_ || sizeof(T) > length_ - offset) {
            complete_ = false;
            return T{};
        }
        using Bits = std::conditional_t<
            sizeof(T) == 1, uint8_t,
            std::conditional_t<sizeof(T) == 2, uint16_t,
                               std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
        Bits bits = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            bits |= static_cast<Bits>(static_cast<Bits>(body_[offset + i]) << (8 * i));
        return std::bit_cast<T>(bits);
    }

    uint8_t U1(size_t offset) { return Get<uint8_t>(offset); }
    int8_t I1(size_t offset) { return Get<int8_t>(offset); }
    uint16_t U2(size_t offset) { return Get<uint16_t>(offset); }
    int16_t I2(size_t offset) { return Get<int16_t>(offset); }
    uint32_t U4(size_t offset) { return Get<uint32_t>(offset); }
    int32_t I4(size_t offset) { return Get<int32_t>(offset); }
    float F4(size_t offset) { return Get<float>(offset); }
    double F8(size_t offset) { return Get<double>(offset); }

    // Every field read so far lay within the body.
    bool Complete() const { return complete_; }

  private:
    const unsigned char* body_;
    uint32_t length_;
    bool complete_ = true;
};
