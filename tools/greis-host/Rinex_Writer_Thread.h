// The RINEX files of every receiver written on a thread of their own. Formatting an epoch
// costs about as much as decoding it, so on the host's thread it halved the speed of a
// conversion; here the host's thread only hands records over, in the order it emits them, and
// each receiver's files see them in that order.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Host_Record.h"

class Receiver_Rinex;

class Rinex_Writer_Thread {
  public:
    // Records handed over but not yet written at most: the host's thread waits for room
    // beyond that rather than holding an unbounded backlog.
    static constexpr size_t CAPACITY = 4096;
    // The writer is woken once per this many records while they come quickly: woken for each,
    // it cost more in going to sleep and waking than in writing most records.
    static constexpr size_t BATCH = 64;
    // How long a record waits at most for the rest of its batch.
    static constexpr std::chrono::milliseconds GATHER{5};

    Rinex_Writer_Thread();
    ~Rinex_Writer_Thread();
    Rinex_Writer_Thread(const Rinex_Writer_Thread&) = delete;
    Rinex_Writer_Thread& operator=(const Rinex_Writer_Thread&) = delete;

    // Hands the record over to be written into these files.
    void Write(Receiver_Rinex& files, Host_Record record);
    // Waits until everything handed over is written; afterwards the files may be closed.
    // Returns the first failure of a write (an empty text when there was none).
    std::string Finish();

  private:
    struct Work {
        Receiver_Rinex* files;
        Host_Record record;
    };
    void Run();

    std::mutex mutex_;
    std::condition_variable work_or_end_;
    std::condition_variable room_or_done_;
    // All guarded by mutex_.
    std::vector<Work> queue_;
    bool idle_ = false;       // the thread waits for a first record, without a time limit
    bool busy_ = false;       // the thread is writing a batch taken from the queue
    bool finishing_ = false;  // Finish waits: no record waits for its batch to fill
    bool ending_ = false;
    std::string failure_;
    std::thread thread_;
};
