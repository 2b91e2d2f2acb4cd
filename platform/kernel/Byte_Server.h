// Byte servers carry a byte stream to one byte client.
//
// The protocol: the server calls the client's Send with CL_DEMAND (70); the client answers by
// calling Request(n). Once n bytes can be read the server calls Send with CL_DATA (80) and the
// client reads them (GetByte, GetNBytes, Sync_Byte, UnGetByte). Then the server asks again.
// The pump is a loop, never a recursion, so the stack does not grow with the stream, and what
// a client receives does not depend on how the bytes were chunked on their way in. When the
// source ends, the client hears so (CL_END_OF_INPUT): a part it waits for can no longer come.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "kernel/CL_Mesg.h"
#include "kernel/Client_Server.h"

class Byte_Server;

class Byte_Client : public virtual Client_Server {
  public:
    static constexpr const char* Name = "Byte_Client";
    static const char* ClassName() { return Name; }

    explicit Byte_Client(const char* name = "") : Client_Server(name) {}
    virtual bool Send(Byte_Server& server, CL_Mesg code);
    bool IsInheritedFrom(const char* name) const override;
};

class Byte_Server : public virtual Client_Server {
  public:
    static constexpr const char* Name = "Byte_Server";
    static const char* ClassName() { return Name; }
    static constexpr unsigned NO_BYTE = 0xFFFF;

    explicit Byte_Server(const char* name = "") : Client_Server(name) {}
    ~Byte_Server() override;

    // Connects a client when none is connected (or the same one); false otherwise.
    virtual bool Connect(Byte_Client* client);
    // Makes client the only client and returns the previous one (possibly null).
    virtual Byte_Client* Switch(Byte_Client* client);
    virtual void Disconnect();
    Byte_Client* Client() const { return client_; }

    // Asks the server to send CL_DATA once n bytes can be read. Always true.
    virtual bool Request(unsigned n);
    // One byte as 0..255, or NO_BYTE when none can be read.
    virtual unsigned short GetByte();
    // Pushes one byte back in front of the stream; true on success.
    virtual bool UnGetByte(char b);
    // Reads up to n bytes; returns the count read.
    virtual unsigned GetNBytes(unsigned char* buffer, unsigned n);
    unsigned GetNBytes(char* buffer, unsigned n) {
        return GetNBytes(reinterpret_cast<unsigned char*>(buffer), n);
    }
    // Consumes readable bytes up to and including the first b; true when b was consumed.
    virtual bool Sync_Byte(unsigned char b);
    // Number of bytes that can be read now.
    virtual size_t Available() const { return Readable(); }
    // The same, asked by a client that hopes for n bytes (sources that serve a whole string at
    // once answer its length).
    virtual unsigned MinAvail(unsigned n);

    // Runs the protocol with the client as far as the readable bytes allow.
    // Returns false when there is no client or the client failed a data call.
    virtual bool Work();

    bool IsInheritedFrom(const char* name) const override;

    // Total bytes consumed by clients since construction.
    uint64_t Bytes_Consumed() const { return consumed_; }

  protected:
    // Sources append what arrived, then call Work().
    void Feed(const void* data, size_t n);
    // Sources call this once their input has ended: works what is readable, then tells the
    // client (CL_END_OF_INPUT) and works again what it left, as long as that takes bytes, so
    // that a client waiting for more than will ever come does not keep the bytes behind the
    // part it waits for. False when a hold stopped it before the end was told: call it again
    // once the hold is lifted.
    bool Work_To_End();
    // Drops everything readable (for example on a reset of the source).
    void Clear_Buffer();
    // Serialises feeding and pumping with connect and switch calls from other threads.
    std::recursive_mutex& Pump_Mutex() const { return pump_mutex_; }
    // A held source keeps its client back: Work stops before the next demand, so a client can
    // pause its source from inside Send without seeing another byte. Safe from any thread.
    void Hold(bool on) { held_.store(on); }
    bool Held() const { return held_.load(); }

  private:
    void Compact();
    // What the pump can hand over now: its own buffer, whatever Available is made to answer.
    size_t Readable() const { return buffer_.size() - head_; }

    Byte_Client* client_ = nullptr;
    std::vector<unsigned char> buffer_;
    size_t head_ = 0;
    unsigned requested_ = 0;
    bool request_pending_ = false;
    uint64_t consumed_ = 0;
    std::atomic<bool> held_{false};
    mutable std::recursive_mutex pump_mutex_;
};
