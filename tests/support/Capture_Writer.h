// A port writer for tests: keeps every byte the command queue hands it, and every speed it is
// set to, in one transcript so that a test can check their order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kernel/Byte_Server.h"

class Capture_Writer : public Byte_Client {
  public:
    static constexpr const char* NAME = "Capture_Writer";

    Capture_Writer() : Object(NAME), Client_Server(NAME), Byte_Client(NAME) {}

    bool Send(Byte_Server& server, CL_Mesg code) override;
    // Refused speeds (refuse_speeds) are logged but do not change the speed.
    bool Set_Speed(unsigned long speed) override;

    // Everything written, as it was written.
    std::string bytes;
    // The lines written and the speed changes, in order: a non-empty line as it stands (line
    // feed removed), a speed change as "speed <n>" or "speed <n> refused".
    std::vector<std::string> events;
    // With a clock set (for example a decoder's virtual clock), the time at which each event
    // happened, one per entry of events; so a test sees the waits between the lines.
    std::function<unsigned long()> clock;
    std::vector<unsigned long> event_times;
    bool refuse_speeds = false;
    // Takes no bytes: every flush of the command queue fails.
    bool refuse_bytes = false;

    // Only the lines of events.
    std::vector<std::string> Lines() const;
    void Clear() {
        bytes.clear();
        events.clear();
        event_times.clear();
        partial_.clear();
    }

  private:
    void Add_Event(std::string event);

    std::string partial_;
};
