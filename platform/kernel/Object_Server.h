// Object servers hand decoded records to one object client.
//
// A producer takes an empty record from the server's bounded pool (Malloc_X), fills it and
// sends it (Send_X). The server then calls its client's Send with CL_DATA; the client takes
// the record with Get_X and gives it back with Free_X once it is done with it (at once or
// later). A record that no client takes returns to the pool, so Records_Out() always tells how
// many records are in use: a lost record shows there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/CL_Mesg.h"
#include "kernel/Client_Server.h"

class Object_Server;

class Object_Client : public virtual Client_Server {
  public:
    static constexpr const char* Name = "Object_Client";
    static const char* ClassName() { return Name; }

    explicit Object_Client(const char* name = "") : Client_Server(name) {}
    // The base answers false to every code; a kind's client answers true to its probe.
    virtual bool Send(Object_Server& server, CL_Mesg code);
    bool IsInheritedFrom(const char* name) const override;
};

class Object_Server : public virtual Client_Server, public virtual Semaphore {
  public:
    static constexpr const char* Name = "Object_Server";
    static const char* ClassName() { return Name; }
    static constexpr size_t DEFAULT_POOL = 64;

    explicit Object_Server(const char* name = "") : Client_Server(name) {}

    virtual bool Connect(Object_Client* client);
    virtual void Disconnect();
    // Forgets a record sent but not taken; the pool itself is untouched.
    virtual void Reset_Data();
    // Asks the server to announce its next record; always true.
    virtual bool Request(unsigned n);

    Object_Client* Client() const { return client_; }
    // Calls the client's Send with this server and the code; false without a client.
    bool Pass_On(CL_Mesg code);

    // Records taken from the pool and not yet given back.
    virtual size_t Records_Out() const = 0;
    virtual size_t Pool_Size() const = 0;

    bool IsInheritedFrom(const char* name) const override;

  protected:
    // Announces a record to the client. Returns whether a client exists.
    bool Announce();

  private:
    Object_Client* client_ = nullptr;
};

// The pool and the delivery of one record kind. Record_Server<R>::Take/Give/Deliver/Current
// are used by the named servers (Obs_Server and the rest) below.
template <class Record>
class Record_Server : public Object_Server {
  public:
    explicit Record_Server(const char* name = "", size_t pool = DEFAULT_POOL)
        : Object_Server(name) {
        Set_Pool_Size(pool);
    }

    // Rebuilds the pool with a new size; only while no record is out.
    bool Set_Pool_Size(size_t pool) {
        if (out_ != 0) return false;
        // One block for the whole pool: a record is known as the pool's by its address alone.
        storage_.reset(pool ? new Record[pool] : nullptr);
        pool_size_ = pool;
        free_.clear();
        free_.reserve(pool);
        for (size_t i = pool; i > 0; --i) free_.push_back(&storage_[i - 1]);
        return true;
    }

    size_t Records_Out() const override { return out_; }
    // Records taken from the pool since construction (delivered, given back or still out).
    uint64_t Records_Taken() const { return taken_; }
    size_t Pool_Size() const override { return pool_size_; }

  protected:
    Record* Take() {
        Lock();
        Record* record = nullptr;
        if (!free_.empty()) {
            record = free_.back();
            free_.pop_back();
            ++out_;
            ++taken_;
        }
        Unlock();
        if (record) {
            // Records with a Clear() reset themselves cheaply (an epoch is large).
            if constexpr (requires { record->Clear(); })
                record->Clear();
            else
                *record = Record();
        }
        return record;
    }

    void Give(Record*& record) {
        if (!record) return;
        Lock();
        if (Owns(record)) {
            free_.push_back(record);
            --out_;
        }
        Unlock();
        record = nullptr;
    }

    // Hands the record to the client; one the client did not take returns to the pool.
    // The caller's pointer is cleared either way: the record is no longer the sender's.
    bool Deliver(Record*& record) {
        if (!record) return false;
        current_ = record;
        record = nullptr;
        const bool has_client = Announce();
        Record* left = current_;
        current_ = nullptr;
        if (left) Give(left);
        return has_client;
    }

    // The record being delivered; the caller owns it from now on (and gives it back).
    Record* Current() {
        Record* record = current_;
        current_ = nullptr;
        return record;
    }

    void Drop_Current() {
        if (current_) Give(current_);
    }

  private:
    // Only the very address of one of the pool's records counts.
    bool Owns(const Record* record) const {
        const auto first = reinterpret_cast<uintptr_t>(storage_.get());
        const auto at = reinterpret_cast<uintptr_t>(record);
        return at >= first && at - first < pool_size_ * sizeof(Record) &&
               (at - first) % sizeof(Record) == 0;
    }

    std::unique_ptr<Record[]> storage_;
    size_t pool_size_ = 0;
    std::vector<Record*> free_;
    size_t out_ = 0;
    uint64_t taken_ = 0;
    Record* current_ = nullptr;
};
