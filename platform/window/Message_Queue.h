// The message queue of one thread: posted messages up to the process's limit, and the timers of
// the thread's windows, which yield WM_TIMER when nothing else waits. Internal to the framework.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "window/Windows_Types.h"

class Message_Queue {
  public:
    // False when the queue is full or has ended.
    bool Post(const MSG& msg, size_t limit);
    // Takes (or with remove false, looks at) the next message; with wait, waits for one.
    // False when there is none (without wait) or the queue has ended.
    bool Next(MSG* msg, bool wait, bool remove);
    void Quit(int exit_code);
    // Ends the queue: nothing more is accepted; returns what was waiting, to be released.
    std::vector<MSG> End();
    // Removes and returns the messages of a window that goes away, and stops its timers.
    std::vector<MSG> Forget_Window(HWND window);

    void Set_Timer(HWND window, UINT_PTR id, uint64_t interval_ms);
    bool Kill_Timer(HWND window, UINT_PTR id);
    // Makes a waiting loop look at its timers again (the clock moved or was replaced).
    void Wake();
    size_t Count();
    // Whether posted messages wait, without a look at what the posting threads share unless
    // the loop's batch is used up.
    bool Any_Posted();

  private:
    struct Timer {
        HWND window;
        UINT_PTR id;
        uint64_t interval;
        uint64_t due;
    };
    // A timer due now, made into WM_TIMER; restarts it when remove is set.
    bool Due_Timer(MSG* msg, bool remove, uint64_t* next_due);
    // Before the loop's thread sleeps it looks for a while whether a post comes: a steady
    // stream of posts (a block per record) would otherwise cost a sleep and a wake-up each.
    // Once one is there (or was, with posted set) it lets more gather for a moment.
    void Spin_For_Post(bool posted);
    // The next message of the batch (batch_mutex_ held); false when the batch is used up.
    bool From_Batch(MSG* msg, bool remove);

    // What the posting threads share with the loop, under mutex_. The loop takes everything
    // posted at once into its batch, so these lines move between the threads once per batch,
    // not once per message.
    std::mutex mutex_;
    std::vector<MSG> posted_;
    size_t batch_taken_ = 0;  // the size of the loop's batch when it was taken
    int sleeping_ = 0;        // threads waiting for a change: only they need waking
    bool ended_ = false;
    bool quit_ = false;
    int exit_code_ = 0;
    std::vector<Timer> timers_;
    std::condition_variable changed_;
    // !posted_.empty(), stored only when that changes, on a line of its own: the loop looks at
    // it while it waits for a post, and a line that every post writes would be taken from the
    // loop at each post.
    alignas(64) std::atomic<bool> any_posted_{false};

    // The loop's batch: the messages it took, in posted order and before anything posted
    // since. Under batch_mutex_ (taken before mutex_ when both are): the loop's thread, and a
    // thread whose window goes or that counts.
    alignas(64) std::mutex batch_mutex_;
    std::vector<MSG> batch_;
    size_t batch_next_ = 0;
    // batch_.size() - batch_next_, for a poster that finds the queue full by batch_taken_.
    std::atomic<size_t> batch_left_{0};
};
