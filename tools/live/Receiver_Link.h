// The link to a live input for the tools: standard input, or a receiver on TCP or a serial
// line that is connected (within a time limit), started (its identity read, then the settings
// of Live_Options sent), watched (a signal, the connection closing, or silence end it at once,
// also during the start-up), and on TCP connected and started again after a loss when asked
// to, with a growing pause between attempts. A copy of every byte received can go to a file.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "live/Byte_Record.h"
#include "live/Discard_Writer.h"
#include "live/Input_Kind.h"

class Byte_Client;
class Fd_Byte_Server;
class JAVAD_Base;

namespace live {

class Live_Options;

class Receiver_Link {
  public:
    enum class End {
        Stopped,      // the stop flag (a signal)
        Done,         // the done hook said so
        Input_Ended,  // standard input ended, or the receiver closed after its start-up
        Failed,       // no link, a loss during the start-up, silence, or no record file
    };
    struct Hooks {
        std::function<void(const std::string&)> say;  // a message for the user
        std::function<void()> started;  // after each start-up, the identity as far as known
        std::function<bool()> done;     // asked every few ms on another thread
    };

    // The input's bytes go to client (the decoder, or a relay to it); the decoder's commands
    // go to the receiver. Everything given must outlive the link.
    Receiver_Link(JAVAD_Base& decoder, Byte_Client& client, std::string input, Input_Kind kind,
                  const Live_Options& options, const std::atomic<bool>& stop, Hooks hooks);
    ~Receiver_Link();
    Receiver_Link(const Receiver_Link&) = delete;
    Receiver_Link& operator=(const Receiver_Link&) = delete;

    // Runs the link until it ends; the decoder's command queue is left on a discarding
    // writer.
    End Run();

    // The input was opened (a receiver connected) at least once.
    bool Connected() const { return connected_; }
    // Links made again after a loss.
    unsigned Reconnections() const { return reconnections_; }
    uint64_t Bytes_Received() const { return bytes_received_; }
    // Writing the copy of the bytes failed (said when it happened).
    bool Record_Failed() const { return record_.Failed(); }

  private:
    enum class Verdict { None, Stopped, Done, Closed, Idle };
    struct Session {
        Verdict verdict = Verdict::None;
        bool closed_in_start_up = false;
    };

    int Open();
    Session Serve(int fd);
    Verdict Watch(const Fd_Byte_Server& source) const;
    bool Pause(double seconds) const;

    JAVAD_Base& decoder_;
    Byte_Client& client_;
    const std::string input_;
    const Input_Kind kind_;
    const Live_Options& options_;
    const std::atomic<bool>& stop_;
    Hooks hooks_;
    Discard_Writer discard_;
    Byte_Record record_;
    bool connected_ = false;
    unsigned reconnections_ = 0;
    uint64_t bytes_received_ = 0;
};

}  // namespace live
