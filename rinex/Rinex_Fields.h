// The fixed-column fields of RINEX 3.04 files: header lines, Fortran F and D number fields, the
// calendar fields of epochs, and the signal-strength digit.
#pragma once

#include <string>
#include <string_view>

#include "Gps_Time.h"

namespace rinex {

// Columns 1-60 hold the content (cut or padded with blanks), 61-80 the label.
std::string Header_Line(std::string_view content, std::string_view label);

// Fortran Fw.d, right-aligned. False (and nothing appended) when the value does not fit the
// width or is not a number.
bool Append_Fixed(std::string& out, double value, int width, int decimals);
// The same into width blank characters at field (left blank when it does not fit).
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

}  // namespace rinex
