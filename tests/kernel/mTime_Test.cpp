// Calendar and GPS time conversions and the replaceable clock.
#include <gtest/gtest.h>

#include <chrono>

#include "kernel/mTime.h"

namespace {

struct Date_Case {
    int year, month, day, hour, minute;
    double second;
    int week;
    double second_of_week;
    int day_of_year;
};

class KnownDates : public ::testing::TestWithParam<Date_Case> {};

TEST_P(KnownDates, CalendarAndGpsTimeAgree) {
    const Date_Case c = GetParam();
    const mTime t(c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(t.get_GPSweek(), c.week);
    EXPECT_DOUBLE_EQ(t.get_GPSsecs(), c.second_of_week);
    EXPECT_EQ(static_cast<double>(t.get_roguetime()), c.week * 604800.0 + c.second_of_week);

    const mTime back(static_cast<long double>(c.week) * 604800 + c.second_of_week);
    EXPECT_EQ(back.get_year(), c.year);
    EXPECT_EQ(back.get_month(), c.month);
    EXPECT_EQ(back.get_day(), c.day);
    EXPECT_EQ(back.get_hour(), c.hour);
    EXPECT_EQ(back.get_min(), c.minute);
    EXPECT_NEAR(back.get_secs(), c.second, 1e-9);
    EXPECT_EQ(back.get_day_of_year(), c.day_of_year);

    const mTime from_day(c.year, c.day_of_year, c.hour, c.minute, c.second);
    EXPECT_EQ(from_day.get_roguetime(), t.get_roguetime());
}

INSTANTIATE_TEST_SUITE_P(
    Dates, KnownDates,
    ::testing::Values(Date_Case{1980, 1, 6, 0, 0, 0.0, 0, 0.0, 6},
                      Date_Case{2015, 7, 23, 0, 0, 0.0, 1854, 345600.0, 204},
                      Date_Case{1999, 8, 22, 0, 0, 0.0, 1024, 0.0, 234},  // first week rollover
                      Date_Case{2019, 4, 7, 0, 0, 0.0, 2048, 0.0, 97},    // second rollover
                      Date_Case{2000, 2, 29, 12, 30, 15.5, 1051, 217815.5, 60},
                      Date_Case{2016, 12, 31, 23, 59, 59.25, 1929, 604799.25, 366}));

TEST(Calendar, DaysBeyondTheYearRollIntoTheFollowingYears) {
    const mTime a(2015, 366, 0, 0, 0.0);
    EXPECT_EQ(a.get_year(), 2016);
    EXPECT_EQ(a.get_month(), 1);
    EXPECT_EQ(a.get_day(), 1);
    const mTime b(2015, 365 + 366 + 1, 6, 0, 0.0);
    EXPECT_EQ(b.get_year(), 2017);
    EXPECT_EQ(b.get_day_of_year(), 1);
    EXPECT_EQ(b.get_hour(), 6);
    const mTime leap(2016, 60, 0, 0, 0.0);
    EXPECT_EQ(leap.get_month(), 2);
    EXPECT_EQ(leap.get_day(), 29);
}

TEST(Calendar, TimesBeforeTheGpsEpochAreNegative) {
    const mTime t(1980, 1, 5, 23, 59, 59.0);
    EXPECT_EQ(static_cast<double>(t.get_roguetime()), -1.0);
    EXPECT_EQ(t.get_GPSweek(), -1);
    EXPECT_DOUBLE_EQ(t.get_GPSsecs(), 604799.0);
    EXPECT_EQ(rtime2str(-1.0L), "1980-01-05 23:59:59.000");
}

struct Rounding_Case {
    double resolution;
    int year, day_of_year, hour, minute;
    double second;
};

class Resolution : public ::testing::TestWithParam<Rounding_Case> {};

TEST_P(Resolution, PartsAreTakenAfterRoundingToTheResolution) {
    const Rounding_Case c = GetParam();
    const mTime t(2015, 12, 31, 23, 59, 59.9996);
    EXPECT_EQ(t.get_year(c.resolution), c.year);
    EXPECT_EQ(t.get_day_of_year(c.resolution), c.day_of_year);
    EXPECT_EQ(t.get_hour(c.resolution), c.hour);
    EXPECT_EQ(t.get_min(c.resolution), c.minute);
    EXPECT_NEAR(t.get_secs(c.resolution), c.second, 1e-7);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, Resolution,
                         ::testing::Values(Rounding_Case{0.001, 2016, 1, 0, 0, 0.0},
                                           Rounding_Case{1.0, 2016, 1, 0, 0, 0.0},
                                           Rounding_Case{0.0001, 2015, 365, 23, 59, 59.9996},
                                           Rounding_Case{0.0, 2015, 365, 23, 59, 59.9996}));

TEST(Calendar, Rtime2StrShowsMilliseconds) {
    EXPECT_EQ(rtime2str(0.0L), "1980-01-06 00:00:00.000");
    EXPECT_EQ(rtime2str(mTime(2015, 7, 23, 13, 5, 7.25).get_roguetime()),
              "2015-07-23 13:05:07.250");
    EXPECT_EQ(rtime2str(mTime(2015, 12, 31, 23, 59, 59.9996).get_roguetime()),
              "2016-01-01 00:00:00.000");
}

TEST(Clock, ReplaceableClockFeedsInitNow) {
    const mTime::Clock previous = mTime::Set_Clock([] { return 1854 * 604800.0L + 12.5L; });
    const mTime now(INIT_NOW);
    EXPECT_EQ(now.get_GPSweek(), 1854);
    EXPECT_DOUBLE_EQ(now.get_GPSsecs(), 12.5);
    const mTime::Clock mine = mTime::Set_Clock(previous);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine(), 1854 * 604800.0L + 12.5L);
    EXPECT_EQ(mTime(INIT_NONE).get_roguetime(), 0.0L);
}

TEST(Clock, SystemClockIsUtcPlusTheLeapSeconds) {
    const mTime::Clock previous = mTime::Set_Clock(nullptr);
    const auto utc_as_gps = [] {
        const auto since_1970 =
            std::chrono::duration<long double>(std::chrono::system_clock::now().time_since_epoch());
        return since_1970.count() - 315964800.0L;  // 1980-01-06 in Unix time
    };
    const long double before = utc_as_gps();
    const long double now = mTime::Now();
    const long double after = utc_as_gps();
    EXPECT_GE(now, before + 18.0L - 1e-6L);
    EXPECT_LE(now, after + 18.0L + 1e-6L);
    mTime::Set_Clock(previous);
}

}  // namespace
