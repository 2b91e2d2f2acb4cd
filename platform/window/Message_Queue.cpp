#include "window/Message_Queue.h"

#include <algorithm>
#include <chrono>

#include "window/Spin_Wait.h"
#include "window/Window_Clock.h"

namespace {
constexpr auto SPIN_FOR_POST = std::chrono::microseconds(50);
// A loop that waited takes its first post this much later, with those that come meanwhile:
// a loop that takes each post at once, while it is faster than the posting thread, takes
// one message at a time, and the queue's lines move between the threads at every post.
constexpr auto GATHER_AFTER_POST = std::chrono::microseconds(20);
// A loop that waits and finds fewer than this many posted lets more gather first, as above.
constexpr size_t GATHER_BELOW = 16;

// Looks at the clock now and then while it waits: stop says when to end.
template <class Stop>
bool Spin_Until(std::chrono::steady_clock::time_point until, Stop stop) {
    for (unsigned i = 1; !stop(); ++i) {
        spin_wait::Relax();
        if (i % 64 == 0 && std::chrono::steady_clock::now() >= until) return false;
    }
    return true;
}
}  // namespace

bool Message_Queue::Post(const MSG& msg, size_t limit) {
    bool wake;
    {
        const auto lock = spin_wait::Lock(mutex_);
        if (ended_) return false;
        // The batch's size when it was taken bounds what is left of it; only a queue that
        // looks full by that asks what is left.
        if (posted_.size() + batch_taken_ >= limit &&
            posted_.size() + batch_left_.load(std::memory_order_acquire) >= limit)
            return false;
        posted_.push_back(msg);
        if (posted_.size() == 1) any_posted_.store(true, std::memory_order_release);
        wake = sleeping_ > 0;
    }
    if (wake) changed_.notify_one();
    return true;
}

void Message_Queue::Spin_For_Post(bool posted) {
    const auto any = [this] { return any_posted_.load(std::memory_order_acquire); };
    if (!posted && !Spin_Until(std::chrono::steady_clock::now() + SPIN_FOR_POST, any)) return;
    Spin_Until(std::chrono::steady_clock::now() + GATHER_AFTER_POST, [] { return false; });
}

bool Message_Queue::Due_Timer(MSG* msg, bool remove, uint64_t* next_due) {
    const uint64_t now = Window_Milliseconds();
    for (Timer& timer : timers_) {
        if (timer.due <= now) {
            *msg = MSG{timer.window, WM_TIMER, timer.id, 0};
            // Like the real timers, a late timer fires once, not once per interval missed.
            if (remove) timer.due = now + timer.interval;
            return true;
        }
        *next_due = std::min(*next_due, timer.due);
    }
    return false;
}

bool Message_Queue::From_Batch(MSG* msg, bool remove) {
    if (batch_next_ == batch_.size()) return false;
    *msg = batch_[batch_next_];
    if (remove) {
        ++batch_next_;
        batch_left_.store(batch_.size() - batch_next_, std::memory_order_release);
    }
    return true;
}

bool Message_Queue::Next(MSG* msg, bool wait, bool remove) {
    bool spun = false;
    for (;;) {
        std::unique_lock own(batch_mutex_);
        if (From_Batch(msg, remove)) return true;
        auto lock = spin_wait::Lock(mutex_);
        if (ended_) return false;
        const size_t posted = posted_.size();
        if (posted >= GATHER_BELOW || (posted > 0 && (spun || !wait))) {
            // Everything posted so far at once; the emptied batch's room serves the posts.
            batch_.clear();
            batch_next_ = 0;
            batch_.swap(posted_);
            any_posted_.store(false, std::memory_order_relaxed);
            batch_taken_ = batch_.size();
            batch_left_.store(batch_.size(), std::memory_order_release);
            return From_Batch(msg, remove);
        }
        uint64_t next_due = UINT64_MAX;
        if (posted == 0) {
            if (quit_) {
                *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(exit_code_), 0};
                if (remove) quit_ = false;
                return true;
            }
            if (Due_Timer(msg, remove, &next_due)) return true;
            if (!wait) return false;
        }
        // A window that goes meanwhile takes its messages out of the batch too.
        own.unlock();
        if (!spun) {
            spun = true;
            lock.unlock();
            Spin_For_Post(posted > 0);
            continue;
        }
        ++sleeping_;
        if (next_due == UINT64_MAX) {
            changed_.wait(lock);
        } else {
            // On the steady clock this is the time to the next timer; a test clock wakes the
            // loop itself when it moves.
            const uint64_t now = Window_Milliseconds();
            changed_.wait_for(lock, std::chrono::milliseconds(next_due > now ? next_due - now : 0));
        }
        --sleeping_;
        spun = false;
    }
}

