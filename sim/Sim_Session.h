// One connection of the simulated receiver: its records go out on a connected descriptor,
// paced in real time (or faster), while the command lines that come in are answered through
// the receiver's command channel and "dm"/"em" change what is sent.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/Receiver_Command_Channel.h"
#include "sim/Receiver_Simulator.h"

namespace sim {

struct Session_Options {
    double speedup = 1.0;                     // simulated seconds per real second
    long long max_epochs = -1;                // stop after this many epochs (-1: until stopped)
    const std::atomic<bool>* stop = nullptr;  // a flag that ends the session (a signal's)
    // The last epoch (the max_epochs-th) goes out only in its first half, as from a receiver
    // whose link broke in the middle of a record.
    bool cut_last_epoch = false;
};

class Sim_Session {
  public:
    // The descriptor stays the caller's; the simulator must outlive the session.
    Sim_Session(Receiver_Simulator& simulator, int fd, Session_Options options = {});
    ~Sim_Session();
    Sim_Session(const Sim_Session&) = delete;
    Sim_Session& operator=(const Sim_Session&) = delete;

    // Sends epochs until Stop, the peer closing the connection, or max_epochs. Returns the
    // number of epochs sent.
    long long Run();
    // Safe from any thread (and from a signal handler's flag check loop).
    void Stop();

    Receiver_Command_Channel& Channel() { return channel_; }
    // Locks the simulator against the session's use (for reading its truth while it runs).
    std::mutex& Simulator_Mutex() { return mutex_; }
    uint64_t Bytes_Sent() const { return bytes_sent_; }
    uint64_t Commands_Received() const { return commands_; }
    // The command lines that came so far, in order.
    std::vector<Receiver_Command> Command_Lines() const;

  private:
    void Read_Loop();
    bool Write(const std::string& bytes);

    Receiver_Simulator& simulator_;
    const int fd_;
    Session_Options options_;
    Receiver_Command_Channel channel_;
    mutable std::mutex mutex_;  // simulator, pending answers and the command lines
    std::condition_variable wake_;
    std::string answers_;
    std::vector<Receiver_Command> lines_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> closed_{false};
    std::atomic<uint64_t> bytes_sent_{0};
    std::atomic<uint64_t> commands_{0};
    std::thread reader_;
};

}  // namespace sim
