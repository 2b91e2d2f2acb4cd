// The fixed-column fields of RINEX 3.04 files: header lines, Fortran F and D number fields, the
// calendar fields of epochs, and the signal-strength digit.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "Gps_Time.h"

namespace rinex {

// Columns 1-60 hold the content (cut or padded with blanks), 61-80 the label.
std::string Header_Line(std::string_view content, std::string_view label);

// Fortran Fw.d, right-aligned. False (and nothing appended) when the value does not fit the
// width or is not a number. The value is rounded as value * 10^d in double, half away from zero.
bool Append_Fixed(std::string& out, double value, int width, int decimals);
// The same into width blank characters at field (left blank when it does not fit). Inline
// (below): it writes every value of every epoch.
bool Put_Fixed(char* field, double value, int width, int decimals);

// Fortran Dw.d as the navigation files write it: " 0.123456789012D+03", the mantissa below 1,
// a two-digit exponent, right-aligned in width.
std::string Fortran_D(double value, int width, int decimals);

// Right-aligned integer field (Iw).
std::string Integer(long long value, int width);

// Calendar of a GPS time, seconds rounded to the resolution.
struct Calendar_Time {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0.0;
    int day_of_year = 0;
};
Calendar_Time Calendar(long double seconds_since_gps_start, double resolution);
Calendar_Time Calendar(const Gps_Time& time, double resolution);

// The calendars of times that come one after another, as a file's epochs do: the same as
// Calendar, the date worked out once a day.
class Calendar_Days {
  public:
    Calendar_Time At(const Gps_Time& time, double resolution);

  private:
    long long day_ = -1;  // since the start of GPS time, of date_
    double resolution_ = 0.0;
    Calendar_Time date_;
};

// The signal strength digit of an S/N in dB-Hz: min(max(int(snr / 6), 1), 9).
inline int Signal_Strength_Digit(double snr) {
    const int digit = static_cast<int>(snr / 6.0);
    return digit < 1 ? 1 : digit > 9 ? 9 : digit;
}

// "yyyymmdd hhmmss UTC" of the computer's clock.
std::string Creation_Date_Now();

namespace fixed_field {

inline constexpr uint64_t POWER_OF_TEN[] = {1ull,
                                            10ull,
                                            100ull,
                                            1000ull,
                                            10000ull,
                                            100000ull,
                                            1000000ull,
                                            10000000ull,
                                            100000000ull,
                                            1000000000ull,
                                            10000000000ull,
                                            100000000000ull,
                                            1000000000000ull,
                                            10000000000000ull,
                                            100000000000000ull,
                                            1000000000000000ull,
                                            10000000000000000ull,
                                            100000000000000000ull,
                                            1000000000000000000ull,
                                            10000000000000000000ull};

// Decimal digits of v, at least one.
inline int Digit_Count(uint64_t v) {
    // bit_width * log10(2) from below, then one compare; v | 1 counts 0 as one digit and
    // changes no other count (the powers of ten from 10 on are even).
    const uint64_t odd = v | 1;
    const int estimate = (std::bit_width(odd) * 1233) >> 12;
    return estimate + (odd >= POWER_OF_TEN[estimate] ? 1 : 0);
}

// Half away from zero, as std::round, without its library call: this runs for every field.
// A value that rounds to zero has no sign.
inline uint64_t Units(double scaled, bool* negative) {
    const long long units = static_cast<long long>(scaled + (scaled < 0.0 ? -0.5 : 0.5));
    *negative = units < 0;
    return *negative ? 0ull - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
}

// The decimal digits of v as characters, the first in the lowest byte: the halves, pairs and
// digits split in the lanes of one word, each division a multiplication (exact for every v
// below 10^8 and 10^4).
inline uint64_t Eight_Digits(uint32_t v) {
    uint64_t x = v / 10000 | static_cast<uint64_t>(v % 10000) << 32;
    const uint64_t hundreds = (x * 10486 >> 20) & 0x0000007F0000007Full;
    x = hundreds | (x - hundreds * 100) << 16;
    const uint64_t tens = (x * 103 >> 10) & 0x000F000F000F000Full;
    x = tens | (x - tens * 10) << 8;
    return x | 0x3030303030303030ull;
}
inline uint32_t Four_Digits(uint32_t v) {
    uint32_t x = v / 100 | (v % 100) << 16;
    const uint32_t tens = (x * 103 >> 10) & 0x000F000Fu;
    x = tens | (x - tens * 10) << 8;
    return x | 0x30303030u;
}

// Bytes of digit characters with the first count turned into blanks ('0' less 0x10).
template <class Word>
Word Blank_Leading(Word digits, int count) {
    const uint64_t mask = (1ull << (8 * count)) - 1;  // count below 8
    return digits - static_cast<Word>(0x1010101010101010ull & mask);
}

// F14.3 and the like, the field of every observation, for units below 10^13: the eight columns
// before the point's and the four before them in a store each (a tenth whole digit alone), the
// point and decimals in a third.
inline bool Put_Thousandths(char* field, uint64_t units, bool negative, int width) {
    const int whole_digits = std::max(Digit_Count(units) - 3, 1);
    if ((negative ? 1 : 0) + whole_digits + 4 > width) return false;
    char* const end = field + width;
    uint64_t low;
    if (whole_digits > 5) {
        auto high = static_cast<uint32_t>(units / 100000000);  // below 10^5
        if (high >= 10000) {
            end[-14] = static_cast<char>('0' + high / 10000);
            high %= 10000;
        }
        const uint32_t next_four = Blank_Leading(Four_Digits(high), std::max(9 - whole_digits, 0));
        std::memcpy(end - 13, &next_four, 4);
        low = Eight_Digits(static_cast<uint32_t>(units % 100000000));
    } else {
        // The columns before the first whole digit stay blank.
        low = Blank_Leading(Eight_Digits(static_cast<uint32_t>(units)), 5 - whole_digits);
    }
    std::memcpy(end - 9, &low, 8);
    const uint32_t point_and_decimals = '.' | static_cast<uint32_t>(low >> 40) << 8;
    std::memcpy(end - 4, &point_and_decimals, 4);
    if (negative) end[-5 - whole_digits] = '-';
    return true;
}

// Every field Put_Thousandths does not take.
bool Put_Any_Fixed(char* field, double value, int width, int decimals);

}  // namespace fixed_field

inline bool Put_Fixed(char* field, double value, int width, int decimals) {
    if constexpr (std::endian::native == std::endian::little) {
        // Below 9.9e12 units (NaN is not) the rounding cannot reach 10^13.
        if (decimals == 3 && width >= 13 && width <= 30 && std::fabs(value * 1e3) < 9.9e12) {
            bool negative;
            const uint64_t units = fixed_field::Units(value * 1e3, &negative);
            return fixed_field::Put_Thousandths(field, units, negative, width);
        }
    }
    return fixed_field::Put_Any_Fixed(field, value, width, decimals);
}

}  // namespace rinex
