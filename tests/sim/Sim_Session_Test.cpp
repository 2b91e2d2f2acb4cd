// A session of the simulated receiver on a real socket: what its peer said before hanging up
// still reaches the simulator.
#include "sim/Sim_Session.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "sim/Receiver_Simulator.h"

namespace {

// The peer switches the output off and hangs up at once. The session ends on the first record
// that finds the line closed, or on reading the end of the line, whichever its threads see
// first; either way the "dm" read before the end counts.
TEST(Sim_Session, The_Last_Command_Before_The_Peer_Hung_Up_Is_Taken_In) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    sim::Receiver_Simulator simulator(sim::Sim_Config{});
    ASSERT_TRUE(simulator.Output_On());
    const std::string dm = "dm\n";
    ASSERT_EQ(write(ends[1], dm.data(), dm.size()), static_cast<ssize_t>(dm.size()));
    close(ends[1]);

    auto session = std::make_unique<sim::Sim_Session>(simulator, ends[0]);
    session->Run();
    session.reset();  // its reader has ended
    EXPECT_FALSE(simulator.Output_On());
    close(ends[0]);
}

}  // namespace
