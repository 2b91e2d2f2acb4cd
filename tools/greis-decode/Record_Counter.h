// A byte relay between the input and the decoder that counts the records passing through by
// identifier. It reads what its source holds, looks at the framing (a line feed, two
// identifier characters, three hexadecimal length digits, the body), and hands every byte on
// unchanged to the decoder, which does the real decoding.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kernel/Byte_Server.h"

class Record_Counter : public Byte_Client, public Byte_Server {
  public:
    static constexpr const char* Name = "Record_Counter";
    Record_Counter() : Client_Server(Name), Byte_Client(Name), Byte_Server(Name) {}

    // Byte client of the input: takes everything readable, counts, and feeds the decoder.
    bool Send(Byte_Server& server, CL_Mesg code) override;
    bool IsInheritedFrom(const char* name) const override;

    // Records seen, by identifier (every framed record, whether the decoder knows it or not).
    std::map<std::string, uint64_t> Counts() const;
    uint64_t Bytes() const { return bytes_; }
    // Called once the decoder has worked a chunk of input (the output writes its lines then).
    void Set_After_Chunk(std::function<void()> after) { after_chunk_ = std::move(after); }

  private:
    void Scan(const unsigned char* data, size_t n);

    std::array<uint64_t, 65536> counts_{};
    int state_ = 0;  // 0 seek line feed, 1-2 identifier, 3-5 length digits, 6 body
    unsigned char id_[2] = {0, 0};
    uint32_t length_ = 0;
    uint32_t skip_ = 0;
    uint64_t bytes_ = 0;
    std::vector<unsigned char> chunk_;
    std::function<void()> after_chunk_;
};
