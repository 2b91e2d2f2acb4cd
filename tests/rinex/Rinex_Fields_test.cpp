// The fixed-column fields: Fortran F and D numbers, header lines, strength digits, long names.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "kernel/mTime.h"
#include "rinex/Rinex_Fields.h"
#include "rinex/Rinex_File_Name.h"

namespace {

struct Fixed_Case {
    double value;
    int width, decimals;
    const char* text;  // null: does not fit
};

TEST(Rinex_Fields, Fixed_Fields_Round_And_Refuse_What_Does_Not_Fit) {
    const Fixed_Case cases[] = {
        {23629347.915, 14, 3, "  23629347.915"},
        {-53875.6324, 14, 3, "    -53875.632"},
        {0.0005, 14, 3, "         0.001"},
        {-0.0004, 14, 3, "         0.000"},  // no sign on a value that rounds to zero
        {9999999999.999, 14, 3, "9999999999.999"},
        {-999999999.999, 14, 3, "-999999999.999"},
        {10000000000.0, 14, 3, nullptr},
        {-1000000000.0, 14, 3, nullptr},
        {std::numeric_limits<double>::quiet_NaN(), 14, 3, nullptr},
        {1.0, 10, 3, "     1.000"},
        {-7.25, 6, 0, "    -7"},  // half away from zero, no point without decimals
        {123456.0, 6, 0, "123456"},
        {0.000000051, 12, 8, "  0.00000005"},
        {-12.5, 7, 5, nullptr},  // the sign is one column too many
        {-1.5, 8, 5, "-1.50000"},
        {99.9996, 7, 3, "100.000"},
    };
    for (const auto& c : cases) {
        std::string out = "x";
        const bool fits = rinex::Append_Fixed(out, c.value, c.width, c.decimals);
        if (c.text) {
            EXPECT_TRUE(fits) << c.value;
            EXPECT_EQ(out, std::string("x") + c.text);
        } else {
            EXPECT_FALSE(fits) << c.value;
            EXPECT_EQ(out, "x");
        }
    }
}

// The rounding rule of the files, told the long way: the value times 10^d in double, half away
// from zero, then the integer's digits with the point put in; null when it does not fit.
std::optional<std::string> Fixed_By_Rule(double value, int width, int decimals) {
    if (!std::isfinite(value)) return std::nullopt;
    const double scaled = value * std::pow(10.0, decimals);
    if (!(std::fabs(scaled) < 1e18)) return std::nullopt;
    const long long units = static_cast<long long>(scaled + (scaled < 0.0 ? -0.5 : 0.5));
    std::string digits = std::to_string(units < 0 ? -units : units);
    if (digits.size() < static_cast<size_t>(decimals) + 1)
        digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
    if (decimals > 0) digits.insert(digits.size() - static_cast<size_t>(decimals), ".");
    if (units < 0) digits.insert(0, "-");
    if (digits.size() > static_cast<size_t>(width)) return std::nullopt;
    return std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits;
}

std::optional<std::string> Put_Fixed_Text(double value, int width, int decimals) {
    std::string field(static_cast<size_t>(width), ' ');
    if (!rinex::Put_Fixed(field.data(), value, width, decimals)) {
        EXPECT_EQ(field, std::string(static_cast<size_t>(width), ' ')) << value;
        return std::nullopt;
    }
    return field;
}

// Values where a formatter goes wrong: halves and the doubles beside them, negatives that round
// to zero, the largest and smallest that fit each field, one unit beyond, values past 2^32 and
// 2^53 units, tiny and huge values, every field the writers use.
TEST(Rinex_Fields, Fixed_Fields_Follow_The_Rounding_Rule_At_Hard_Values) {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  -0.5,
                                  1.5,
                                  2.5,
                                  -2.5,
                                  0.0005,
                                  -0.0005,
                                  0.0015,
                                  0.0025,
                                  1.0005,
                                  1e-300,
                                  -1e-300,
                                  4e-324,
                                  0.1 + 0.2,
                                  9.9995,
                                  99.9995,
                                  4294967.2955,
                                  4294967295.5,
                                  4294967296.4996,
                                  9999999999.999,
                                  9999999999.9995,
                                  10000000000.0,
                                  -999999999.999,
                                  -999999999.9995,
                                  -1000000000.0,
                                  4503599627370495.5,
                                  9007199254740993.0,
                                  999999999999999.9,
                                  1e17,
                                  9.99999999999e17,
                                  1e18,
                                  -1e18,
                                  1e300,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  23629347.915,
                                  -53875.6324,
                                  59.9999999,
                                  59.99999995,
                                  0.00000005};
    for (size_t i = 0, n = values.size(); i < n; ++i) {
        values.push_back(std::nextafter(values[i], 0.0));
        values.push_back(std::nextafter(values[i], std::numeric_limits<double>::infinity()));
        values.push_back(-values[i]);
    }
    const std::pair<int, int> fields[] = {{14, 3}, {11, 7}, {10, 3}, {6, 0},  {2, 0},
                                          {3, 1},  {12, 8}, {30, 9}, {20, 5}, {8, 2},
                                          {9, 4},  {19, 6}, {9, 3},  {8, 3}};
    for (const auto& [width, decimals] : fields)
        for (double v : values)
            EXPECT_EQ(Put_Fixed_Text(v, width, decimals), Fixed_By_Rule(v, width, decimals))
                << v << " F" << width << "." << decimals;
}

