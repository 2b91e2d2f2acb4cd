#include "window/Message_Queue.h"

#include <algorithm>
#include <chrono>

#include "window/Spin_Wait.h"
#include "window/Window_Clock.h"

namespace {
constexpr auto SPIN_FOR_POST = std::chrono::microseconds(50);
}

bool Message_Queue::Post(const MSG& msg, size_t limit) {
    bool wake;
    {
        const auto lock = spin_wait::Lock(mutex_);
        if (ended_ || posted_.size() >= limit) return false;
        posted_.push_back(msg);
        posted_count_.store(posted_.size(), std::memory_order_relaxed);
        wake = sleeping_ > 0;
    }
    if (wake) changed_.notify_one();
    return true;
}

void Message_Queue::Spin_For_Post(std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    const auto until = std::chrono::steady_clock::now() + SPIN_FOR_POST;
    for (unsigned i = 1; posted_count_.load(std::memory_order_relaxed) == 0; ++i) {
        spin_wait::Relax();
        if (i % 64 == 0 && std::chrono::steady_clock::now() >= until) break;
    }
    lock = spin_wait::Lock(mutex_);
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

bool Message_Queue::Next(MSG* msg, bool wait, bool remove) {
    auto lock = spin_wait::Lock(mutex_);
    bool spun = false;
    for (;;) {
        if (ended_) return false;
        if (!posted_.empty()) {
            *msg = posted_.front();
            if (remove) {
                posted_.pop_front();
                posted_count_.store(posted_.size(), std::memory_order_relaxed);
            }
            return true;
        }
        if (quit_) {
            *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(exit_code_), 0};
            if (remove) quit_ = false;
            return true;
        }
        uint64_t next_due = UINT64_MAX;
        if (Due_Timer(msg, remove, &next_due)) return true;
        if (!wait) return false;
        if (!spun) {
            spun = true;
            Spin_For_Post(lock);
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
        std::lock_guard lock(mutex_);
        ended_ = true;
        waiting.assign(posted_.begin(), posted_.end());
        posted_.clear();
        posted_count_.store(0, std::memory_order_relaxed);
        timers_.clear();
    }
    changed_.notify_all();
    return waiting;
}

std::vector<MSG> Message_Queue::Forget_Window(HWND window) {
    std::vector<MSG> removed;
    std::lock_guard lock(mutex_);
    auto kept = std::stable_partition(posted_.begin(), posted_.end(),
                                      [window](const MSG& m) { return m.hwnd != window; });
    removed.assign(kept, posted_.end());
    posted_.erase(kept, posted_.end());
    posted_count_.store(posted_.size(), std::memory_order_relaxed);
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

size_t Message_Queue::Count() {
    std::lock_guard lock(mutex_);
    return posted_.size();
}
