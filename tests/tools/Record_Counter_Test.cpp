// greis-decode's relay between the input and the decoder: it counts records as the decoder
// frames them in the mode it runs in, so a recording of today's firmware without line feeds
// is counted record for record, and the end of the input reaches the decoder through it.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "kernel/Memory_Byte_Server.h"
#include "sim/Receiver_Simulator.h"
#include "support/Recording_Clients.h"
#include "support/Report_Capture.h"
#include "support/Test_Javad.h"
#include "tools/greis-decode/Record_Counter.h"

namespace {

struct Relay_Rig {
    Report_Capture reports;
    Test_JAVAD decoder;
    Recording_Clients clients;
    Record_Counter counter{decoder};
    Memory_Byte_Server input;
    explicit Relay_Rig(bool recording_mode) {
        decoder.Set_Recording_Mode(recording_mode);
        clients.Connect_All(decoder);
        input.Switch(&counter);
    }
    void Decode(const std::string& bytes) {
        input.Load(bytes);
        input.End(777);  // an odd chunk size: records straddle the chunks
    }
};

sim::Sim_Config Current_Without_Line_Feeds(double corrupt = 0.0) {
    sim::Sim_Config config;
    config.seed = 5;
    config.record_set = sim::Record_Set::Current;
    config.line_feeds = false;
    config.faults.corrupt = corrupt;
    return config;
}

// The simulator's records, less those it damaged.
std::map<std::string, uint64_t> Intact_Records(const sim::Receiver_Simulator& simulator) {
    std::map<std::string, uint64_t> intact = simulator.Counts().records;
    for (const sim::Epoch_Truth& epoch : simulator.Truth())
        for (const std::string& id : epoch.damaged) --intact[id];
    std::erase_if(intact, [](const auto& entry) { return entry.second == 0; });
    return intact;
}

}  // namespace

TEST(Record_Counter, CountsARecordingWithoutLineFeedsAsTheDecoderFramesIt) {
    for (const double corrupt : {0.0, 0.02}) {
        SCOPED_TRACE(corrupt);
        sim::Receiver_Simulator simulator(Current_Without_Line_Feeds(corrupt));
        std::string bytes;
        for (int i = 0; i < 60; ++i) simulator.Next_Epoch(bytes);
        ASSERT_EQ(bytes.substr(0, 3), "RD0");
        ASSERT_EQ(simulator.Counts().corrupted > 0, corrupt > 0);

        Relay_Rig rig(true);
        rig.Decode(bytes);
        EXPECT_EQ(rig.counter.Bytes(), bytes.size());
        EXPECT_EQ(rig.counter.Counts(), Intact_Records(simulator)) << rig.reports.Dump();
        if (corrupt == 0.0) {
            EXPECT_EQ(rig.decoder.Bytes_Skipped(), 0u);
            EXPECT_EQ(rig.clients.obs.records.size(), 60u);
        } else {
            EXPECT_GT(rig.decoder.Bytes_Skipped(), 0u);
        }
    }
}

TEST(Record_Counter, CountsInTheExactFramingWhatItFrames) {
    // The exact variant frames nothing without line feeds, and with them every record but the
    // longer ones of today's firmware, which its size check refuses.
    for (const bool line_feeds : {false, true}) {
        sim::Sim_Config config = Current_Without_Line_Feeds();
        config.line_feeds = line_feeds;
        sim::Receiver_Simulator simulator(config);
        std::string bytes;
        for (int i = 0; i < 10; ++i) simulator.Next_Epoch(bytes);
        Relay_Rig rig(false);
        rig.Decode(bytes);
        std::map<std::string, uint64_t> known;
        for (const auto& [id, n] : simulator.Counts().records)
            if (rig.decoder.Decodes_Record(id.c_str()) && id != "DP" && id != "NA" && id != "NE" &&
                id != "PV")
                known[id] = n;
        const std::map<std::string, uint64_t> framed = line_feeds ? known : decltype(known){};
        EXPECT_EQ(rig.counter.Counts(), framed) << line_feeds;
    }
}

TEST(Record_Counter, PassesTheEndOfTheInputOnToTheDecoder) {
    // A length damaged to claim more than the input holds: the records behind it are counted
    // and decoded once the input ends.
    sim::Receiver_Simulator simulator(Current_Without_Line_Feeds());
    std::string bytes;
    for (int i = 0; i < 3; ++i) simulator.Next_Epoch(bytes);
    const size_t index = bytes.rfind("SI0");
    ASSERT_NE(index, std::string::npos);
    bytes.replace(index + 2, 3, "FFF");
    Relay_Rig rig(true);
    rig.Decode(bytes);
    // The last epoch, without its index record, keeps the slots of the one before: the
    // satellites are the same.
    EXPECT_EQ(rig.clients.obs.records.size(), 3u) << rig.reports.Dump();
    EXPECT_EQ(rig.reports.With_Format("Could not get %u-Bytes from Server").size(), 1u)
        << rig.reports.Dump();
    EXPECT_EQ(rig.counter.Counts().at("~~"), 3u);
    EXPECT_EQ(rig.counter.Counts().count("SI") ? rig.counter.Counts().at("SI") : 0u, 2u);
}
