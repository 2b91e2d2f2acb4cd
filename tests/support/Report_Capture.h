// Captures the reports of the process-wide sink for the life of the object, so that a test
// can assert on message numbers, status, codes and arguments.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "kernel/Report.h"

class Report_Capture {
  public:
    Report_Capture();
    ~Report_Capture();
    Report_Capture(const Report_Capture&) = delete;
    Report_Capture& operator=(const Report_Capture&) = delete;

    std::vector<kernel::Report> All() const;
    // Reports whose CST number is message.
    std::vector<kernel::Report> With_Message(int message) const;
    // Reports whose format is exactly the given literal.
    std::vector<kernel::Report> With_Format(const std::string& format) const;
    size_t Count() const;
    size_t Count_Message(int message) const { return With_Message(message).size(); }
    void Clear();
    // All report texts, one per line, for failure messages.
    std::string Dump() const;

  private:
    mutable std::mutex mutex_;
    std::vector<kernel::Report> reports_;
    kernel::Report_Sink previous_;
};

// Argument i of a report as a number or a string (test helpers).
long long Report_Int(const kernel::Report& report, size_t i);
double Report_Double(const kernel::Report& report, size_t i);
std::string Report_String(const kernel::Report& report, size_t i);
// Argument i as text whatever its kind (a number as std::to_string writes it), for tests that
// state the expected arguments as a list of texts.
std::string Report_Text(const kernel::Report& report, size_t i);
