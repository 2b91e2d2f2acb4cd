// Builds GREIS records from values: a line feed, the two identifier characters, three
// hexadecimal length digits, the body and its checksum. Tests and the receiver simulator state
// their streams as values through it, never as hex dumps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A little-endian record body under construction.
class GreisBody {
  public:
    GreisBody& u8(uint8_t v);
    GreisBody& i8(int8_t v) { return u8(static_cast<uint8_t>(v)); }
    GreisBody& u16(uint16_t v);
    GreisBody& i16(int16_t v) { return u16(static_cast<uint16_t>(v)); }
    GreisBody& u32(uint32_t v);
    GreisBody& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    GreisBody& u64(uint64_t v);
    GreisBody& f32(float v);
    GreisBody& f64(double v);
    GreisBody& text(const std::string& s);
    GreisBody& zeros(size_t n);
    GreisBody& bytes(const std::vector<uint8_t>& b);

    const std::vector<uint8_t>& data() const { return data_; }
    size_t size() const { return data_.size(); }

  private:
    std::vector<uint8_t> data_;
};

enum class Greis_Checksum {
    None,    // ASCII replies "RE", "ER", ">>"
    Binary,  // one byte after the body (most records)
    Hex,     // two upper-case hexadecimal characters after the body ("MF")
};

struct Greis_Record_Options {
    Greis_Checksum checksum = Greis_Checksum::Binary;
    bool lower_case_length = false;  // the receiver may send "00a" for "00A"
    bool corrupt_checksum = false;   // flips the checksum so that it no longer matches
    int length_override = -1;        // states this length instead of the true one
    bool leading_line_feed = true;
};

class GreisWriter {
  public:
    // Appends one record whose body (without checksum) is given.
    GreisWriter& Record(const char* id, const std::vector<uint8_t>& body,
                        const Greis_Record_Options& options = {});
    GreisWriter& Record(const char* id, const GreisBody& body,
                        const Greis_Record_Options& options = {}) {
        return Record(id, body.data(), options);
    }
    // Appends bytes as they are (garbage between records, a truncated tail, ...).
    GreisWriter& Raw(const std::vector<uint8_t>& bytes);
    GreisWriter& Raw(const std::string& text);

    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::string String() const { return std::string(bytes_.begin(), bytes_.end()); }
    void Clear() { bytes_.clear(); }

    // The checksum byte of a record: over the header (upper-case length digits) and body.
    static uint8_t Record_Checksum(const char* id, unsigned length, const uint8_t* body, size_t n);

  private:
    std::vector<uint8_t> bytes_;
};