// Values of every magnitude, random digits, against the rule.
TEST(Rinex_Fields, Fixed_Fields_Follow_The_Rounding_Rule_At_Every_Magnitude) {
    std::mt19937_64 random(20260101);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 18);
    const std::pair<int, int> fields[] = {{14, 3}, {11, 7}, {10, 3}, {8, 0}, {16, 5}};
    for (int i = 0; i < 200000; ++i) {
        const double v = mantissa(random) * std::pow(10.0, exponent(random));
        for (const auto& [width, decimals] : fields) {
            const auto got = Put_Fixed_Text(v, width, decimals);
            const auto rule = Fixed_By_Rule(v, width, decimals);
            if (got != rule) {
                ADD_FAILURE() << v << " F" << width << "." << decimals;
                return;
            }
        }
    }
}

// The calendar of epochs one after another is the calendar of each: at seconds whose fraction
// rounds up into the next minute, hour, day and year, across a day taken in one go, backwards,
// and at resolutions the writers use.
TEST(Rinex_Fields, Calendar_Days_Give_Each_Time_Its_Calendar) {
    const long double new_year = 2356.0L * 604800.0L + 4.0L * 86400.0L;  // 2025-03-06, a Thursday
    std::vector<long double> times;
    for (long double base : {0.0L, 86400.0L, new_year, 1e9L, 1.4e9L})
        for (long double offset :
             {0.0L, 0.04L, 59.99999995L, 59.999999949L, 3599.99999996L, 86399.99999996L,
              86399.9999999L, 86399.99999994L, 86399.5L, 86400.0L, 86400.00000004L, 43200.25L})
            times.push_back(base + offset);
    for (int i = 0; i < 2 * 86400; i += 7) times.push_back(1.4e9L + i * 1.0000001L);
    for (long double t = 1.4e9L + 3 * 86400.0L; t > 1.4e9L; t -= 3617.3L) times.push_back(t);
    for (double resolution : {1e-7, 1e-3}) {
        rinex::Calendar_Days days;
        for (long double t : times) {
            const long double week = std::floor(t / 604800.0L);
            const Gps_Time time(static_cast<unsigned short>(week),
                                static_cast<double>(t - week * 604800.0L));
            const rinex::Calendar_Time got = days.At(time, resolution);
            const rinex::Calendar_Time want = rinex::Calendar(time, resolution);
            EXPECT_EQ(
                std::tie(got.year, got.month, got.day, got.hour, got.minute, got.day_of_year),
                std::tie(want.year, want.month, want.day, want.hour, want.minute, want.day_of_year))
                << static_cast<double>(t);
            EXPECT_EQ(got.second, want.second) << static_cast<double>(t);
        }
    }
}

