// A live byte source: a connected socket or serial device read by a thread of its own. The
// reader thread appends what arrives and runs the pump, so the client's Send runs on it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "kernel/Byte_Server.h"

class Fd_Byte_Server : public Byte_Server {
  public:
    static constexpr const char* Name = "Fd_Byte_Server";
    static const char* ClassName() { return Name; }
    static constexpr size_t DEFAULT_CHUNK = 4096;

    // Serves fd; closes it on destruction only when owns_fd is set.
    explicit Fd_Byte_Server(int fd, bool owns_fd = false, const char* name = Name,
                            size_t chunk_size = DEFAULT_CHUNK);
    ~Fd_Byte_Server() override;

    // Starts the reader thread; false (reported) when it cannot run or already runs.
    bool Start();
    // Ends the reader thread and waits for it, also while it is blocked waiting for bytes.
    // From inside the client's Send it only asks the thread to end after that call.
    void Stop();
    // Returns once the peer closed the connection, reading failed, or Stop was called.
    void Wait_Until_Closed();
    // The peer closed the connection or reading failed.
    bool Closed() const;
    bool Running() const;
    int Fd() const { return fd_; }

    bool IsInheritedFrom(const char* name) const override;

  private:
    void Read_Loop();
    void Finish(bool closed);

    const int fd_;
    const bool owns_fd_;
    const int wake_fd_;  // wakes the reader out of poll when it is asked to stop
    std::vector<unsigned char> chunk_;
    std::thread reader_;
    std::thread::id reader_id_;  // guarded by state_mutex_
    std::mutex join_mutex_;      // guards reader_: two threads stopping at once must not both join
    mutable std::mutex state_mutex_;
    std::condition_variable state_changed_;
    bool running_ = false;
    bool stop_requested_ = false;
    bool closed_ = false;
};
