// The life of an observation epoch: delivery of a complete epoch with its post-processing, the
// report of an incomplete one, and the limit of 15 GPS satellites.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Greis_Rig.h"

using namespace greis_test;

namespace {

constexpr uint32_t ONE_HOUR_MS = 3600000;

struct Sat {
    uint8_t number;  // GPS 1..37, GLONASS slot + 37
    float l1_snr = 45.0f;
    float l2_snr = 40.0f;
    bool l2_phase = true;
};

class Epoch_Test : public ::testing::Test {
  protected:
    // Opens an epoch at the time of day and gives it the satellites (GPS first).
    void Open(const std::vector<Sat>& sats, uint32_t ms = ONE_HOUR_MS) {
        auto& d = rig.decoder;
        if (d.day_start == 0) {
            ASSERT_TRUE(d.Handle("RD", Bytes(Date_Body(2015, 7, 23))));
        }
        ASSERT_TRUE(d.Handle("~~", Bytes(Ms_Body(ms))));
        ASSERT_NE(d.open_epoch, nullptr);
        d.sat_count = static_cast<uint32_t>(sats.size());
        d.gps_count = 0;
        d.glonass_count = 0;
        for (size_t e = 0; e < sats.size(); ++e) {
            const int slot = static_cast<int>(e);
            d.sat_index[e] = sats[e].number;
            d.entry_slot[e] = slot;
            d.slot_sat[slot] = sats[e].number;
            (sats[e].number <= 37 ? d.gps_count : d.glonass_count) += 1;
            d.open_epoch->StoreUint8Obs(OBS_SAT_NUMBER, sats[e].number, slot);
            d.open_epoch->StoreFloatObs(OBS_SNR_CA, sats[e].l1_snr, slot);
            d.open_epoch->StoreFloatObs(OBS_SNR_L1, sats[e].l1_snr, slot);
            d.open_epoch->StoreFloatObs(OBS_SNR_L2, sats[e].l2_snr, slot);
            for (int k = 0; k < (sats[e].l2_phase ? 3 : 2); ++k)
                d.open_epoch->StoreDoubleObs(OBS_PHASE_CA + k, 1000.0, slot);
        }
    }
    void Close_Complete() {
        rig.decoder.epoch_flags |= rig.decoder.required_flags;
        JAVAD_Base_Test_Peer::CheckForSend(rig.decoder);
    }
    const EPO_DATA& Last() const { return rig.clients.obs.records.back(); }
    std::vector<int> Numbers(const EPO_DATA& e) const {
        std::vector<int> numbers;
        for (int s = 0; s < e.ReadUint8Epo(EPO_SAT_COUNT); ++s)
            numbers.push_back(e.ReadUint8Obs(OBS_SAT_NUMBER, s));
        return numbers;
    }

    Greis_Rig rig;
};

}  // namespace

TEST_F(Epoch_Test, CompleteEpochIsDeliveredWithItsCountAndQualities) {
    Open({{5}, {12}, {40}});
    Close_Complete();
    ASSERT_EQ(rig.Epochs(), 1u) << rig.reports.Dump();
    const EPO_DATA& e = Last();
    EXPECT_EQ(e.ReadUint8Epo(EPO_SAT_COUNT), 3);
    EXPECT_DOUBLE_EQ(e.ReadDoubleEpo(EPO_TIME), Midnight(2015, 7, 23) + 3600.0);
    EXPECT_EQ(e.ReadGPSTime().gps_week, 1854);
    // A satellite's first delivered epoch starts a new arc on every signal.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(e.ReadUint8Obs(OBS_QUALITY_CA + k, 0), 1);
    EXPECT_DOUBLE_EQ(rig.decoder.last_sent_time, e.ReadDoubleEpo(EPO_TIME));
    EXPECT_EQ(rig.decoder.open_epoch, nullptr);
    EXPECT_EQ(rig.decoder.epoch_flags & 0x3ffff0, 0u);
    EXPECT_EQ(rig.decoder.epoch_flags & 0x3, 0x3u);
    for (int n = 0; n < 38; ++n) EXPECT_EQ(rig.decoder.gps_in_last_epoch[n], n == 5 || n == 12);
    EXPECT_EQ(rig.reports.Count(), 0u) << rig.reports.Dump();
    EXPECT_EQ(Records_Out(rig.decoder), 0u);
}

