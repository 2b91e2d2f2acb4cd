#include "rinex/Rinex_Fields.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "kernel/mTime.h"

namespace rinex {

std::string Header_Line(std::string_view content, std::string_view label) {
    std::string line(content.substr(0, 60));
    line.resize(60, ' ');
    line.append(label.substr(0, 20));
    line += '\n';
    return line;
}

namespace {

using fixed_field::Digit_Count;
using fixed_field::POWER_OF_TEN;
using fixed_field::Units;

constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The digits of v (v < 10^count) into the count characters before end, by pairs.
void Put_Digits(char* end, uint64_t v, int count) {
    for (; count >= 2; count -= 2) {
        const unsigned pair = static_cast<unsigned>(v % 100) * 2;
        v /= 100;
        *--end = DIGIT_PAIRS[pair + 1];
        *--end = DIGIT_PAIRS[pair];
    }
    if (count == 1) *--end = static_cast<char>('0' + v);
}

}  // namespace

namespace fixed_field {

bool Put_Any_Fixed(char* field, double value, int width, int decimals) {
    static constexpr double SCALE[] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (!std::isfinite(value) || decimals < 0 || decimals > 9 || width < decimals + 2 || width > 30)
        return false;
    const double scaled = value * SCALE[decimals];
    if (!(std::fabs(scaled) < 1e18)) return false;
    bool negative;
    const uint64_t units = Units(scaled, &negative);
    const uint64_t one = POWER_OF_TEN[decimals];
    const uint64_t whole = units / one;
    const int whole_digits = Digit_Count(whole);
    if ((negative ? 1 : 0) + whole_digits + (decimals > 0 ? decimals + 1 : 0) > width) return false;
    char* p = field + width;
    if (decimals > 0) {
        Put_Digits(p, units % one, decimals);
        p -= decimals;
        *--p = '.';
    }
    Put_Digits(p, whole, whole_digits);
    if (negative) p[-whole_digits - 1] = '-';
    return true;
}

}  // namespace fixed_field

bool Append_Fixed(std::string& out, double value, int width, int decimals) {
    if (width < 0 || width > 30) return false;
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(width), ' ');
    if (Put_Fixed(&out[at], value, width, decimals)) return true;
    out.resize(at);
    return false;
}

std::string Fortran_D(double value, int width, int decimals) {
    std::string mantissa(static_cast<size_t>(decimals), '0');
    int exponent = 0;
    bool negative = false;
    if (std::isfinite(value) && value != 0.0) {
        // d.ddd...e+xx with `decimals` significant digits, shifted to 0.ddd...e+(xx+1).
        char text[64];
        std::snprintf(text, sizeof text, "%.*e", decimals - 1, value);
        const char* p = text;
        if (*p == '-') negative = true, ++p;
        std::string digits;
        for (; *p && *p != 'e'; ++p)
            if (*p >= '0' && *p <= '9') digits += *p;
        exponent = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
        if (exponent < -99) {  // below what two exponent digits can say: zero
            negative = false, exponent = 0;
        } else {
            mantissa = digits.substr(0, static_cast<size_t>(decimals));
        }
    }
    char field[64];
    std::snprintf(field, sizeof field, "%s0.%sD%c%02d", negative ? "-" : "", mantissa.c_str(),
                  exponent < 0 ? '-' : '+', std::abs(exponent));
    std::string out(field);
    if (static_cast<int>(out.size()) < width)
        out.insert(0, static_cast<size_t>(width) - out.size(), ' ');
    return out;
}

std::string Integer(long long value, int width) {
    char text[32];
    std::snprintf(text, sizeof text, "%*lld", width, value);
    return text;
}

Calendar_Time Calendar(const Gps_Time& time, double resolution) {
    // In long double: a double of seconds since 1980 keeps only about 0.2 us.
    return Calendar(static_cast<long double>(time.gps_week) * 604800.0L +
                        static_cast<long double>(time.gps_second),
                    resolution);
}

Calendar_Time Calendar(long double seconds_since_gps_start, double resolution) {
    const mTime t(seconds_since_gps_start);
    Calendar_Time c;
    c.year = t.get_year(resolution);
    c.month = t.get_month(resolution);
    c.day = t.get_day(resolution);
    c.hour = t.get_hour(resolution);
    c.minute = t.get_min(resolution);
    c.second = t.get_secs(resolution);
    c.day_of_year = t.get_day_of_year(resolution);
    return c;
}

Calendar_Time Calendar_Days::At(const Gps_Time& time, double resolution) {
    const long double t = static_cast<long double>(time.gps_week) * 604800.0L +
                          static_cast<long double>(time.gps_second);
    if (!(t >= 0.0L && t < 1e15L) || !(resolution > 0.0 && resolution < 1.0))
        return Calendar(t, resolution);
    Calendar_Time c;
    long long whole = static_cast<long long>(std::floor(t));
    if (static_cast<long double>(whole) == t) {
        // A whole second, as most epochs are: nothing to round.
        c.second = static_cast<double>(whole % 60);
    } else {
        c.second = mTime(t).get_secs(resolution);
        // The whole seconds of t, or one more where the fraction rounded up to a second.
        if (whole % 60 != static_cast<long long>(c.second)) ++whole;
    }
    const long long day = whole / 86400, second_of_day = whole % 86400;
    c.hour = static_cast<int>(second_of_day / 3600);
    c.minute = static_cast<int>(second_of_day / 60 % 60);
    if (day != day_ || resolution != resolution_) {
        date_ = Calendar(t, resolution);
        day_ = day;
        resolution_ = resolution;
    }
    c.year = date_.year;
    c.month = date_.month;
    c.day = date_.day;
    c.day_of_year = date_.day_of_year;
    return c;
}

std::string Creation_Date_Now() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d %H%M%S UTC", &utc);
    return text;
}

}  // namespace rinex
