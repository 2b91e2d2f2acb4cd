#include "sim/GreisWriter.h"

#include <cstdio>
#include <cstring>

#include "JAVAD_Base/calc_checksum.h"

GreisBody& GreisBody::u8(uint8_t v) {
    data_.push_back(v);
    return *this;
}

GreisBody& GreisBody::u16(uint16_t v) {
    for (int i = 0; i < 2; ++i) data_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
}

GreisBody& GreisBody::u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) data_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
}

GreisBody& GreisBody::u64(uint64_t v) {
    for (int i = 0; i < 8; ++i) data_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
}

GreisBody& GreisBody::f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return u32(bits);
}

GreisBody& GreisBody::f64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return u64(bits);
}

GreisBody& GreisBody::text(const std::string& s) {
    data_.insert(data_.end(), s.begin(), s.end());
    return *this;
}

GreisBody& GreisBody::zeros(size_t n) {
    data_.insert(data_.end(), n, 0);
    return *this;
}

GreisBody& GreisBody::bytes(const std::vector<uint8_t>& b) {
    data_.insert(data_.end(), b.begin(), b.end());
    return *this;
}

uint8_t GreisWriter::Record_Checksum(const char* id, unsigned length, const uint8_t* body,
                                     size_t n) {
    char header[8];
    std::snprintf(header, sizeof header, "%c%c%03X", id[0], id[1], length & 0xFFF);
    unsigned char s = calc_checksum(reinterpret_cast<const unsigned char*>(header), 5);
    s = calc_checksum(s, body, n);
    return Rotate_Checksum(s);
}

GreisWriter& GreisWriter::Record(const char* id, const std::vector<uint8_t>& body,
                                 const Greis_Record_Options& options) {
    const size_t checksum_size = options.checksum == Greis_Checksum::None     ? 0
                                 : options.checksum == Greis_Checksum::Binary ? 1
                                                                              : 2;
    const unsigned true_length = static_cast<unsigned>(body.size() + checksum_size);
    const unsigned length =
        options.length_override >= 0 ? static_cast<unsigned>(options.length_override) : true_length;
    char header[8];
    std::snprintf(header, sizeof header, options.lower_case_length ? "%c%c%03x" : "%c%c%03X", id[0],
                  id[1], length & 0xFFF);
    if (options.leading_line_feed) bytes_.push_back('\n');
    bytes_.insert(bytes_.end(), header, header + 5);
    bytes_.insert(bytes_.end(), body.begin(), body.end());
    if (checksum_size) {
        uint8_t sum = Record_Checksum(id, length, body.data(), body.size());
        if (options.corrupt_checksum) sum = static_cast<uint8_t>(sum ^ 0x5A);
        if (options.checksum == Greis_Checksum::Binary) {
            bytes_.push_back(sum);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X", sum);
            bytes_.push_back(static_cast<uint8_t>(hex[0]));
            bytes_.push_back(static_cast<uint8_t>(hex[1]));
        }
    }
    return *this;
}

GreisWriter& GreisWriter::Raw(const std::vector<uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

GreisWriter& GreisWriter::Raw(const std::string& text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
}
