#include "kernel/Error_Handler.h"

#include <cstdarg>

#include "kernel/CST.h"
#include "kernel/Object.h"
#include "kernel/Report.h"

namespace {
// The stamp belongs to the thread that set it, so two threads reporting through one
// object's handler never mix their source lines.
struct Stamp {
    const Error_Handler* handler = nullptr;
    const char* file = "";
    int line = 0;
};
thread_local Stamp current_stamp;
}  // namespace

void Error_Handler::Set(const char* file, int line) {
    current_stamp = Stamp{this, file ? file : "", line};
}

bool Error_Handler::Print_Out(int status, int code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Emit(status, code, format, args);
    va_end(args);
    return true;
}

bool Error_Handler::Print_Out(int status, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Emit(status, -1, format, args);
    va_end(args);
    return true;
}

bool Error_Handler::Emit(int status, int code, const char* format, va_list args) {
    kernel::Report report;
    if (owner_) report.object_name = owner_->GetName();
    if (current_stamp.handler == this) {
        report.source = current_stamp.file;
        report.line = current_stamp.line;
    }
    current_stamp = Stamp{};
    report.status = status;
    report.code = code;
    report.message = CST_Number(format);
    report.format = format ? format : "";
    report.text = kernel::Format_Report(format, args, &report.args);
    kernel::detail::Deliver_Report(report);
    return true;
}
