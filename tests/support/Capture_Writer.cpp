#include "support/Capture_Writer.h"

#include <utility>

bool Capture_Writer::Send(Byte_Server& server, CL_Mesg code) {
    if (refuse_bytes && (code == CL_DEMAND || code == CL_DATA)) return false;
    if (code == CL_DEMAND) return server.Request(1);
    if (code != CL_DATA) return Byte_Client::Send(server, code);
    unsigned char block[512];
    for (unsigned n; (n = server.GetNBytes(block, sizeof block)) > 0;) {
        for (unsigned i = 0; i < n; ++i) {
            const char c = static_cast<char>(block[i]);
            bytes += c;
            if (c != '\n') {
                partial_ += c;
            } else if (!partial_.empty()) {
                Add_Event(std::move(partial_));
                partial_.clear();
            }
        }
    }
    return true;
}

bool Capture_Writer::Set_Speed(unsigned long speed) {
    Add_Event("speed " + std::to_string(speed) + (refuse_speeds ? " refused" : ""));
    return !refuse_speeds && Byte_Client::Set_Speed(speed);
}

void Capture_Writer::Add_Event(std::string event) {
    events.push_back(std::move(event));
    if (clock) event_times.push_back(clock());
}

std::vector<std::string> Capture_Writer::Lines() const {
    std::vector<std::string> lines;
    for (const std::string& event : events)
        if (event.rfind("speed ", 0) != 0) lines.push_back(event);
    return lines;
}
