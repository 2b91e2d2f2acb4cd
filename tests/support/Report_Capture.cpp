#include "support/Report_Capture.h"

#include <type_traits>
#include <variant>

Report_Capture::Report_Capture() {
    previous_ = kernel::Set_Report_Sink([this](const kernel::Report& r) {
        std::lock_guard<std::mutex> lock(mutex_);
        reports_.push_back(r);
    });
}

Report_Capture::~Report_Capture() {
    kernel::Set_Report_Sink(std::move(previous_));
}

std::vector<kernel::Report> Report_Capture::All() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reports_;
}

std::vector<kernel::Report> Report_Capture::With_Message(int message) const {
    std::vector<kernel::Report> out;
    for (const auto& r : All())
        if (r.message == message) out.push_back(r);
    return out;
}

std::vector<kernel::Report> Report_Capture::With_Format(const std::string& format) const {
    std::vector<kernel::Report> out;
    for (const auto& r : All())
        if (r.format == format) out.push_back(r);
    return out;
}

size_t Report_Capture::Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reports_.size();
}

void Report_Capture::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    reports_.clear();
}

std::string Report_Capture::Dump() const {
    std::string out;
    for (const auto& r : All()) {
        out += "[" + std::to_string(r.status) + "," + std::to_string(r.code) + ",#" +
               std::to_string(r.message) + " " + r.source + ":" + std::to_string(r.line) + "] " +
               r.text + "\n";
    }
    return out;
}

long long Report_Int(const kernel::Report& report, size_t i) {
    if (i >= report.args.size()) return -999999;
    const auto& a = report.args[i];
    if (const auto* v = std::get_if<long long>(&a)) return *v;
    if (const auto* v = std::get_if<unsigned long long>(&a)) return static_cast<long long>(*v);
    if (const auto* v = std::get_if<double>(&a)) return static_cast<long long>(*v);
    return -999999;
}

double Report_Double(const kernel::Report& report, size_t i) {
    if (i >= report.args.size()) return -999999.0;
    const auto& a = report.args[i];
    if (const auto* v = std::get_if<double>(&a)) return *v;
    return static_cast<double>(Report_Int(report, i));
}

std::string Report_String(const kernel::Report& report, size_t i) {
    if (i >= report.args.size()) return "<missing>";
    if (const auto* v = std::get_if<std::string>(&report.args[i])) return *v;
    return "<not a string>";
}

std::string Report_Text(const kernel::Report& report, size_t i) {
    if (i >= report.args.size()) return "<missing>";
    return std::visit(
        [](const auto& v) -> std::string {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                return v;
            else
                return std::to_string(v);
        },
        report.args[i]);
}