struct Missing_Case {
    uint32_t missing;
    const char* list;
};

class Incomplete_Epoch : public Epoch_Test, public ::testing::WithParamInterface<Missing_Case> {};

TEST_P(Incomplete_Epoch, IsReportedWithTheShortNamesInTableOrderAndGivenBack) {
    Open({{5}, {12}});
    rig.decoder.gps_in_last_epoch[7] = 0;
    rig.decoder.epoch_flags = rig.decoder.required_flags & ~GetParam().missing;
    JAVAD_Base_Test_Peer::CheckForSend(rig.decoder);
    EXPECT_EQ(rig.Epochs(), 0u);
    const auto reports = rig.reports.With_Message(2008);
    ASSERT_EQ(reports.size(), 1u) << rig.reports.Dump();
    const auto& r = reports[0];
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.code, 47);
    EXPECT_EQ(Report_Int(r, 0), 23);
    EXPECT_EQ(Report_Int(r, 1), 7);
    EXPECT_EQ(Report_Int(r, 2), 2015);
    EXPECT_EQ(Report_Int(r, 3), 1);
    EXPECT_EQ(Report_Int(r, 4), 0);
    EXPECT_DOUBLE_EQ(Report_Double(r, 5), 0.0);
    EXPECT_EQ(Report_String(r, 6), GetParam().list);
    EXPECT_EQ(rig.decoder.gps_in_last_epoch[7], 1);  // every GPS satellite counts as present
    EXPECT_EQ(rig.decoder.open_epoch, nullptr);
    EXPECT_EQ(Records_Out(rig.decoder), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    MissingSets, Incomplete_Epoch,
    ::testing::Values(Missing_Case{0x1, "Week/Sec"}, Missing_Case{0x10000, "CA -SNR"},
                      Missing_Case{0x80000, "LLI"}, Missing_Case{0x3, "End Time, Week/Sec"},
                      Missing_Case{0x10 | 0x400, "CA -Phase, CA -Code"},
                      Missing_Case{0x40 | 0x1000 | 0x10000, "L2P-Phase, L2P-Code, CA -SNR"}));

TEST_F(Epoch_Test, IncompleteRepeatOfTheLastDeliveredEpochIsNotReported) {
    Open({{5}});
    Close_Complete();
    Open({{5}});  // the same time again, nothing received
    JAVAD_Base_Test_Peer::CheckForSend(rig.decoder);
    EXPECT_EQ(rig.Epochs(), 1u);
    EXPECT_EQ(rig.reports.Count(), 0u) << rig.reports.Dump();
    EXPECT_EQ(Records_Out(rig.decoder), 0u);
}

TEST_F(Epoch_Test, EndRecordsCloseTheEpochOnce) {
    Open({{5}});
    rig.decoder.epoch_flags |= rig.decoder.required_flags;
    EXPECT_TRUE(rig.decoder.Handle("||", {}));
    EXPECT_TRUE(rig.decoder.Handle("::", Bytes(Ms_Body(ONE_HOUR_MS))));
    JAVAD_Base_Test_Peer::CheckForSend(rig.decoder);  // nothing open: nothing happens
    EXPECT_EQ(rig.Epochs(), 1u);
    EXPECT_EQ(rig.reports.Count(), 0u) << rig.reports.Dump();
}

