// The satellite list of an epoch ("SI", "NN") and the elevation, azimuth and tracking time
// records.
#include <gtest/gtest.h>

#include "Observable_Rig.h"
#include "kernel/CST.h"

using namespace observable_test;

namespace {

using Satellite_Index = Observable_Rig;

TEST_F(Satellite_Index, GlonassNumbersThatMissAnEntryLeaveTheEpochGpsOnly) {
    Index({5, 40, 12, 45});
    EXPECT_EQ(decoder.sat_count, 4u);
    EXPECT_EQ(decoder.gps_count, 2u);
    EXPECT_EQ(decoder.entry_slot[0], 0);
    EXPECT_EQ(decoder.entry_slot[1], -1);
    EXPECT_EQ(decoder.entry_slot[2], 1);
    for (int slot : {0, 1}) {
        EXPECT_EQ(Byte(OBS_SAT_NUMBER, slot), slot == 0 ? 5 : 12);
        EXPECT_EQ(Byte(OBS_CHANNEL, slot), slot == 0 ? 0 : 2);
        EXPECT_EQ(Byte(OBS_BYTE0, slot), 7);
        EXPECT_EQ(Byte(OBS_BYTE3, slot), 0);
    }

    EXPECT_FALSE(Handle("NN", GreisBody().u8(3).u8(255)));
    // Number 3 went to entry 1 before the list was found short of entry 3.
    EXPECT_EQ(Byte(OBS_SAT_NUMBER, 2), 40);
    EXPECT_EQ(Byte(OBS_CHANNEL, 2), 1);
    const auto report = reports.With_Message(2009);
    ASSERT_EQ(report.size(), 1u) << reports.Dump();
    EXPECT_EQ(report[0].status, 3);
    EXPECT_EQ(report[0].code, 39);
    EXPECT_EQ(Report_String(report[0], 0), "GLONASS Satellites Numbers");
    EXPECT_EQ(decoder.glonass_count, 0u);
    EXPECT_EQ(decoder.gps_count, 2u);
    const int expected_slots[] = {0, -1, 1, -1};
    for (int e = 0; e < 4; ++e) EXPECT_EQ(decoder.entry_slot[e], expected_slots[e]) << e;
}

TEST_F(Satellite_Index, GlonassNumbersThatCoverEveryEntryGetTheSlotsAfterGps) {
    Index({40, 5, 51});
    EXPECT_TRUE(Handle("NN", GreisBody().u8(255).u8(3).u8(24)));
    EXPECT_EQ(decoder.glonass_count, 2u);
    EXPECT_EQ(decoder.entry_slot[0], 1);
    EXPECT_EQ(decoder.entry_slot[1], 0);
    EXPECT_EQ(decoder.entry_slot[2], 2);
    EXPECT_EQ(decoder.slot_sat[1], 40);  // orbital slot 3 + 37
    EXPECT_EQ(decoder.slot_sat[2], 61);
    EXPECT_EQ(Byte(OBS_CHANNEL, 2), 2);
    EXPECT_EQ(reports.Count(), 0u) << reports.Dump();
}

// Orbital slots the loss-of-lock table cannot hold (or 0, which is none) count as "no number".
class Glonass_Number_Out_Of_Range : public Observable_Rig,
                                    public ::testing::WithParamInterface<int> {};

TEST_P(Glonass_Number_Out_Of_Range, GivesNoSlot) {
    Index({5, 40});
    EXPECT_FALSE(Handle("NN", GreisBody().u8(static_cast<uint8_t>(GetParam()))));
    EXPECT_EQ(reports.Count_Message(2009), 1u);
    EXPECT_EQ(decoder.entry_slot[1], -1);
    EXPECT_EQ(decoder.glonass_count, 0u);
}

INSTANTIATE_TEST_SUITE_P(Numbers, Glonass_Number_Out_Of_Range, ::testing::Values(0, 28, 200));

TEST_F(Satellite_Index, AnIndexAboveGlonassMakesTheNumbersFail) {
    Index({5, 80, 40});
    EXPECT_EQ(decoder.entry_slot[1], -1);
    EXPECT_FALSE(Handle("NN", GreisBody().u8(3)));
    EXPECT_EQ(reports.Count_Message(2009), 1u);
    EXPECT_EQ(decoder.gps_count, 1u);
    EXPECT_EQ(decoder.entry_slot[2], -1);
}

TEST_F(Satellite_Index, MoreEntriesThanSlotsRefuseTheListWhole) {
    Index({1, 2, 3});
    std::vector<uint8_t> many(30);
    for (size_t i = 0; i < many.size(); ++i) many[i] = static_cast<uint8_t>(i + 1);
    EXPECT_FALSE(decoder.Handle("SI", many));
    const auto report = reports.With_Format("%u satellites in \"%s\", at most %d can be decoded");
    ASSERT_EQ(report.size(), 1u) << reports.Dump();
    EXPECT_EQ(report[0].status, 3);
    EXPECT_EQ(report[0].code, 48);
    EXPECT_EQ(Report_Int(report[0], 0), 30);
    EXPECT_EQ(decoder.sat_count, 0u);
    EXPECT_EQ(decoder.gps_count, 0u);
    for (int32_t slot : decoder.entry_slot) EXPECT_EQ(slot, -1);
}

TEST_F(Satellite_Index, AShorterListTakesTheSlotsOfTheEntriesItDropped) {
    Index({1, 2, 3, 4});
    Index({7});
    EXPECT_EQ(decoder.sat_count, 1u);
    for (int e = 1; e < 4; ++e) EXPECT_EQ(decoder.entry_slot[e], -1) << e;
}

TEST_F(Satellite_Index, WithoutAnOpenEpochTheListIsStillTaken) {
    decoder.Free_Obs(decoder.open_epoch);
    ASSERT_EQ(decoder.open_epoch, nullptr);
    Index({5, 40});
    EXPECT_TRUE(Handle("NN", GreisBody().u8(3)));
    EXPECT_EQ(decoder.slot_sat[1], 40);
}

struct Angle_Case {
    const char* id;
    uint8_t raw;
    int type;
    double degrees;
};

class Angles : public Observable_Rig, public ::testing::WithParamInterface<Angle_Case> {};

TEST_P(Angles, AreStoredInDegrees) {
    const Angle_Case& c = GetParam();
    Index({5});
    EXPECT_TRUE(Handle(c.id, GreisBody().u8(c.raw)));
    EXPECT_EQ(Double(c.type), c.degrees);
}

INSTANTIATE_TEST_SUITE_P(ElevationAndAzimuth, Angles,
                         ::testing::Values(Angle_Case{"EL", 45, OBS_ELEVATION, 45.0},
                                           Angle_Case{"EL", static_cast<uint8_t>(-5), OBS_ELEVATION,
                                                      -5.0},
                                           Angle_Case{"EL", 127, OBS_ELEVATION, 0.0},
                                           Angle_Case{"AZ", 150, OBS_AZIMUTH, 300.0},
                                           Angle_Case{"AZ", 255, OBS_AZIMUTH, 0.0}));

TEST_F(Satellite_Index, TrackingTimeThatFallsBackIsALossOfLockOnAllSignals) {
    Index({5, 12});
    struct Step {
        uint16_t time;
        bool loss;
    };
    for (const Step& step : {Step{100, false}, Step{0xFFFF, false}, Step{101, true},
                             Step{200, false}, Step{0, true}}) {
        Next_Epoch(decoder.receiver_time + 1.0);
        decoder.lock_pending[5][0] = decoder.lock_pending[5][1] = decoder.lock_pending[5][2] = 0;
        EXPECT_TRUE(Handle("TC", GreisBody().u16(step.time).u16(500)));
        const std::array<int, 3> expected = step.loss ? std::array{1, 1, 1} : std::array{0, 0, 0};
        EXPECT_EQ(Quality(0), expected) << step.time;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(decoder.lock_pending[5][k], step.loss) << step.time;
        EXPECT_EQ(decoder.last_tracking_time[5], step.time);
        EXPECT_EQ(Quality(1), (std::array{0, 0, 0}));
    }
}

}  // namespace
