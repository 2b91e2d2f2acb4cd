// The blocks on their way to the host, held within a bound: a source that finds too many in
// flight (a replay, faster than the host's thread; a live receiver's reader, whose bytes then
// wait in the connection) waits until the host's thread has taken enough of them. Without it
// a host that falls behind has its full queue refuse blocks, each a record lost.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class Block_Backlog {
  public:
    // in_flight: the blocks made and not yet released.
    explicit Block_Backlog(std::function<long()> in_flight) : in_flight_(std::move(in_flight)) {}

    // Sources wait from high blocks in flight on, and go on once fewer than half that are.
    void Set_Bound(long high) { high_ = high; }

    // On a source's thread before its bytes are decoded; returns at once when there is room,
    // else once there is, or once give_up is set.
    void Wait_For_Room(const std::atomic<bool>& give_up);
    // On the host's thread after each block: wakes the waiting sources once the backlog is
    // down to half the bound.
    void Block_Taken();

  private:
    bool Behind() const { return in_flight_() >= high_.load(); }
    bool Down() const { return in_flight_() < high_.load() / 2; }

    std::function<long()> in_flight_;
    std::atomic<long> high_{1000};
    std::atomic<bool> waiting_{false};
    std::mutex mutex_;
    std::condition_variable room_;
};
