#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Test_Decoders.h"
#include "kernel/CST.h"
#include "support/Recording_Clients.h"
#include "support/Report_Capture.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr int QUALITY = 7;

class Epoch_Delivery : public ::testing::Test {
  protected:
    Epoch_Delivery() { clients.Connect_All(d); }
    ~Epoch_Delivery() override { EXPECT_EQ(Records_Out(d), 0u); }

    // An epoch of the given satellite numbers at a time, each holding quality bytes.
    EPO_DATA* New_Epoch(const std::vector<int>& sats, unsigned short week = 1500,
                        double second = 345600.0) {
        EPO_DATA* e = d.Malloc_Obs(static_cast<int>(sats.size()));
        EXPECT_NE(e, nullptr);
        e->StoreGPSTime(Gps_Time(week, second));
        e->StoreUint8Epo(EPO_SAT_COUNT, static_cast<uint8_t>(sats.size()));
        for (size_t i = 0; i < sats.size(); ++i) {
            const int sat = static_cast<int>(i);
            e->StoreUint8Obs(OBS_SAT_NUMBER, static_cast<uint8_t>(sats[i]), sat);
            for (int q : {OBS_QUALITY_CA, OBS_QUALITY_L1, OBS_QUALITY_L2})
                e->StoreUint8Obs(q, QUALITY, sat);
        }
        return e;
    }
    bool Send_Empty_Epoch(unsigned short week, double second) {
        EPO_DATA* e = New_Epoch({}, week, second);
        return d.Send_Obs(e);
    }
    bool Send_UTC(int dt_ls, int wn_lsf, int dn, int dt_lsf) {
        UTCT* u = d.Malloc_UTC();
        EXPECT_NE(u, nullptr);
        u->dt_ls = dt_ls;
        u->wn_lsf = wn_lsf;
        u->dn = dn;
        u->dt_lsf = dt_lsf;
        return d.Send_UTC(u);
    }
    int Utc_Requests() const {
        int n = 0;
        for (const auto& e : d.events) n += e == "utc";
        return n;
    }

    Report_Capture reports;
    Test_GPS_GLONASS_Decoder d;
    Recording_Clients clients;
};

struct Clear_Case {
    const char* name;
    int type;  // observation type of the value
    double value;
    bool cleared;
    int message;  // report when cleared
    int status;
    int line;
    bool quality_cleared;
};

class Clearing : public Epoch_Delivery, public ::testing::WithParamInterface<Clear_Case> {};

TEST_P(Clearing, ImpossibleValuesAreZeroedAndReported) {
    const Clear_Case& c = GetParam();
    const bool is_doppler = c.type >= OBS_DOPPLER_CA && c.type <= OBS_DOPPLER_L2;
    const int frequency = c.type % 5;  // 15, 20, 25 are C/A; +1 L1; +2 L2
    const int quality_type = OBS_QUALITY_CA + frequency;
    const double good = is_doppler ? -1200.5 : 2.1e7;
    EPO_DATA* e = New_Epoch({5, 12});
    if (is_doppler) {
        e->StoreFloatObs(c.type, static_cast<float>(good), 0);
        e->StoreFloatObs(c.type, static_cast<float>(c.value), 1);
    } else {
        e->StoreDoubleObs(c.type, good, 0);
        e->StoreDoubleObs(c.type, c.value, 1);
    }
    EXPECT_TRUE(d.Send_Obs(e));
    EXPECT_EQ(e, nullptr);

    ASSERT_EQ(clients.obs.records.size(), 1u);
    const EPO_DATA& out = clients.obs.records[0];
    EXPECT_EQ(out.ReadDoubleObs(c.type, 0), is_doppler ? static_cast<float>(good) : good);
    EXPECT_EQ(out.ReadUint8Obs(quality_type, 0), QUALITY);
    const double delivered = out.ReadDoubleObs(c.type, 1);
    if (c.cleared)
        EXPECT_EQ(delivered, 0.0);
    else if (std::isnan(c.value))
        EXPECT_TRUE(std::isnan(delivered));
    else
        EXPECT_EQ(delivered, is_doppler ? static_cast<float>(c.value) : c.value);
    EXPECT_EQ(out.ReadUint8Obs(quality_type, 1), c.quality_cleared ? 255 : QUALITY);

    const auto all = reports.All();
    if (!c.cleared) {
        EXPECT_TRUE(all.empty()) << reports.Dump();
        return;
    }
    ASSERT_EQ(all.size(), 1u) << reports.Dump();
    EXPECT_EQ(all[0].message, c.message);
    EXPECT_EQ(all[0].status, c.status);
    EXPECT_EQ(all[0].code, 47);
    EXPECT_EQ(all[0].source, "DECODE\\DECODER");
    EXPECT_EQ(all[0].line, c.line);
    EXPECT_EQ(Report_Int(all[0], 0), 12);  // satellite number
    EXPECT_EQ(Report_Int(all[0], 1), 1);   // satellite index
}

