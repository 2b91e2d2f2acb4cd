// The reports of a decoding run, counted by message number for the summary and printed to stderr
// from a chosen status on.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "kernel/Report.h"

// Counts reports by message number (literal formats by their text) and prints the ones at or
// above the asked status.
class Report_Tally {
  public:
    struct Entry {
        uint64_t count = 0;
        int status = 0;
        int message = -1;
        std::string text;  // of the first report
    };
    explicit Report_Tally(int min_status)
        : print_(kernel::Stderr_Report_Sink(min_status)), min_(min_status) {}

    void operator()(const kernel::Report& r) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            Entry& e = entries_[r.message >= 0 ? std::to_string(r.message) : r.format];
            ++e.count;
            e.status = std::max(e.status, r.status);
            e.message = r.message;
            if (e.text.empty()) e.text = r.text;
        }
        if (r.status >= min_ && progress_line_) progress_line_();
        if (print_) print_(r);
    }
    std::map<std::string, Entry> Entries() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_;
    }
    std::function<void()> progress_line_;  // clears a progress line before a report

  private:
    kernel::Report_Sink print_;
    int min_;
    mutable std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

// The summary's part on reports: refused records by reason, cleared values, and the others
// (status and the first report's text).
void Print_Reports(const std::map<std::string, Report_Tally::Entry>& entries);
