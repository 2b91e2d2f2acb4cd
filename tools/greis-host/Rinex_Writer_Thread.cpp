#include "Rinex_Writer_Thread.h"

#include <exception>

#include "Receiver_Rinex.h"

Rinex_Writer_Thread::Rinex_Writer_Thread() : thread_([this] { Run(); }) {}

Rinex_Writer_Thread::~Rinex_Writer_Thread() {
    Finish();
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    work_or_end_.notify_one();
    thread_.join();
}

void Rinex_Writer_Thread::Write(Receiver_Rinex& files, Host_Record record) {
    bool wake;
    {
        std::unique_lock lock(mutex_);
        room_or_done_.wait(lock, [this] { return queue_.size() < CAPACITY; });
        queue_.push_back(Work{&files, std::move(record)});
        wake = idle_ || queue_.size() == BATCH;
    }
    if (wake) work_or_end_.notify_one();
}

std::string Rinex_Writer_Thread::Finish() {
    std::unique_lock lock(mutex_);
    finishing_ = true;
    work_or_end_.notify_one();
    room_or_done_.wait(lock, [this] { return queue_.empty() && !busy_; });
    finishing_ = false;
    return failure_;
}

void Rinex_Writer_Thread::Run() {
    std::vector<Work> batch;
    std::unique_lock lock(mutex_);
    for (;;) {
        if (queue_.empty()) {
            idle_ = true;
            work_or_end_.wait(lock, [this] { return !queue_.empty() || ending_; });
            idle_ = false;
            if (queue_.empty()) return;
        }
        // The first records of a batch wait a moment for the rest, so that the thread is woken
        // once for many while the host's thread hands them over quickly.
        work_or_end_.wait_for(lock, GATHER,
                              [this] { return queue_.size() >= BATCH || finishing_ || ending_; });
        // The whole backlog at once: the host's thread goes on meanwhile without waiting for
        // the lock once per record.
        batch.swap(queue_);
        busy_ = true;
        lock.unlock();
        room_or_done_.notify_all();
        for (Work& work : batch) {
            try {
                work.files->Record(work.record);
            } catch (const std::exception& e) {
                std::lock_guard failed(mutex_);
                if (failure_.empty()) failure_ = e.what();
            }
        }
        batch.clear();
        lock.lock();
        busy_ = false;
        room_or_done_.notify_all();
    }
}
