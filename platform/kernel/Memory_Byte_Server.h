// A byte source over bytes held in memory: Load gives it bytes, Run feeds them to the client
// chunk by chunk on the calling thread. Tests use it to cut one stream in different ways.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "kernel/Byte_Server.h"

class Memory_Byte_Server : public Byte_Server {
  public:
    static constexpr const char* Name = "Memory_Byte_Server";
    static const char* ClassName() { return Name; }

    explicit Memory_Byte_Server(const char* name = Name);

    // Appends bytes to those not yet fed.
    void Load(const void* data, size_t n);
    void Load(std::string_view bytes) { Load(bytes.data(), bytes.size()); }
    void Load(const std::vector<unsigned char>& bytes) { Load(bytes.data(), bytes.size()); }

    // Feeds every loaded byte, chunk_size bytes at a time (0: all at once), and runs Work after
    // each chunk. False when a Work failed (no client, or the client failed a data call).
    bool Run(size_t chunk_size = 65536);
    // The input has ended after what was loaded: runs it, then works the end with the client
    // (Work_To_End). Loading afterwards starts a new input.
    void End(size_t chunk_size = 65536);
    // Loaded bytes not yet fed.
    size_t Remaining() const { return pending_.size() - position_; }

    bool IsInheritedFrom(const char* name) const override;

  private:
    std::vector<unsigned char> pending_;
    size_t position_ = 0;
};
