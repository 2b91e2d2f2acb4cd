// Common base of kernel servers and clients: a line speed and validity.
#pragma once

#include <mutex>

#include "kernel/Object.h"

class Client_Server : public virtual Object {
  public:
    static constexpr const char* Name = "Client_Server";
    static const char* ClassName() { return Name; }

    explicit Client_Server(const char* name = "") : Object(name) {}

    // Line speed in bit/s; plain objects only remember it.
    virtual bool Set_Speed(unsigned long speed) {
        speed_ = speed;
        return true;
    }
    virtual unsigned long Get_Speed() { return speed_; }

    bool IsValid() const override { return Object::IsValid(); }
    bool IsInheritedFrom(const char* name) const override;

  private:
    unsigned long speed_ = 0;
};

// A counting semaphore of count 1 (the kernel's lock base of servers).
class Semaphore {
  public:
    virtual ~Semaphore() = default;
    void Lock() { mutex_.lock(); }
    void Unlock() { mutex_.unlock(); }
    bool TryLock() { return mutex_.try_lock(); }

  private:
    std::recursive_mutex mutex_;
};
