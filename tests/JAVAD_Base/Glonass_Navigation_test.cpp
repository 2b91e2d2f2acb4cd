// "NA" and "NE": refusals, the almanac conversion (its physics and its 52-week rule), and the
// ephemeris with its reference time placed on the right day.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Greis_Rig.h"
#include "JAVAD_Base/GlonassAlmanac.h"
#include "Navigation_Bodies.h"
#include "sim/Gps_Orbit.h"

using namespace greis_test;

namespace {

constexpr double PI_GLN = 3.1415926536;
constexpr double GM_GLN = 398600440000000.0;
constexpr double DAY = 86400.0;

double Day_Start() {
    return Midnight(2015, 7, 23);
}

// The navigation rig with the leap seconds that place a GLONASS ephemeris's time.
struct Glonass_Rig : Navigation_Rig {
    explicit Glonass_Rig(double time_of_day = 43200.25, int leap_seconds = 17)
        : Navigation_Rig(time_of_day) {
        rig.decoder.leap_seconds = leap_seconds;
    }
};

// A refusal: the one report with its status, code and arguments, nothing delivered or held.
struct Refusal {
    const char* name;
    void (*set_up)(Glonass_Rig&, Na_Fields&, Ne_Fields&);
    int message;
    int status;
    int code;
    std::vector<std::string> args;
};

void PrintTo(const Refusal& c, std::ostream* os) {
    *os << c.name;
}

void Expect_Refusal(Glonass_Rig& g, const Refusal& c) {
    const auto found = g.rig.reports.With_Message(c.message);
    ASSERT_EQ(found.size(), 1u) << g.rig.reports.Dump();
    EXPECT_EQ(found[0].status, c.status);
    EXPECT_EQ(found[0].code, c.code);
    EXPECT_EQ(found[0].source, "DECODE\\JAVAD_Base");
    ASSERT_EQ(found[0].args.size(), c.args.size()) << found[0].text;
    for (size_t i = 0; i < c.args.size(); ++i) EXPECT_EQ(Report_Text(found[0], i), c.args[i]) << i;
    EXPECT_TRUE(g.rig.clients.alm.records.empty());
    EXPECT_TRUE(g.rig.clients.glo_eph.records.empty());
    EXPECT_EQ(Records_Out(g.rig.decoder), 0u);
}

class GLN_Almanac_Refusal : public ::testing::TestWithParam<Refusal> {};
class GLN_Ephemeris_Refusal : public ::testing::TestWithParam<Refusal> {};

}  // namespace

