#include "Block_Backlog.h"

#include <chrono>

namespace {
// A waiting reader looks again after this even without a wake-up: for give_up, and for a
// backlog that went down without the host's thread taking a block.
constexpr auto LOOK_AGAIN = std::chrono::milliseconds(20);
}  // namespace

void Block_Backlog::Wait_For_Room(const std::atomic<bool>& give_up) {
    if (!Behind()) return;
    std::unique_lock lock(mutex_);
    while (!give_up && !Down()) {
        waiting_ = true;
        room_.wait_for(lock, LOOK_AGAIN);
    }
}

void Block_Backlog::Block_Taken() {
    if (!waiting_.load(std::memory_order_relaxed) || !Down()) return;
    {
        std::lock_guard lock(mutex_);
        waiting_ = false;
    }
    room_.notify_all();
}
