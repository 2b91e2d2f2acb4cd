// A bounded byte queue: Put fails when it is full; Work hands the queued bytes to the
// connected byte client (for a decoder's command queue: the writer of the receiver port).
#pragma once

#include <string>

#include "kernel/Byte_Server.h"

class String_Byte_Server : public Byte_Server {
  public:
    static constexpr const char* Name = "String_Byte_Server";
    static const char* ClassName() { return Name; }

    String_Byte_Server(const char* name = "", unsigned size = 4096,
                       Error_Handler* handler = nullptr);

    bool Put(unsigned char byte);
    // printf-style; the whole text is queued or, when it does not fit, nothing is.
    bool Put(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool PutStr(const char* text);

    unsigned Capacity() const { return capacity_; }
    size_t Queued() const { return Available(); }

    // Hands everything queued to the client. False when bytes stay queued (no client, or
    // the client could not take them).
    bool Work() override;

    bool IsValid() const override { return capacity_ > 0 && Byte_Server::IsValid(); }
    bool IsInheritedFrom(const char* name) const override;

  private:
    unsigned capacity_;
    Error_Handler* handler_;
};