TEST_F(Epoch_Test, RepeatedRecordGivesTheEpochBackThroughTheFraming) {
    GreisWriter w;
    w.Record("RD", Date_Body(2015, 7, 23)).Record("~~", Ms_Body(ONE_HOUR_MS));
    w.Record("EC", GreisBody().u8(40)).Record("EC", GreisBody().u8(40));
    w.Record("||", GreisBody());
    rig.Feed(w);
    EXPECT_EQ(rig.Epochs(), 0u);
    EXPECT_EQ(
        rig.reports.With_Format("Receiving \"%s\"-Record twice for this epoch, epoch not valid!")
            .size(),
        1u)
        << rig.reports.Dump();
    EXPECT_EQ(rig.reports.Count_Message(2008), 0u);  // nothing is left to close
    EXPECT_EQ(Records_Out(rig.decoder), 0u);
}

TEST_F(Epoch_Test, GpsSatellitesAreCutToFifteenWeakestLevelFirst) {
    std::vector<Sat> sats;
    for (uint8_t n = 1; n <= 18; ++n) sats.push_back({n, 45.0f});
    sats[3].l1_snr = sats[4].l1_snr = 31.0f;                    // neighbours: both go first
    sats[8].l1_snr = sats[9].l1_snr = sats[15].l1_snr = 33.0f;  // then of these
    sats.push_back({40, 20.0f});                                // GLONASS stays, however weak
    sats.push_back({41, 20.0f});
    Open(sats);
    Close_Complete();
    ASSERT_EQ(rig.Epochs(), 1u);
    // 31 goes first (two neighbours), then 33 until fifteen are left: the last 33s stay.
    const std::vector<int> expected = {1,  2,  3,  6,  7,  8,  10, 11, 12,
                                       13, 14, 15, 16, 17, 18, 40, 41};
    EXPECT_EQ(Numbers(Last()), expected);
    EXPECT_EQ(rig.decoder.gps_in_last_epoch[4], 0);
    EXPECT_EQ(rig.decoder.gps_in_last_epoch[18], 1);
    // The index record's description stays for the next epoch.
    EXPECT_EQ(rig.decoder.gps_count, 18u);
}

TEST_F(Epoch_Test, WeakNeighboursAreBothRemovedInOnePass) {
    std::vector<Sat> sats;
    for (uint8_t n = 1; n <= 17; ++n) sats.push_back({n, 45.0f});
    sats[0].l1_snr = sats[1].l1_snr = 25.0f;
    Open(sats);
    Close_Complete();
    ASSERT_EQ(rig.Epochs(), 1u);
    const std::vector<int> numbers = Numbers(Last());
    EXPECT_EQ(numbers.size(), 15u);
    EXPECT_EQ(numbers.front(), 3);
}

TEST_F(Epoch_Test, NewGpsSatellitesGoOnlyWhileMoreThanFifteenRemain) {
    std::vector<Sat> sats;
    for (uint8_t n = 1; n <= 17; ++n) sats.push_back({n, 45.0f});
    Open(sats);
    for (int n : {2, 3, 9}) rig.decoder.gps_in_last_epoch[n] = 0;
    Close_Complete();
    const std::vector<int> numbers = Numbers(Last());
    EXPECT_EQ(numbers.size(), 15u);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 2), 0);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 3), 0);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 9), 1);
}

class L2_Snr_Fix : public Epoch_Test,
                   public ::testing::WithParamInterface<std::pair<float, float>> {};