void Message_Queue::Quit(int exit_code) {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        exit_code_ = exit_code;
    }
    changed_.notify_all();
}

std::vector<MSG> Message_Queue::End() {
    std::vector<MSG> waiting;
    {
        std::lock_guard own(batch_mutex_);
        std::lock_guard lock(mutex_);
        ended_ = true;
        waiting.assign(batch_.begin() + static_cast<std::ptrdiff_t>(batch_next_), batch_.end());
        waiting.insert(waiting.end(), posted_.begin(), posted_.end());
        batch_.clear();
        batch_next_ = 0;
        batch_left_.store(0, std::memory_order_release);
        batch_taken_ = 0;
        posted_.clear();
        any_posted_.store(false, std::memory_order_relaxed);
        timers_.clear();
    }
    changed_.notify_all();
    return waiting;
}

std::vector<MSG> Message_Queue::Forget_Window(HWND window) {
    std::vector<MSG> removed;
    const auto others = [window](const MSG& m) { return m.hwnd != window; };
    std::lock_guard own(batch_mutex_);
    std::lock_guard lock(mutex_);
    auto kept = std::stable_partition(batch_.begin() + static_cast<std::ptrdiff_t>(batch_next_),
                                      batch_.end(), others);
    removed.assign(kept, batch_.end());
    batch_.erase(kept, batch_.end());
    batch_left_.store(batch_.size() - batch_next_, std::memory_order_release);
    kept = std::stable_partition(posted_.begin(), posted_.end(), others);
    removed.insert(removed.end(), kept, posted_.end());
    posted_.erase(kept, posted_.end());
    any_posted_.store(!posted_.empty(), std::memory_order_relaxed);
    std::erase_if(timers_, [window](const Timer& t) { return t.window == window; });
    return removed;
}

void Message_Queue::Set_Timer(HWND window, UINT_PTR id, uint64_t interval_ms) {
    {
        std::lock_guard lock(mutex_);
        const uint64_t due = Window_Milliseconds() + interval_ms;
        auto same = std::find_if(timers_.begin(), timers_.end(),
                                 [&](const Timer& t) { return t.window == window && t.id == id; });
        if (same != timers_.end()) {
            same->interval = interval_ms;
            same->due = due;
        } else {
            timers_.push_back(Timer{window, id, interval_ms, due});
        }
    }
    changed_.notify_all();
}

bool Message_Queue::Kill_Timer(HWND window, UINT_PTR id) {
    std::lock_guard lock(mutex_);
    return std::erase_if(timers_,
                         [&](const Timer& t) { return t.window == window && t.id == id; }) > 0;
}

void Message_Queue::Wake() {
    { std::lock_guard lock(mutex_); }
    changed_.notify_all();
}

bool Message_Queue::Any_Posted() {
    {
        std::lock_guard own(batch_mutex_);
        if (batch_next_ < batch_.size()) return true;
    }
    return any_posted_.load(std::memory_order_acquire);
}

size_t Message_Queue::Count() {
    std::lock_guard own(batch_mutex_);
    std::lock_guard lock(mutex_);
    return batch_.size() - batch_next_ + posted_.size();
}
