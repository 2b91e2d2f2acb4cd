// A counting semaphore of the framework.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "window/Windows_Types.h"

class CSemaphore {
  public:
    explicit CSemaphore(LONG initial = 1, LONG maximum = 1, LPCTSTR name = nullptr,
                        void* attributes = nullptr);
    CSemaphore(const CSemaphore&) = delete;
    CSemaphore& operator=(const CSemaphore&) = delete;

    // Takes one count, waiting up to timeout milliseconds (INFINITE: without limit).
    BOOL Lock(DWORD timeout = INFINITE);
    // Gives counts back; FALSE (and nothing changes) when that would pass the maximum.
    BOOL Unlock();
    BOOL Unlock(LONG count, LONG* previous = nullptr);

  private:
    bool Try_Take();

    // The count lives outside the mutex: a semaphore used as a lock around a few instructions
    // is taken and given back by turns from several threads, and a waiting thread that had to
    // sleep for each turn would cost more than the work it guards. The mutex and the condition
    // serve only threads that found no count for a while.
    std::atomic<LONG> count_;
    const LONG maximum_;
    std::atomic<LONG> waiting_{0};
    std::mutex mutex_;
    std::condition_variable available_;
};