TEST_P(L2_Snr_Fix, RaisesValuesFromFifteenBelowThirty) {
    Open({{5, 45.0f, GetParam().first}});
    Close_Complete();
    EXPECT_FLOAT_EQ(Last().ReadFloatObs(OBS_SNR_L2, 0), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Values, L2_Snr_Fix,
                         ::testing::Values(std::pair{20.0f, 31.0f}, std::pair{15.0f, 31.0f},
                                           std::pair{29.0f, 31.0f}, std::pair{14.0f, 14.0f},
                                           std::pair{30.0f, 30.0f}));

TEST_F(Epoch_Test, ArcGapOfMoreThanHalfAnHourMarksLossOfLock) {
    auto quality_after = [&](uint32_t ms) {
        Open({{5}}, ms);
        Close_Complete();
        std::vector<int> q;
        for (int k = 0; k < 3; ++k) q.push_back(Last().ReadUint8Obs(OBS_QUALITY_CA + k, 0));
        return q;
    };
    EXPECT_EQ(quality_after(ONE_HOUR_MS), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(quality_after(ONE_HOUR_MS + 1000), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(quality_after(ONE_HOUR_MS + 1000 + 1800000), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(quality_after(ONE_HOUR_MS + 1001 + 2 * 1800000), (std::vector<int>{1, 1, 1}));
}

TEST_F(Epoch_Test, ArcStartWithoutPhaseRestartsTheTurnCount) {
    rig.decoder.phase_raw[5][2] = 1234;
    rig.decoder.phase_wraps[5][2] = 7;
    rig.decoder.phase_raw[5][0] = 99;
    Open({{5, 45.0f, 40.0f, false}});
    Close_Complete();
    EXPECT_EQ(rig.decoder.phase_raw[5][2], 0x80000000u);
    EXPECT_EQ(rig.decoder.phase_wraps[5][2], 0);
    EXPECT_EQ(rig.decoder.phase_raw[5][0], 99u);  // the arc's first phase is the reference
}

TEST_F(Epoch_Test, LossOfLockWithoutValueWaitsForTheNextValue) {
    Open({{5}});
    rig.decoder.quality[0][2] = 255;  // no L2 value in the arc's first epoch
    Close_Complete();
    EXPECT_EQ(Last().ReadUint8Obs(OBS_QUALITY_L2, 0), 255);
    EXPECT_EQ(rig.decoder.lock_pending[5][2], 1);
    Open({{5}}, ONE_HOUR_MS + 1000);
    Close_Complete();
    EXPECT_EQ(Last().ReadUint8Obs(OBS_QUALITY_CA, 0), 0);
    EXPECT_EQ(Last().ReadUint8Obs(OBS_QUALITY_L2, 0), 1);
    EXPECT_EQ(rig.decoder.lock_pending[5][2], 0);
}

TEST_F(Epoch_Test, InitDataGivesTheOpenEpochBack) {
    Open({{5}});
    EXPECT_EQ(Records_Out(rig.decoder), 1u);
    rig.decoder.Init_Data();
    EXPECT_EQ(rig.decoder.open_epoch, nullptr);
    EXPECT_EQ(Records_Out(rig.decoder), 0u);
}

TEST(Variants, AreNamedNumberedAndRequireTheSameRecords) {
    JAVAD* javad = JAVAD::Construct();
    JAVAD_9600* slow = JAVAD_9600::Construct();
    ASSERT_NE(javad, nullptr);
    ASSERT_NE(slow, nullptr);
    EXPECT_STREQ(javad->GetName(), "JAVAD");
    EXPECT_STREQ(slow->GetName(), "JAVAD_9600");
    EXPECT_EQ(javad->Get_Decoder_Number(), 80);
    EXPECT_EQ(slow->Get_Decoder_Number(), 81);
    for (Decoder* d : {static_cast<Decoder*>(javad), static_cast<Decoder*>(slow)}) {
        EXPECT_EQ(d->Get_Code_Phase_Value().bits, 0x60077u);
        EXPECT_EQ(d->has_min_inter(), 100u);
        EXPECT_EQ(d->max_Sats(), 24);
        EXPECT_TRUE(d->IsInheritedFrom("JAVAD_Base"));
        EXPECT_TRUE(d->IsInheritedFrom("Decoder Basisklasse"));
        EXPECT_FALSE(d->IsInheritedFrom("javad"));
    }
    EXPECT_TRUE(javad->IsInheritedFrom("JAVAD"));
    EXPECT_FALSE(javad->IsInheritedFrom("JAVAD_9600"));
    EXPECT_TRUE(slow->IsInheritedFrom("JAVAD_9600"));
    EXPECT_FALSE(slow->IsInheritedFrom("JAVAD"));
    javad->Destruct();
    slow->Destruct();
    Test_JAVAD_9600 open;
    EXPECT_EQ(open.required_flags, 0x91c73u);
}
