#include "kernel/mTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace {

constexpr long long SECONDS_PER_DAY = 86400;
constexpr long long SECONDS_PER_WEEK = 604800;

// GPS time runs ahead of UTC by the leap seconds inserted since 1980-01-06. The computer's clock
// keeps UTC, so the current offset is added; it has been 18 s since 2017-01-01 and has to be
// raised here when a new leap second is announced.
constexpr long double GPS_MINUS_UTC = 18.0L;

// Days from 1970-01-01 to the given proleptic Gregorian date. Months beyond 1..12 roll into
// the neighbouring years and days beyond the month into the following months.
constexpr long long Days_From_Civil(long long year, long long month, long long day) {
    year += (month - 1) >= 0 ? (month - 1) / 12 : -((12 - month) / 12);
    month = ((month - 1) % 12 + 12) % 12 + 1;
    // Counting years from March puts the leap day at the end of the counted year.
    const long long y = month <= 2 ? year - 1 : year;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long year_of_era = y - era * 400;
    const long long shifted_month = month > 2 ? month - 3 : month + 9;
    const long long day_of_year = (153 * shifted_month + 2) / 5 + day - 1;
    const long long day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

struct Civil_Date {
    int year;
    int month;
    int day;
};

Civil_Date Civil_From_Days(long long days) {
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long day_of_era = days - era * 146097;
    const long long year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const long long day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const long long shifted_month = (5 * day_of_year + 2) / 153;
    const int day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
    const int month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
    const long long year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<int>(year), month, day};
}

// Constant-initialised, so a global mTime built in another file at start-up sees it.
constexpr long long GPS_EPOCH_DAYS = Days_From_Civil(1980, 1, 6);

long double Rtime_Of(long long days_since_1970, int hour, int minute, double second) {
    return static_cast<long double>((days_since_1970 - GPS_EPOCH_DAYS) * SECONDS_PER_DAY +
                                    hour * 3600LL + minute * 60LL) +
           static_cast<long double>(second);
}

struct Broken_Down {
    Civil_Date date;
    int day_of_year;
    int hour;
    int minute;
    double second;
};

// Splits an rtime into calendar parts after rounding it to the resolution, so that a time a
// hair before midnight counts as the next day when shown at that resolution.
Broken_Down Break_Down(long double rtime, double resolution) {
    // The whole seconds and the fraction are rounded apart: rounding the rtime itself to a
    // resolution that is not exactly representable (0.001) would cost precision at 1e9 s.
    long double whole = std::floor(rtime);
    long double fraction = rtime - whole;
    if (resolution >= 1.0) {
        const long double rounded = std::round(rtime / resolution) * resolution;
        whole = std::floor(rounded);
        fraction = rounded - whole;
    } else if (resolution > 0.0) {
        fraction = std::round(fraction / resolution) * resolution;
        // A fraction rounded up to a whole second carries into the seconds.
        if (fraction >= 1.0L - resolution * 1e-3) {
            whole += 1.0L;
            fraction = std::fmax(0.0L, fraction - 1.0L);
        }
    }
    const long long seconds = static_cast<long long>(whole);
    long long days = seconds / SECONDS_PER_DAY;
    long long second_of_day = seconds % SECONDS_PER_DAY;
    if (second_of_day < 0) {
        second_of_day += SECONDS_PER_DAY;
        --days;
    }
    Broken_Down parts;
    parts.date = Civil_From_Days(days + GPS_EPOCH_DAYS);
    parts.day_of_year =
        static_cast<int>(days + GPS_EPOCH_DAYS - Days_From_Civil(parts.date.year, 1, 1) + 1);
    parts.hour = static_cast<int>(second_of_day / 3600);
    parts.minute = static_cast<int>(second_of_day / 60 % 60);
    parts.second = static_cast<double>(second_of_day % 60) + static_cast<double>(fraction);
    return parts;
}

std::mutex& Clock_Mutex() {
    static std::mutex mutex;
    return mutex;
}

mTime::Clock& Current_Clock() {
    static mTime::Clock clock;
    return clock;
}

long double System_Clock_Gps_Seconds() {
    const auto since_1970 = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    const long double utc = static_cast<long double>(since_1970.count()) * 1e-9L;
    return utc - static_cast<long double>(GPS_EPOCH_DAYS * SECONDS_PER_DAY) + GPS_MINUS_UTC;
}

}  // namespace

mTime::mTime(int year, int month, int day, int hour, int minute, double second)
    : rtime_(Rtime_Of(Days_From_Civil(year, month, day), hour, minute, second)) {}

mTime::mTime(int year, int day_of_year, int hour, int minute, double second)
    : rtime_(Rtime_Of(Days_From_Civil(year, 1, 1) + day_of_year - 1, hour, minute, second)) {}

mTime::mTime(InitTime init) : rtime_(init == INIT_NOW ? Now() : 0.0L) {}

int mTime::get_year(double resolution) const {
    return Break_Down(rtime_, resolution).date.year;
}

int mTime::get_month(double resolution) const {
    return Break_Down(rtime_, resolution).date.month;
}

int mTime::get_day(double resolution) const {
    return Break_Down(rtime_, resolution).date.day;
}

int mTime::get_hour(double resolution) const {
    return Break_Down(rtime_, resolution).hour;
}

int mTime::get_min(double resolution) const {
    return Break_Down(rtime_, resolution).minute;
}

double mTime::get_secs(double resolution) const {
    return Break_Down(rtime_, resolution).second;
}

int mTime::get_day_of_year(double resolution) const {
    return Break_Down(rtime_, resolution).day_of_year;
}

int mTime::get_GPSweek() const {
    return static_cast<int>(std::floor(rtime_ / SECONDS_PER_WEEK));
}

double mTime::get_GPSsecs() const {
    return static_cast<double>(rtime_ - static_cast<long double>(get_GPSweek()) * SECONDS_PER_WEEK);
}

mTime::Clock mTime::Set_Clock(Clock clock) {
    std::lock_guard<std::mutex> lock(Clock_Mutex());
    Clock previous = std::move(Current_Clock());
    Current_Clock() = std::move(clock);
    return previous;
}

long double mTime::Now() {
    Clock clock;
    {
        std::lock_guard<std::mutex> lock(Clock_Mutex());
        clock = Current_Clock();
    }
    // Called outside the lock: a replacement clock may itself read or replace the clock.
    return clock ? clock() : System_Clock_Gps_Seconds();
}

std::string rtime2str(long double rtime) {
    const Broken_Down p = Break_Down(rtime, 0.001);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%06.3f", p.date.year, p.date.month,
                  p.date.day, p.hour, p.minute, p.second);
    return text;
}