TEST(Rinex_Fields, D_Fields_Have_A_Mantissa_Below_One_And_Two_Exponent_Digits) {
    EXPECT_EQ(rinex::Fortran_D(-8.39701388031e-4, 19, 12), "-0.839701388031D-03");
    EXPECT_EQ(rinex::Fortran_D(91.0, 19, 12), " 0.910000000000D+02");
    EXPECT_EQ(rinex::Fortran_D(0.0, 19, 12), " 0.000000000000D+00");
    EXPECT_EQ(rinex::Fortran_D(1.0, 19, 12), " 0.100000000000D+01");
    EXPECT_EQ(rinex::Fortran_D(0.99999999999999, 19, 12), " 0.100000000000D+01");
    EXPECT_EQ(rinex::Fortran_D(1.1176e-8, 12, 4), "  0.1118D-07");
    EXPECT_EQ(rinex::Fortran_D(-196608.0, 12, 4), " -0.1966D+06");
    EXPECT_EQ(rinex::Fortran_D(-9.313225746154785e-10, 17, 10), "-0.9313225746D-09");
    EXPECT_EQ(rinex::Fortran_D(1e-120, 19, 12), " 0.000000000000D+00");
}

TEST(Rinex_Fields, Header_Lines_Put_The_Label_In_Column_61) {
    const std::string line = rinex::Header_Line("A 9080", "MARKER NAME");
    EXPECT_EQ(line.size(), 60u + 11u + 1u);
    EXPECT_EQ(line.substr(0, 6), "A 9080");
    EXPECT_EQ(line.substr(60), "MARKER NAME\n");
    EXPECT_EQ(rinex::Header_Line(std::string(70, 'x'), "COMMENT").substr(60), "COMMENT\n");
}

TEST(Rinex_Fields, Strength_Digits_Follow_The_Standard_Table) {
    const std::pair<double, int> table[] = {{0, 1},  {11, 1},   {12, 2}, {17.9, 2}, {18, 3},
                                            {30, 5}, {35.9, 5}, {48, 8}, {54, 9},   {70, 9}};
    for (const auto& [snr, digit] : table)
        EXPECT_EQ(rinex::Signal_Strength_Digit(snr), digit) << snr;
}

struct Name_Case {
    const char* station;
    double period, interval;
    const char* obs;
};

TEST(Rinex_File_Name, Long_Names_Carry_Site_Start_Period_And_Rate) {
    rinex::File_Name_Parts p;
    p.start = Gps_Time(static_cast<double>(mTime(2012, 6, 8, 10, 0, 0.0).get_roguetime()));
    const Name_Case cases[] = {
        {"algo", 3600, 1, "ALGO00XXX_R_20121601000_01H_01S_MO.rnx"},
        {"sim-default", 180, 1, "SIMD00XXX_R_20121601000_03M_01S_MO.rnx"},
        {"127.0.0.1:8002", 900, 0.2, "127000XXX_R_20121601000_15M_05Z_MO.rnx"},
        {"ab", 86400, 30, "AB0000XXX_R_20121601000_01D_30S_MO.rnx"},
        {"base", 86400 * 2, 300, "BASE00XXX_R_20121601000_02D_05M_MO.rnx"},
        {"base", 0, 0, "BASE00XXX_R_20121601000_00U_00U_MO.rnx"},
        {"fast", 60, 0.01, "FAST00XXX_R_20121601000_01M_01C_MO.rnx"},
    };
    for (const auto& c : cases) {
        p.station = c.station;
        p.period = c.period;
        p.interval = c.interval;
        EXPECT_EQ(rinex::Obs_File_Name(p), c.obs);
    }
    p.station = "algo";
    p.period = 86400;
    p.country = "can";
    EXPECT_EQ(rinex::Nav_File_Name(p), "ALGO00CAN_R_20121601000_01D_MN.rnx");
}

}  // namespace
