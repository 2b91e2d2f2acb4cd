// A byte relay between the input and the decoder. It reads what its source holds, hands every
// byte on unchanged to the decoder, which does the decoding, and counts the bytes. The records
// are counted by the decoder's own framing, in the mode it runs in (with or without line
// feeds), so the counts are those of the records that were decoded.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "JAVAD_Base/JAVAD_Base.h"
#include "kernel/Byte_Server.h"

class Record_Counter : public Byte_Client, public Byte_Server {
  public:
    static constexpr const char* Name = "Record_Counter";
    // Makes the decoder this relay's byte client.
    explicit Record_Counter(JAVAD_Base& decoder);

    // Byte client of the input: takes everything readable and feeds the decoder; the end of
    // the input is passed on.
    bool Send(Byte_Server& server, CL_Mesg code) override;
    bool IsInheritedFrom(const char* name) const override;

    // Records framed, by identifier (Framed_Records of the decoder).
    std::map<std::string, uint64_t> Counts() const { return decoder_.Framed_Records(); }
    uint64_t Bytes() const { return bytes_; }
    // Called once the decoder has worked a chunk of input (the output writes its lines then).
    void Set_After_Chunk(std::function<void()> after) { after_chunk_ = std::move(after); }

  private:
    const JAVAD_Base& decoder_;
    uint64_t bytes_ = 0;
    std::vector<unsigned char> chunk_;
    std::function<void()> after_chunk_;
};
