#include "window/CSemaphore.h"

#include <chrono>

#include "window/Spin_Wait.h"

namespace {

LONG Clamped_Maximum(LONG maximum) {
    return maximum < 1 ? 1 : maximum;
}
LONG Clamped_Initial(LONG initial, LONG maximum) {
    if (initial < 0) return 0;
    return initial > maximum ? maximum : initial;
}
}  // namespace

CSemaphore::CSemaphore(LONG initial, LONG maximum, LPCTSTR, void*)
    : count_(Clamped_Initial(initial, Clamped_Maximum(maximum))),
      maximum_(Clamped_Maximum(maximum)) {}

bool CSemaphore::Try_Take() {
    LONG seen = count_.load();
    while (seen > 0)
        if (count_.compare_exchange_weak(seen, seen - 1)) return true;
    return false;
}

BOOL CSemaphore::Lock(DWORD timeout) {
    // A holder that is running finishes a short piece of work within these tries.
    for (int i = 0; i < spin_wait::TRIES; ++i) {
        if (Try_Take()) return TRUE;
        if (timeout == 0) return FALSE;
        spin_wait::Relax();
    }
    std::unique_lock lock(mutex_);
    // Counted as waiting before the last look at the count: a count given back after that look
    // sees the waiter and wakes it (both sides' steps are sequentially consistent).
    ++waiting_;
    const auto taken = [this] { return Try_Take(); };
    bool ok = true;
    if (timeout == INFINITE)
        available_.wait(lock, taken);
    else
        ok = available_.wait_for(lock, std::chrono::milliseconds(timeout), taken);
    --waiting_;
    return ok ? TRUE : FALSE;
}

BOOL CSemaphore::Unlock() {
    return Unlock(1, nullptr);
}

BOOL CSemaphore::Unlock(LONG count, LONG* previous) {
    LONG seen = count_.load();
    do {
        if (previous) *previous = seen;
        if (count < 1 || count > maximum_ - seen) return FALSE;
    } while (!count_.compare_exchange_weak(seen, seen + count));
    if (waiting_.load() > 0) {
        // Under the mutex, so that a waiter between its last look and its sleep is not missed.
        std::lock_guard lock(mutex_);
        if (count == 1)
            available_.notify_one();
        else
            available_.notify_all();
    }
    return TRUE;
}
