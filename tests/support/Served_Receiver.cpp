#include "support/Served_Receiver.h"

#include <sys/socket.h>
#include <unistd.h>

#include "kernel/Connections.h"
#include "sim/Sim_Session.h"

Served_Receiver::Served_Receiver(const sim::Sim_Config& config, Options options)
    : options_(options), simulator_(config) {
    listener_ = Open_Tcp_Listener(0, &port_);
    thread_ = std::thread([this] {
        for (int i = 0; i < options_.connections; ++i) {
            const int fd = Accept_Connection(listener_);
            if (fd < 0) return;
            const bool last = i + 1 == options_.connections;
            Serve(fd, last ? options_.max_epochs : options_.epochs_before_close,
                  !last && options_.cut_mid_epoch);
            ::close(fd);
        }
    });
}

Served_Receiver::Served_Receiver(const sim::Sim_Config& config, int fd, Options options)
    : options_(options), simulator_(config) {
    thread_ = std::thread([this, fd] {
        Serve(fd, options_.max_epochs, false);
        ::close(fd);
    });
}

Served_Receiver::~Served_Receiver() {
    if (listener_ >= 0) {
        // Ends an accept still waiting for a tool that never came.
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
    }
    if (thread_.joinable()) thread_.join();
}

const sim::Receiver_Simulator& Served_Receiver::Simulator() {
    if (thread_.joinable()) thread_.join();
    return simulator_;
}

std::vector<uint64_t> Served_Receiver::Commands_Per_Connection() {
    std::vector<uint64_t> counts;
    for (const auto& lines : Command_Lines()) counts.push_back(lines.size());
    return counts;
}

const std::vector<std::vector<sim::Receiver_Command>>& Served_Receiver::Command_Lines() {
    Simulator();
    return lines_;
}

void Served_Receiver::Serve(int fd, long long epochs, bool cut_last_epoch) {
    sim::Session_Options options;
    options.speedup = options_.speedup;
    options.max_epochs = epochs;
    options.cut_last_epoch = cut_last_epoch;
    sim::Sim_Session session(simulator_, fd, options);
    session.Run();
    lines_.push_back(session.Command_Lines());
}
