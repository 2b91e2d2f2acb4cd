// Calendar and GPS time conversions. The GPS time scale has no leap seconds: a calendar
// date given here is a date of GPS time. rtime = week * 604800 + second of week.
#pragma once

#include <functional>
#include <string>

enum InitTime { INIT_NONE = 0, INIT_NOW = 1 };

class mTime {
  public:
    mTime() = default;
    explicit mTime(long double rtime) : rtime_(rtime) {}
    explicit mTime(double rtime) : rtime_(rtime) {}
    // Year, month (1..12), day (1..31), hour, minute, second.
    mTime(int year, int month, int day, int hour, int minute, double second);
    // Year, day of the year (1 = 1 January; larger days roll into the next years), hour,
    // minute, second.
    mTime(int year, int day_of_year, int hour, int minute, double second);
    // INIT_NOW: the computer's clock (UTC) plus the current GPS-UTC offset of 18 s, that is
    // GPS time; see Now(). INIT_NONE: rtime 0.
    explicit mTime(InitTime init);

    // Calendar parts after rounding the time to the given resolution in seconds.
    int get_year(double resolution = 0.001) const;
    int get_month(double resolution = 0.001) const;
    int get_day(double resolution = 0.001) const;
    int get_hour(double resolution = 0.001) const;
    int get_min(double resolution = 0.001) const;
    double get_secs(double resolution = 0.001) const;
    int get_day_of_year(double resolution = 0.001) const;
    int get_GPSweek() const;
    double get_GPSsecs() const;
    long double get_roguetime() const { return rtime_; }

    // The computer's clock as GPS seconds. Tests and tools replace it; an empty function
    // restores the system clock. Returns the clock it replaces.
    using Clock = std::function<long double()>;
    static Clock Set_Clock(Clock clock);
    static long double Now();

  private:
    long double rtime_ = 0.0L;
};

// "YYYY-MM-DD hh:mm:ss.sss" of an rtime.
std::string rtime2str(long double rtime);