TEST_P(GLN_Almanac_Refusal, IsReportedAndTheHandlerStillSucceeds) {
    Glonass_Rig g;
    Na_Fields na;
    Ne_Fields ne;
    GetParam().set_up(g, na, ne);
    EXPECT_TRUE(g.Handle("NA", Na_Body(na)));
    Expect_Refusal(g, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    All, GLN_Almanac_Refusal,
    ::testing::Values(Refusal{"BeforeGpsWeek900",
                              [](Glonass_Rig& g, Na_Fields&, Ne_Fields&) {
                                  g.rig.decoder.receiver_time = 1000;
                              },
                              2010,
                              3,
                              64,
                              {"GLO Almanac"}},
                      Refusal{"Slot0",
                              [](Glonass_Rig&, Na_Fields& na, Ne_Fields&) { na.slot = 0; },
                              164,
                              2,
                              65,
                              {"0", "GLONASS almanac"}},
                      Refusal{"Slot25",
                              [](Glonass_Rig&, Na_Fields& na, Ne_Fields&) { na.slot = 25; },
                              164,
                              2,
                              65,
                              {"25", "GLONASS almanac"}},
                      Refusal{"ChannelMinus8",
                              [](Glonass_Rig&, Na_Fields& na, Ne_Fields&) { na.channel = -8; },
                              166,
                              2,
                              65,
                              {"-8", "7", "GLONASS almanac"}},
                      Refusal{"Channel25",
                              [](Glonass_Rig&, Na_Fields& na, Ne_Fields&) { na.channel = 25; },
                              166,
                              2,
                              65,
                              {"25", "7", "GLONASS almanac"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(GLN_Almanac, FillsTheKeplerianAlmanacWithHealthFromTheFlags) {
    for (const auto& [flags, health] :
         std::vector<std::pair<uint8_t, int>>{{0, 224}, {1, 0}, {0x80, 0}}) {
        Glonass_Rig g;
        Na_Fields f;
        f.health_flags = flags;
        ASSERT_TRUE(g.Handle("NA", Na_Body(f)));
        ASSERT_EQ(g.rig.clients.alm.records.size(), 1u) << g.rig.reports.Dump();
        const almanac& a = g.rig.clients.alm.records[0];
        EXPECT_EQ(a.health, health) << int(flags);
        EXPECT_EQ(a.sat, 7 + 37);
        EXPECT_EQ(a.week, 1854);
        EXPECT_EQ(a.toa, 0);
        EXPECT_EQ(a.ecc, static_cast<double>(f.ecc));
        EXPECT_DOUBLE_EQ(a.inc, f.delta_i * PI_GLN + 1.0995574287599998);
        EXPECT_DOUBLE_EQ(a.omega, f.omega * PI_GLN);
        EXPECT_DOUBLE_EQ(a.af0, f.tau_n * 1e9);
        EXPECT_EQ(a.af1, 0.0);
        EXPECT_LT(std::fabs(a.omega0), 2 * PI_GLN);
        EXPECT_LT(std::fabs(a.m0), 2 * PI_GLN);
        EXPECT_LT(a.omega_dot, 0.0);  // a prograde orbit's node drifts west
        EXPECT_EQ(a.receipt_time, g.Receipt());
        EXPECT_EQ(g.rig.reports.Count(), 0u) << g.rig.reports.Dump();
    }
}

TEST(GLN_Almanac, NominalDraconicPeriodGivesItsSemiMajorAxis) {
    Glonass_Rig g;
    Na_Fields f;
    f.delta_t = 0.0f;
    ASSERT_TRUE(g.Handle("NA", Na_Body(f)));
    ASSERT_EQ(g.rig.clients.alm.records.size(), 1u);
    const double n = 6.2831853072 / 43200.0;
    EXPECT_DOUBLE_EQ(g.rig.clients.alm.records[0].sqrt_a, std::pow(GM_GLN / (n * n), 1.0 / 6.0));
    EXPECT_NEAR(g.rig.clients.alm.records[0].sqrt_a, 5158.5, 0.2);
}

// The converted almanac, flown with the broadcast orbit equations, crosses the equator
// northwards at the stated node passage over the stated longitude, on a GLONASS orbit.
TEST(GLN_Almanac, ConvertedOrbitPassesItsNodeWhereTheAlmanacSays) {
    Glonass_Rig g;
    const Na_Fields f;
    ASSERT_TRUE(g.Handle("NA", Na_Body(f)));
    ASSERT_EQ(g.rig.clients.alm.records.size(), 1u);
    const almanac& a = g.rig.clients.alm.records[0];
    EXPECT_NEAR(a.sqrt_a * a.sqrt_a, 25510e3, 30e3);

    KeplerData k;
    k.week = a.week;
    k.toe = a.toa;
    k.a = a.sqrt_a * a.sqrt_a;
    k.ecc = a.ecc;
    k.i0 = a.inc;
    k.omega0 = a.omega0;
    k.omega = a.omega;
    k.m0 = a.m0;
    k.omega_dot = a.omega_dot;
    // The node passage: t_lambda of the almanac day in GLONASS time, three hours ahead of GPS.
    const Gps_Time node = Gps_Time(1854, 0.0) + (Day_Start() - 1854 * 604800.0) +
                          static_cast<double>(f.t_lambda) - 10800.0;
    const sim::Gps_Satellite_State s = sim::Gps_Satellite_At(k, node);
    const double r = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
    EXPECT_NEAR(r, k.a, k.a * k.ecc + 1e3);
    // On the equator: the almanac's perigee is not propagated to the week start while its
    // mean anomaly is, which leaves some kilometres along the track.
    EXPECT_LT(std::fabs(s.z) / r, 1e-3);
    EXPECT_GT(s.vz, 3.0e3);  // going north
    EXPECT_NEAR(std::remainder(std::atan2(s.y, s.x) - f.lambda * PI_GLN, 2 * PI_GLN), 0.0, 1e-3);
}

// With the receipt on 2015-07-23 (week 1854), day 570 of 2015 falls in week 1906 and day 571
// in week 1907.
TEST(GLN_Almanac, AlmanacDayMoreThan52WeeksFromReceiptGivesNoRecord) {
    for (const auto& [day, delivered] :
         std::vector<std::pair<int16_t, bool>>{{570, true}, {571, false}, {800, false}}) {
        Glonass_Rig g;
        Na_Fields f;
        f.day_number = day;
        EXPECT_TRUE(g.Handle("NA", Na_Body(f)));
        EXPECT_EQ(g.rig.clients.alm.records.size(), delivered ? 1u : 0u) << day;
        EXPECT_EQ(Records_Out(g.rig.decoder), 0u);
        EXPECT_EQ(g.rig.reports.Count(), 0u) << g.rig.reports.Dump();
    }
    // The refused conversion has still filled the record.
    GlonassAlmanacValues v;
    v.slot = 3;
    v.day_number = 571;
    almanac out;
    EXPECT_FALSE(ConvertGlonassAlmanac(&out, &v, static_cast<int32_t>(Day_Start())));
    EXPECT_EQ(out.week, 1907);
    EXPECT_EQ(out.sat, 40);
    v.day_number = 570;
    EXPECT_TRUE(ConvertGlonassAlmanac(&out, &v, static_cast<int32_t>(Day_Start())));
    EXPECT_EQ(out.week, 1906);
}

TEST_P(GLN_Ephemeris_Refusal, IsReportedAndTheHandlerStillSucceeds) {
    Glonass_Rig g;
    Na_Fields na;
    Ne_Fields ne;
    GetParam().set_up(g, na, ne);
    EXPECT_TRUE(g.Handle("NE", Ne_Body(ne)));
    Expect_Refusal(g, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    All, GLN_Ephemeris_Refusal,
    ::testing::Values(Refusal{"NoReceiverTime",
                              [](Glonass_Rig& g, Na_Fields&, Ne_Fields&) {
                                  g.rig.decoder.receiver_time = 0;
                              },
                              239,
                              2,
                              55,
                              {"GLONASS-Ephemeris"}},
                      Refusal{"HealthBit1",
                              [](Glonass_Rig&, Na_Fields&, Ne_Fields& ne) { ne.health = 2; },
                              2013,
                              3,
                              65,
                              {"GLONASS ephemeris", "7"}},
                      Refusal{"HealthBit1WithBit0",
                              [](Glonass_Rig&, Na_Fields&, Ne_Fields& ne) { ne.health = 3; },
                              2013,
                              3,
                              65,
                              {"GLONASS ephemeris", "7"}},
                      Refusal{"HealthBits1And2",
                              [](Glonass_Rig&, Na_Fields&, Ne_Fields& ne) { ne.health = 6; },
                              2013,
                              3,
                              65,
                              {"GLONASS ephemeris", "7"}},
                      Refusal{"HealthBit2",
                              [](Glonass_Rig&, Na_Fields&, Ne_Fields& ne) { ne.health = 4; },
                              2014,
                              3,
                              65,
                              {"GLONASS ephemeris", "7"}},
                      Refusal{"UnusableFlag",
                              [](Glonass_Rig&, Na_Fields&, Ne_Fields& ne) { ne.flags = 0x40; },
                              2015,
                              3,
                              65,
                              {"GLONASS ephemeris", "7"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(GLN_Ephemeris, IsCopiedInSIUnitsWithItsReferenceTimeInGpsTime) {
    Glonass_Rig g;
    Ne_Fields f;
    f.health = 1;  // only bits 1 and 2 refuse an ephemeris
    ASSERT_TRUE(g.Handle("NE", Ne_Body(f)));
    ASSERT_EQ(g.rig.clients.glo_eph.records.size(), 1u) << g.rig.reports.Dump();
    const GlonassEph& e = g.rig.clients.glo_eph.records[0];
    EXPECT_DOUBLE_EQ(e.x, f.position[0] * 1000);
    EXPECT_DOUBLE_EQ(e.y, f.position[1] * 1000);
    EXPECT_DOUBLE_EQ(e.z, f.position[2] * 1000);
    EXPECT_DOUBLE_EQ(e.vx, f.velocity[0] * 1000.0);
    EXPECT_DOUBLE_EQ(e.vy, f.velocity[1] * 1000.0);
    EXPECT_DOUBLE_EQ(e.vz, f.velocity[2] * 1000.0);
    EXPECT_FLOAT_EQ(e.ax, f.acceleration[0] * 1000.0f);
    EXPECT_FLOAT_EQ(e.ay, f.acceleration[1] * 1000.0f);
    EXPECT_FLOAT_EQ(e.az, f.acceleration[2] * 1000.0f);
    EXPECT_EQ(e.tau_c, f.tau_c);
    EXPECT_EQ(e.tau_n, f.tau_n);
    EXPECT_EQ(e.gamma_n, f.gamma_n);
    EXPECT_EQ(e.tb_gps, 45900 + 17 - 10800);
    EXPECT_EQ(e.slot, 7);
    EXPECT_EQ(e.freq_channel, -4);
    EXPECT_EQ(e.health, 1);
    EXPECT_EQ(e.age, 1);
    EXPECT_EQ(e.spare_a, 0);
    EXPECT_EQ(e.ref_time, static_cast<int32_t>(Day_Start()) + 45900 + 17 - 10800);
    EXPECT_EQ(e.receipt_time, g.Receipt());
    EXPECT_EQ(e.leap_seconds, 17);
    EXPECT_EQ(e.day_number, 204);
    EXPECT_EQ(e.tk, 45030);
    EXPECT_EQ(e.spare_b, 0);
    EXPECT_EQ(e.spare_c, 255);
    EXPECT_EQ(e.week, 1854);
    EXPECT_EQ(e.spare_d, 0);
    EXPECT_EQ(e.spare_e, 0);
    EXPECT_EQ(e.spare_f, 0.0);
    EXPECT_EQ(e.spare_g, 0.0);
    EXPECT_EQ(g.rig.reports.Count(), 0u) << g.rig.reports.Dump();
}

TEST(GLN_Ephemeris, BeforeAnyUtcParametersIsConvertedWithoutOffset) {
    Glonass_Rig g(43200.25, 0);
    const Ne_Fields f;
    ASSERT_TRUE(g.Handle("NE", Ne_Body(f)));
    ASSERT_EQ(g.rig.clients.glo_eph.records.size(), 1u);
    EXPECT_EQ(g.rig.clients.glo_eph.records[0].tb_gps, 45900 - 10800);
    EXPECT_EQ(g.rig.clients.glo_eph.records[0].leap_seconds, 0);
    const auto found = g.rig.reports.With_Message(264);
    ASSERT_EQ(found.size(), 1u) << g.rig.reports.Dump();
    EXPECT_EQ(found[0].status, 2);
    EXPECT_EQ(found[0].code, 57);
    EXPECT_EQ(Report_String(found[0], 0), "GLONASS ephemeris");
}

// The reference time is put on the GPS day of receipt, then moved by a day when that leaves it
// more than half a day from the receiver's time.
struct Day_Case {
    const char* name;
    double time_of_day;  // receiver, GPS
    int32_t tb;          // GLONASS (Moscow) time of day of the data
    double reference;    // expected, from the start of the receipt day
    int message;         // 267, 268 or 0 for none
};

void PrintTo(const Day_Case& c, std::ostream* os) {
    *os << c.name;
}

class GLN_Ephemeris_Day : public ::testing::TestWithParam<Day_Case> {};

TEST_P(GLN_Ephemeris_Day, PutsTheReferenceTimeWithinHalfADay) {
    const Day_Case& c = GetParam();
    Glonass_Rig g(c.time_of_day);
    Ne_Fields f;
    f.tb = c.tb;
    ASSERT_TRUE(g.Handle("NE", Ne_Body(f)));
    ASSERT_EQ(g.rig.clients.glo_eph.records.size(), 1u);
    const GlonassEph& e = g.rig.clients.glo_eph.records[0];
    EXPECT_EQ(e.ref_time, static_cast<int32_t>(Day_Start() + c.reference));
    EXPECT_EQ(e.week, static_cast<uint16_t>(e.ref_time / 604800));
    EXPECT_EQ(e.receipt_time, g.Receipt());
    EXPECT_EQ(g.rig.reports.Count(), c.message ? 1u : 0u) << g.rig.reports.Dump();
    if (c.message) {
        const auto found = g.rig.reports.With_Message(c.message);
        ASSERT_EQ(found.size(), 1u) << g.rig.reports.Dump();
        EXPECT_EQ(found[0].status, 0);
        EXPECT_EQ(found[0].code, 0);
        EXPECT_TRUE(found[0].args.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    All, GLN_Ephemeris_Day,
    ::testing::Values(
        Day_Case{"SameDay", 43200.25, 45900, 45900 + 17 - 10800, 0},
        // At 00:10 GPS a reference time of 23:50 GPS belongs to the day before.
        Day_Case{"LateReferenceAfterMidnight", 600, 85800 - 17 + 10800, 85800 - DAY, 268},
        // A frame of the previous Moscow day received after the GPS midnight.
        Day_Case{"StaleMoscowDay", 600, 86100, 86100 + 17 - 10800 - DAY, 268},
        // The Moscow day has begun while the GPS day has not.
        Day_Case{"MoscowDayAhead", 76200, 300, 300 + 17 - 10800 + DAY, 267},
        // Early Moscow reference times land before the GPS midnight, within half a day.
        Day_Case{"JustBeforeGpsMidnight", 600, 10183, 10183 + 17 - 10800, 0}),
    [](const auto& param_info) { return std::string(param_info.param.name); });