INSTANTIATE_TEST_SUITE_P(
    Send_Obs, Clearing,
    ::testing::Values(
        Clear_Case{"negative_code", OBS_CODE_CA, -5.0, true, 1309, 3, 538, true},
        Clear_Case{"nan_code", OBS_CODE_L1, NaN, true, 1309, 3, 538, true},
        Clear_Case{"huge_code", OBS_CODE_L2, 2e20, true, 1309, 3, 538, true},
        Clear_Case{"zero_code_passes", OBS_CODE_CA, 0.0, false, 0, 0, 0, false},
        Clear_Case{"code_at_limit_passes", OBS_CODE_L1, 1e20, false, 0, 0, 0, false},
        Clear_Case{"negative_phase_passes", OBS_PHASE_CA, -3.0e7, false, 0, 0, 0, false},
        Clear_Case{"nan_phase_passes", OBS_PHASE_L1, NaN, false, 0, 0, 0, false},
        Clear_Case{"huge_phase", OBS_PHASE_L1, 2e20, true, 1310, 3, 554, true},
        Clear_Case{"huge_negative_phase", OBS_PHASE_L2, -2e20, true, 1310, 3, 554, true},
        Clear_Case{"huge_doppler_keeps_quality", OBS_DOPPLER_CA, -250000.0, true, 1311, 2, 570,
                   false},
        Clear_Case{"l2_doppler", OBS_DOPPLER_L2, 200001.0, true, 1311, 2, 570, false},
        Clear_Case{"doppler_at_limit_passes", OBS_DOPPLER_L1, 200000.0, false, 0, 0, 0, false},
        Clear_Case{"nan_doppler_passes", OBS_DOPPLER_CA, NaN, false, 0, 0, 0, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Epoch_Delivery, ChecksRunByFrequencyThenCodePhaseDoppler) {
    EPO_DATA* e = New_Epoch({3, 9});
    e->StoreDoubleObs(OBS_CODE_L1, -1.0, 0);
    e->StoreFloatObs(OBS_DOPPLER_CA, 3e5f, 1);
    e->StoreDoubleObs(OBS_PHASE_CA, 1e21, 1);
    e->StoreDoubleObs(OBS_CODE_CA, -1.0, 1);
    EXPECT_TRUE(d.Send_Obs(e));
    std::vector<std::pair<int, long long>> seen;
    for (const auto& r : reports.All()) seen.emplace_back(r.message, Report_Int(r, 0));
    EXPECT_EQ(seen,
              (std::vector<std::pair<int, long long>>{{1309, 9}, {1310, 9}, {1311, 9}, {1309, 3}}));
}

TEST_F(Epoch_Delivery, OnlySatellitesOfTheCountThatHoldTheValueAreChecked) {
    // Satellite index 1 holds no code, index 2 lies beyond the count of 2.
    EPO_DATA* e = New_Epoch({4, 6});
    e->StoreDoubleObs(OBS_CODE_CA, 2.2e7, 0);
    e->StoreDoubleObs(OBS_CODE_CA, -9.0, 2);
    EXPECT_TRUE(d.Send_Obs(e));
    EXPECT_EQ(reports.Count(), 0u) << reports.Dump();
    ASSERT_EQ(clients.obs.records.size(), 1u);
    EXPECT_FALSE(clients.obs.records[0].Holds(OBS_CODE_CA, 1));
    EXPECT_EQ(clients.obs.records[0].ReadUint8Obs(OBS_QUALITY_CA, 1), QUALITY);
    EXPECT_EQ(clients.obs.records[0].ReadDoubleObs(OBS_CODE_CA, 2), -9.0);
}

TEST_F(Epoch_Delivery, NullEpochIsRefused) {
    EPO_DATA* e = nullptr;
    EXPECT_FALSE(d.Send_Obs(e));
    EXPECT_EQ(d.Get_rtime(), 0.0L);
    EXPECT_TRUE(clients.obs.records.empty());
    UTCT* u = nullptr;
    EXPECT_FALSE(d.Send_UTC(u));
}

TEST_F(Epoch_Delivery, EpochWithoutClientReturnsToItsPool) {
    d.Disconnect();
    EPO_DATA* e = New_Epoch({1});
    e->StoreDoubleObs(OBS_CODE_CA, -1.0, 0);
    EXPECT_FALSE(d.Send_Obs(e));
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(reports.Count_Message(1309), 1u);
}

TEST_F(Epoch_Delivery, RtimeIsTheTimeOfTheLastEpochUntilReset) {
    EXPECT_EQ(d.Get_rtime(), 0.0L);
    EXPECT_TRUE(Send_Empty_Epoch(1500, 345600.0));
    EXPECT_EQ(d.Get_rtime(), 907545600.0L);
    Byte_Server port("port");
    d.Send(port, CL_RESET);
    EXPECT_EQ(d.Get_rtime(), 0.0L);
}

TEST_F(Epoch_Delivery, UtcParametersAreDelivered) {
    EXPECT_TRUE(Send_UTC(18, 2200, 7, 18));
    ASSERT_EQ(clients.utc.records.size(), 1u);
    EXPECT_EQ(clients.utc.records[0].wn_lsf, 2200);
}

TEST_F(Epoch_Delivery, RoverFlagIsStoredAndReported) {
    d.UsedAsRover(true);
    EXPECT_TRUE(d.IsUsedAsRover());
    d.UsedAsRover(false);
    EXPECT_FALSE(d.IsUsedAsRover());
    const auto all = reports.All();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].message, 1314);
    EXPECT_EQ(all[0].line, 623);
    EXPECT_EQ(all[1].message, 1315);
    EXPECT_EQ(all[1].line, 625);
    for (const auto& r : all) {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.source, "DECODE\\DECODER");
    }
}

