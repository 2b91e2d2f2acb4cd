// Waiting by looking again, for the short waits of the framework's locks and queues: a thread
// that sleeps in the kernel for a lock held a few hundred nanoseconds, or for a message a few
// microseconds away, costs both threads a system call and a wake-up.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace spin_wait {

// Tells the processor that this is a wait loop (it eases the other hardware thread's way).
inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Looks about this often before a wait goes to the kernel.
inline constexpr int TRIES = 2000;

// Locks the mutex, trying for a while before waiting for it in the kernel.
inline std::unique_lock<std::mutex> Lock(std::mutex& mutex) {
    for (int i = 0; i < TRIES; ++i) {
        if (mutex.try_lock()) return std::unique_lock<std::mutex>(mutex, std::adopt_lock);
        Relax();
    }
    return std::unique_lock<std::mutex>(mutex);
}

// A lock held for a push or a pop of a few pointers: waiting in the kernel would cost far more.
class Spin_Lock {
  public:
    void lock() {
        for (int tries = 0; taken_.exchange(true, std::memory_order_acquire); ++tries) {
            // A holder that lost its processor gets it back sooner when this thread yields.
            if (tries > TRIES) std::this_thread::yield();
            Relax();
        }
    }
    void unlock() { taken_.store(false, std::memory_order_release); }

  private:
    std::atomic<bool> taken_{false};
};

}  // namespace spin_wait
