// End to end: the simulated receiver serves a loopback port, the command-line decoder (a child
// process) starts it, reads its identity, switches it on and decodes a few epochs; what it
// prints must be the simulator's truth, and injected faults must be reported, never delivered.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "kernel/Connections.h"
#include "sim/Receiver_Simulator.h"
#include "sim/Sim_Session.h"
#include "support/Sim_Truth_Compare.h"

namespace {

using json = nlohmann::json;

struct Tool_Run {
    int exit_code = -1;
    std::vector<json> lines;
    std::string err;
    std::map<std::string, uint64_t> reports;  // summary: message number -> count (refusals)
};

std::string Read_File(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Tool_Run Run_Decoder(const std::string& arguments) {
    const std::string base = ::testing::TempDir() + "greis_e2e_" + std::to_string(::getpid());
    const std::string command = std::string(GREIS_DECODE_PATH) + " " + arguments + " > " + base +
                                ".out 2> " + base + ".err";
    Tool_Run run;
    const int status = std::system(command.c_str());
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream out(Read_File(base + ".out"));
    for (std::string line; std::getline(out, line);)
        if (!line.empty() && line[0] == '{') run.lines.push_back(json::parse(line));
    run.err = Read_File(base + ".err");
    const std::regex entry(R"(^\s+(\d+)\s.*\(message (\d+)\)$)");
    std::istringstream err(run.err);
    for (std::string line; std::getline(err, line);) {
        std::smatch m;
        if (std::regex_search(line, m, entry)) run.reports[m[2]] = std::stoull(m[1]);
    }
    return run;
}

Decoded_Satellite From_Json(const json& sat) {
    Decoded_Satellite d;
    d.name = sat["sat"];
    if (!sat["el"].is_null()) d.elevation = sat["el"].get<double>();
    if (!sat["az"].is_null()) d.azimuth = sat["az"].get<double>();
    const char* names[3] = {"CA", "P1", "P2"};
    for (int k = 0; k < 3; ++k) {
        const json& s = sat[names[k]];
        Decoded_Signal& g = d.signal[k];
        g.present = !s.is_null();
        if (!g.present) continue;
        g.lli = s["lli"];
        for (auto [key, slot] : {std::pair{"code", &g.code},
                                 {"phase", &g.phase},
                                 {"doppler", &g.doppler},
                                 {"snr", &g.snr}})
            if (!s[key].is_null()) *slot = s[key].get<double>();
    }
    return d;
}

// An epoch whose time record or a record it needs was damaged is never delivered. (A damaged
// "SI" is not among them: the previous index may still fit the records that follow.)
// Serves one connection of the simulator on a loopback port, on a thread of its own.
class Served_Receiver {
  public:
    explicit Served_Receiver(const sim::Sim_Config& config) : simulator_(config) {
        listener_ = Open_Tcp_Listener(0, &port_);
        thread_ = std::thread([this] {
            const int fd = Accept_Connection(listener_);
            if (fd < 0) return;
            sim::Session_Options options;
            options.speedup = 80.0;  // 12.5 ms per 1-s epoch
            sim::Sim_Session session(simulator_, fd, options);
            session_ = &session;
            session.Run();
            session_ = nullptr;
            ::close(fd);
        });
    }
    ~Served_Receiver() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        if (thread_.joinable()) thread_.join();
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    // Read once the decoder has gone (the session ends when the peer closes).
    const sim::Receiver_Simulator& Simulator() {
        if (thread_.joinable()) thread_.join();
        return simulator_;
    }

  private:
    sim::Receiver_Simulator simulator_;
    int listener_ = -1;
    unsigned short port_ = 0;
    sim::Sim_Session* session_ = nullptr;
    std::thread thread_;
};

const sim::Epoch_Truth* Truth_At(const sim::Receiver_Simulator& s, double t) {
    for (const auto& e : s.Truth())
        if (std::llround(e.time * 1000.0) == std::llround(t * 1000.0)) return &e;
    return nullptr;
}

bool Required_Damaged(const sim::Epoch_Truth& e) {
    for (const char* id : {"~~", "rc", "r1", "r2", "pc", "p1", "p2", "EC", "TC"})
        if (e.Damaged(id)) return true;
    return false;
}

struct Fault_Case {
    const char* name;
    sim::Sim_Faults faults;
    const char* reported;  // a message that must be in the summary ("" for none)
};

// The case's name in test listings, not its bytes.
void PrintTo(const Fault_Case& c, std::ostream* os) {
    *os << c.name;
}

class Live_Session : public ::testing::TestWithParam<Fault_Case> {};

TEST_P(Live_Session, Decoded_Values_Are_The_Truth_And_Faults_Never_Pass_As_Data) {
    sim::Sim_Config config;
    config.seed = 11;
    config.faults = GetParam().faults;
    Served_Receiver receiver(config);
    const Tool_Run run =
        Run_Decoder("--json -v 5 --interval 1 --max-epochs 15 " + receiver.Address());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const sim::Receiver_Simulator& simulator = receiver.Simulator();

    // A live receiver may stream before it is asked: the identity line comes when it is known.
    const auto found = std::find_if(run.lines.begin(), run.lines.end(),
                                    [](const json& l) { return l["type"] == "receiver"; });
    ASSERT_NE(found, run.lines.end()) << run.err;
    const json& identity = *found;
    const auto parameters = sim::Receiver_Command_Channel::Default_Parameters();
    EXPECT_EQ(identity["model"], parameters.at("/par/rcv/model"));
    EXPECT_EQ(identity["id"], parameters.at("/par/rcvid"));

    int epochs = 0;
    for (const json& line : run.lines) {
        if (line["type"] != "epoch") continue;
        ++epochs;
        const double t = line["week"].get<double>() * 604800.0 + line["sow"].get<double>();
        const sim::Epoch_Truth* truth = Truth_At(simulator, t);
        ASSERT_NE(truth, nullptr) << line["time"];
        EXPECT_FALSE(Required_Damaged(*truth)) << "damaged epoch delivered at " << line["time"];
        std::map<std::string, const sim::Satellite_Truth*> sats;
        for (const auto& s : truth->satellites) sats[Sim_Satellite_Name(s)] = &s;
        for (const json& sat : line["sats"]) {
            const Decoded_Satellite d = From_Json(sat);
            ASSERT_TRUE(sats.count(d.name)) << d.name;
            EXPECT_EQ(Compare_With_Truth(*sats[d.name], d), "") << d.name << " " << line["time"];
        }
    }
    EXPECT_GE(epochs, 10) << run.err;
    const sim::Sim_Counts& injected = simulator.Counts();
    if (GetParam().faults.Any()) {
        EXPECT_GT(injected.clock_jumps + injected.losses_of_lock + injected.corrupted +
                      injected.dropped + injected.truncated + injected.garbage,
                  0u);
    }
    if (*GetParam().reported) {
        EXPECT_GT(run.reports.count(GetParam().reported), 0u) << run.err;
    }
    EXPECT_NE(run.err.find("records lost 0"), std::string::npos) << run.err;
}

sim::Sim_Faults Faults(double sim::Sim_Faults::*which, double p) {
    sim::Sim_Faults f;
    f.*which = p;
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Live_Session,
    ::testing::Values(Fault_Case{"none", {}, ""},
                      Fault_Case{"clock_jumps", Faults(&sim::Sim_Faults::clock_jump, 0.3), ""},
                      Fault_Case{"loss_of_lock", Faults(&sim::Sim_Faults::loss_of_lock, 0.05), ""},
                      Fault_Case{"corrupt", Faults(&sim::Sim_Faults::corrupt, 0.03), "2006"},
                      Fault_Case{"drop", Faults(&sim::Sim_Faults::drop, 0.03), "2008"},
                      Fault_Case{"truncate", Faults(&sim::Sim_Faults::truncate, 0.02), "2006"},
                      Fault_Case{"garbage", Faults(&sim::Sim_Faults::garbage, 0.2), ""}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Real_Recording, Decodes_With_Its_Reference_Time_Cleanly) {
    const Tool_Run run =
        Run_Decoder("--json -q --reference-time 2015-07-23 " + std::string(GREIS_SHARED_DATA_DIR) +
                    "/receiver-2015-07-23.jps");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.reports.count("2006"), 0u) << run.err;  // no checksum failures
    EXPECT_NE(run.err.find("records lost 0"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("placed by reference time 2015-07-23 (GPS week 1854"), std::string::npos)
        << run.err;
    // "EC" is missing in this firmware's output, so every epoch is reported incomplete.
    EXPECT_NE(run.err.find("epochs delivered 0, given back 0"), std::string::npos) << run.err;
    EXPECT_GT(run.reports.at("2008"), 200u);
    std::map<std::string, int> kinds;
    for (const json& line : run.lines) {
        ++kinds[line["type"]];
        if (line["type"] == "ephemeris") {
            EXPECT_EQ(line["week"], 1854);
        }
        if (line["type"] == "utc") {
            EXPECT_EQ(line["dt_ls"], 17);
        }
    }
    EXPECT_EQ(kinds["ephemeris"], 189);
    EXPECT_EQ(kinds["utc"], 13);
    EXPECT_EQ(kinds["iono"], 13);
    EXPECT_GT(kinds["position"], 200);
}

TEST(Decoder_Tool, Usage_Errors_Exit_With_2_And_Missing_Input_With_1) {
    EXPECT_EQ(Run_Decoder("--no-such-option x").exit_code, 2);
    EXPECT_EQ(Run_Decoder("").exit_code, 2);
    EXPECT_EQ(Run_Decoder("/nonexistent/recording.jps").exit_code, 1);
    EXPECT_EQ(Run_Decoder("--help").exit_code, 0);
}

}  // namespace