// One leap-second scenario: an epoch, then UTC parameters, then epochs that may report.
struct Leap_Step {
    unsigned short week;
    double second;
    bool reports;
};
struct Leap_Case {
    const char* name;
    Gps_Time first;  // epoch before the parameters arrive
    int dt_ls, wn_lsf, dn, dt_lsf;
    int leap_after_parameters;
    std::vector<Leap_Step> steps;
    int final_leap;
};

class Leap_Seconds : public Epoch_Delivery, public ::testing::WithParamInterface<Leap_Case> {};

TEST_P(Leap_Seconds, ChangeIsReportedOnceWhenReached) {
    const Leap_Case& c = GetParam();
    ASSERT_TRUE(Send_Empty_Epoch(c.first.gps_week, c.first.gps_second));
    ASSERT_TRUE(Send_UTC(c.dt_ls, c.wn_lsf, c.dn, c.dt_lsf));
    EXPECT_EQ(d.leap_seconds(), c.leap_after_parameters);
    EXPECT_EQ(d.leap_seconds_next(), c.dt_lsf);
    size_t expected_reports = 0;
    for (const Leap_Step& s : c.steps) {
        ASSERT_TRUE(Send_Empty_Epoch(s.week, s.second));
        expected_reports += s.reports;
        EXPECT_EQ(reports.Count_Message(273), expected_reports)
            << "epoch " << s.week << "/" << s.second;
    }
    EXPECT_EQ(Utc_Requests(), static_cast<int>(expected_reports));
    EXPECT_EQ(d.leap_seconds(), c.final_leap);
    for (const auto& r : reports.With_Message(273)) {
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.line, 613);
        EXPECT_EQ(Report_Int(r, 0), c.dt_ls);
        EXPECT_EQ(Report_Int(r, 1), c.dt_lsf);
    }
}

// 14 + 3 * 86400: the GPS second of week at which the change of day 3 takes effect.
constexpr double change_second = 259214.0;

INSTANTIATE_TEST_SUITE_P(
    Check_Time, Leap_Seconds,
    ::testing::Values(
        Leap_Case{"announced_change",
                  Gps_Time(1500, 100000.0),
                  14,
                  1501,
                  3,
                  15,
                  14,
                  {{1500, 500000.0, false},
                   {1501, change_second - 1.0, false},
                   {1501, change_second, true},
                   {1501, change_second + 1.0, false},
                   {1502, 0.0, false}},
                  15},
        // Week and second count separately: a later week early in the week is not yet there.
        Leap_Case{"later_week_needs_the_second_too",
                  Gps_Time(1500, 100000.0),
                  14,
                  1501,
                  3,
                  15,
                  14,
                  {{1502, 100.0, false}, {1502, change_second + 50.0, true}, {1503, 0.0, false}},
                  15},
        Leap_Case{"no_change_announced",
                  Gps_Time(1500, 100000.0),
                  15,
                  1501,
                  3,
                  15,
                  15,
                  {{1501, change_second, false}, {1600, 600000.0, false}},
                  15},
        Leap_Case{"change_already_behind",
                  Gps_Time(1500, 300000.0),
                  14,
                  1500,
                  3,
                  15,
                  15,
                  {{1500, 300001.0, false}, {1501, change_second, false}},
                  15},
        // Already past the week but not past the second of week: the change still lies ahead.
        Leap_Case{"behind_only_when_week_and_second_both_are",
                  Gps_Time(1502, 100.0),
                  14,
                  1501,
                  3,
                  15,
                  14,
                  {{1502, change_second - 1.0, false}, {1502, change_second, true}},
                  15},
        Leap_Case{"week_zero_never_reports",
                  Gps_Time(0, 0.0),
                  14,
                  0,
                  0,
                  15,
                  14,
                  {{0, 500000.0, false}, {1, 20.0, true}},
                  15}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Epoch_Delivery, NegativeOrNanSecondNeverReports) {
    ASSERT_TRUE(Send_UTC(14, 0, 0, 15));
    ASSERT_TRUE(Send_Empty_Epoch(1600, -1.0));
    ASSERT_TRUE(Send_Empty_Epoch(1600, NaN));
    EXPECT_EQ(reports.Count_Message(273), 0u);
    EXPECT_EQ(Utc_Requests(), 0);
}

}  // namespace
