// Carrier phase records: the encodings, the frequencies of the delta records, and the turn
// counting of the integer phase across epochs, clock jumps and new arcs.
#include <gtest/gtest.h>

#include <cmath>

#include "Observable_Rig.h"
#include "support/Recording_Clients.h"

using namespace observable_test;

namespace {

constexpr double CA_SECONDS = 0.0712345;
constexpr double TURN = 4194304.0;  // cycles in 2^32 steps of 1/1024 cycle
constexpr double GPS_L1 = 1575420000.0;
constexpr double GLONASS_L2_40 = 1246000000.0 + (40 - 45) * 437500.0;

// The delta records are scaled with the doubles just below the GPS frequencies.
const double GPS_L1_BELOW = std::nextafter(1575420000.0, 0.0);
const double GPS_L2_BELOW = std::nextafter(1227600000.0, 0.0);

struct Phase_Case {
    const char* name;
    const char* id;
    GreisBody element;
    int type;
    int entry;      // entry 0: GPS index 5; entry 1: GLONASS index 40
    double cycles;  // compared exactly: the test computes it as the decoder must
    std::array<int, 3> quality;
};

void PrintTo(const Phase_Case& c, std::ostream* os) {
    *os << c.name;
}

class Phase_Records : public Observable_Rig, public ::testing::WithParamInterface<Phase_Case> {};

TEST_P(Phase_Records, StoreCyclesOrMarkTheSignal) {
    const Phase_Case& c = GetParam();
    Index({5, 40});
    ASSERT_TRUE(Handle("NN", GreisBody().u8(3)));
    ASSERT_TRUE(Handle("RC", GreisBody().f64(CA_SECONDS).f64(CA_SECONDS)));
    EXPECT_TRUE(Handle(c.id, GreisBody().bytes(c.element.data()).bytes(c.element.data())));
    EXPECT_EQ(Double(c.type, c.entry), c.cycles);
    EXPECT_EQ(Quality(c.entry), c.quality);
}

constexpr std::array<int, 3> GOOD = {0, 0, 0};
constexpr int NV = 255;

INSTANTIATE_TEST_SUITE_P(
    Encodings, Phase_Records,
    ::testing::Values(
        Phase_Case{"PC", "PC", GreisBody().f64(-12345.625), OBS_PHASE_CA, 0, -12345.625, GOOD},
        Phase_Case{"P2NoValue",
                   "P2",
                   GreisBody().u64(0x7FF8000000000000ull),
                   OBS_PHASE_L2,
                   0,
                   0.0,
                   {0, 0, NV}},
        Phase_Case{"CP", "CP", GreisBody().f32(3.5e-9f), OBS_PHASE_CA, 0,
                   (static_cast<double>(3.5e-9f) + CA_SECONDS) * GPS_L1_BELOW, GOOD},
        Phase_Case{"2PGps", "2P", GreisBody().f32(3.5e-9f), OBS_PHASE_L2, 0,
                   (static_cast<double>(3.5e-9f) + CA_SECONDS) * GPS_L2_BELOW, GOOD},
        Phase_Case{"2PGlonass", "2P", GreisBody().f32(3.5e-9f), OBS_PHASE_L2, 1,
                   (static_cast<double>(3.5e-9f) + CA_SECONDS) * GLONASS_L2_40, GOOD},
        Phase_Case{
            "1PNoValue", "1P", GreisBody().u32(0x7FC00000), OBS_PHASE_L1, 0, 0.0, {0, NV, 0}},
        Phase_Case{"cp", "cp", GreisBody().i32(-4096), OBS_PHASE_CA, 0,
                   (-4096 * std::ldexp(1.0, -40) + CA_SECONDS) * GPS_L1_BELOW, GOOD},
        Phase_Case{"2pGlonass", "2p", GreisBody().i32(4096), OBS_PHASE_L2, 1,
                   (4096 * std::ldexp(1.0, -40) + CA_SECONDS) * GLONASS_L2_40, GOOD},
        Phase_Case{
            "1pNoValue", "1p", GreisBody().u32(0x7FFFFFFF), OBS_PHASE_L1, 0, 0.0, {0, NV, 0}},
        Phase_Case{"pcFirstValueCountsNoTurn", "pc", GreisBody().u32(0xFFFFFF00), OBS_PHASE_CA, 0,
                   4294967040.0 / 1024.0, GOOD},
        Phase_Case{
            "p2NoValue", "p2", GreisBody().u32(0xFFFFFFFF), OBS_PHASE_L2, 1, 0.0, {0, 0, NV}}));

TEST(Phase_Frequencies, DeltaFactorsLieJustBelowTheGpsFrequencies) {
    EXPECT_LT(GPS_L1_BELOW, GPS_L1);
    EXPECT_EQ(GPS_L1_BELOW, 1575419999.9999998);
    EXPECT_EQ(GPS_L2_BELOW, 1227599999.9999998);
}

class Integer_Phase : public Observable_Rig {
  protected:
    Integer_Phase() { Index({5}); }
    // One epoch one second later with this raw C/A integer phase of index 5.
    double Epoch(uint32_t raw, int32_t ms_jump = 0) {
        Next_Epoch(decoder.receiver_time + 1.0);
        decoder.last_seen[5] = decoder.receiver_time - 1.0;
        decoder.ms_jump = ms_jump;
        EXPECT_TRUE(Handle("pc", GreisBody().u32(raw)));
        return Double(OBS_PHASE_CA);
    }
};

TEST_F(Integer_Phase, AWrapOfTheRawCounterIsOneTurnUp) {
    const double before = Epoch(0xFFFFFF00);
    const double after = Epoch(0x00000100);
    EXPECT_EQ(decoder.phase_wraps[5][0], 1);
    EXPECT_EQ(after - before, 0.5);
    EXPECT_EQ(Epoch(0xFFFFFE00) - after, -0.75);  // and back down
    EXPECT_EQ(decoder.phase_wraps[5][0], 0);
}

// A change of half a turn or more is a turn, up or down; a change of less is none.
class Integer_Phase_Half_Turn
    : public Integer_Phase,
      public ::testing::WithParamInterface<std::tuple<uint32_t, uint32_t, int32_t>> {};

TEST_P(Integer_Phase_Half_Turn, IsTheLimitOfATurn) {
    const auto [first, second, wraps] = GetParam();
    Epoch(first);
    const double cycles = Epoch(second);
    EXPECT_EQ(decoder.phase_wraps[5][0], wraps);
    EXPECT_EQ(cycles, (wraps * 4294967296.0 + second) / 1024.0);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, Integer_Phase_Half_Turn,
    ::testing::Values(std::tuple{0x00000000u, 0x80000001u, -1},  // half a turn up and a step
                      std::tuple{0x00000001u, 0x80000001u, -1},  // exactly half a turn up
                      std::tuple{0x00000002u, 0x80000001u, 0},   // a step less
                      std::tuple{0x80000001u, 0x00000001u, 0},   // exactly half a turn down
                      std::tuple{0x80000002u, 0x00000001u, 1},   // a step more
                      std::tuple{0xFFFFFFFEu, 0x00000001u, 1},
                      std::tuple{0x00000001u, 0xFFFFFFFEu, -1}));

// A clock jump of 2 ms moves a GPS L1 phase by about 2 * 1575420 cycles: no turn with the jump
// known, one turn down without it.
class Integer_Phase_Jump : public Integer_Phase,
                           public ::testing::WithParamInterface<std::pair<int32_t, int32_t>> {};

TEST_P(Integer_Phase_Jump, IsCountedOnlyWhenNoJumpExplainsIt) {
    const auto [ms_jump, wraps] = GetParam();
    constexpr uint32_t start = 0x10000000;
    constexpr uint32_t jumped = start + 2u * 1575420u * 1024u + 512u;
    const double before = Epoch(start);
    const double after = Epoch(jumped, ms_jump);
    EXPECT_EQ(decoder.phase_wraps[5][0], wraps);
    EXPECT_EQ(after - before, 2.0 * 1575420.0 + 0.5 + wraps * TURN);
}

INSTANTIATE_TEST_SUITE_P(Jumps, Integer_Phase_Jump,
                         ::testing::Values(std::pair{2, 0}, std::pair{0, -1}));

TEST_F(Integer_Phase, NoValueRestartsTheCountAtTheNextValue) {
    Epoch(0xFFFFFF00);
    Epoch(0x00000100);
    ASSERT_EQ(decoder.phase_wraps[5][0], 1);
    EXPECT_EQ(Epoch(0xFFFFFFFF), 0.0);
    EXPECT_EQ(Quality(), (std::array{255, 0, 0}));
    EXPECT_EQ(decoder.phase_wraps[5][0], 0);
    // The next value is the new reference, whatever it is: no turn down from 0x80000000.
    EXPECT_EQ(Epoch(0xF0000000), 0xF0000000 / 1024.0);
    EXPECT_EQ(Epoch(0x00000400) - 0xF0000000 / 1024.0, TURN - 0xF0000000 / 1024.0 + 1.0);
}

// An index back after more than half an hour starts a new arc with its first value, and the
// epoch closed and delivered with it keeps that value as the reference of the next epoch.
TEST_F(Integer_Phase, ANewArcCountsFromItsFirstValueThroughTheEpochClose) {
    Recording_Obs_Client epochs;
    ASSERT_TRUE(decoder.Connect(&epochs));
    decoder.required_flags = JAVAD_Base::FLAG_CA_PHASE;
    decoder.phase_raw[5][0] = 0x00000010;  // left from an arc long ago
    decoder.phase_wraps[5][0] = 7;

    Next_Epoch(decoder.receiver_time + 5000.0);
    ASSERT_TRUE(Handle("pc", GreisBody().u32(0xFFFFFF00)));
    JAVAD_Base_Test_Peer::CheckForSend(decoder);
    Next_Epoch(decoder.receiver_time + 1.0);
    ASSERT_TRUE(Handle("pc", GreisBody().u32(0x00000100)));
    JAVAD_Base_Test_Peer::CheckForSend(decoder);

    ASSERT_EQ(epochs.records.size(), 2u) << reports.Dump();
    const double first = epochs.records[0].ReadDoubleObs(OBS_PHASE_CA, 0);
    const double second = epochs.records[1].ReadDoubleObs(OBS_PHASE_CA, 0);
    EXPECT_EQ(first, 4294967040.0 / 1024.0);
    EXPECT_EQ(second - first, 0.5);
    EXPECT_EQ(epochs.records[0].ReadUint8Obs(OBS_QUALITY_CA, 0) & 1, 1);
    EXPECT_EQ(epochs.records[1].ReadUint8Obs(OBS_QUALITY_CA, 0) & 1, 0);
    decoder.Disconnect();
}

}  // namespace
