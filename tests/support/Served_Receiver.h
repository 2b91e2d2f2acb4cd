// The simulated receiver serving a tool under test, on a thread of its own: on a loopback port
// (connections taken one after another, each but the last dropped after some epochs, the
// receiver losing its link) or on a descriptor it takes over (a pseudo-terminal's master: a
// serial line). What each connection brought in is kept, to be read once the tool has gone.
#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "sim/Receiver_Command_Channel.h"
#include "sim/Receiver_Simulator.h"

// How the receiver serves its connections.
struct Serving_Options {
    int connections = 1;
    long long epochs_before_close = 0;  // of each connection but the last
    // Of the last connection: far more than a test asks for, so that a tool that never has
    // enough still sees the line close and ends, and the test fails instead of waiting.
    long long max_epochs = 400;
    double speedup = 80.0;  // 12.5 ms per 1-s epoch
    // Each connection but the last breaks in the middle of its last epoch.
    bool cut_mid_epoch = false;
};

class Served_Receiver {
  public:
    using Options = Serving_Options;

    explicit Served_Receiver(const sim::Sim_Config& config) : Served_Receiver(config, Options{}) {}
    Served_Receiver(const sim::Sim_Config& config, Options options);
    Served_Receiver(const sim::Sim_Config& config, int fd, Options options = {});
    ~Served_Receiver();
    Served_Receiver(const Served_Receiver&) = delete;
    Served_Receiver& operator=(const Served_Receiver&) = delete;

    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

    // The rest is read once the tool has gone (a connection ends when its peer closes); each
    // waits for the receiver's thread.
    const sim::Receiver_Simulator& Simulator();
    // The number of command lines each connection brought.
    std::vector<uint64_t> Commands_Per_Connection();
    // The command lines of each connection, in order.
    const std::vector<std::vector<sim::Receiver_Command>>& Command_Lines();

  private:
    void Serve(int fd, long long epochs, bool cut_last_epoch);

    const Options options_;
    sim::Receiver_Simulator simulator_;
    std::vector<std::vector<sim::Receiver_Command>> lines_;
    int listener_ = -1;
    unsigned short port_ = 0;
    std::thread thread_;
};
