// GPS week and second of week: the time carried by every observation epoch.
#pragma once

#include <cmath>
#include <cstdint>

class Gps_Time {
  public:
    static constexpr double SECONDS_PER_WEEK = 604800.0;
    // Multiplying by the reciprocal keeps week conversions identical everywhere.
    static constexpr double WEEKS_PER_SECOND = 1.0 / 604800.0;

    double gps_second = 0.0;
    uint16_t gps_week = 0;

    Gps_Time() = default;
    // Stored as given; Norm() brings the second into [0, 604800).
    Gps_Time(unsigned short week, double second) : gps_second(second), gps_week(week) {}
    explicit Gps_Time(double t) {
        gps_second = Second_Of_Week(t);
        // The +0.5 makes the week exact when the product lands a hair below a whole number.
        gps_week = Low_16_Bits(std::floor((t - gps_second) * WEEKS_PER_SECOND + 0.5));
    }

    double secondsSinceGPS() const { return gps_week * SECONDS_PER_WEEK + gps_second; }

    void Norm() {
        const double k = std::floor(gps_second * WEEKS_PER_SECOND);
        gps_week = static_cast<uint16_t>(gps_week + Low_16_Bits(k));
        gps_second -= k * SECONDS_PER_WEEK;
    }

    Gps_Time& operator+=(double s) {
        gps_second += s;
        Norm();
        return *this;
    }
    Gps_Time& operator-=(double s) {
        gps_second -= s;
        Norm();
        return *this;
    }
    Gps_Time operator+(double s) const {
        Gps_Time t(*this);
        t += s;
        return t;
    }
    Gps_Time operator-(double s) const {
        Gps_Time t(*this);
        t -= s;
        return t;
    }
    double operator-(const Gps_Time& b) const {
        const int weeks = static_cast<int>(gps_week) - static_cast<int>(b.gps_week);
        return weeks * SECONDS_PER_WEEK + (gps_second - b.gps_second);
    }

    int operator<(const Gps_Time& b) const { return (*this - b) < 0.0; }
    int operator<=(const Gps_Time& b) const { return (*this - b) <= 0.0; }
    int operator>(const Gps_Time& b) const { return (*this - b) > 0.0; }
    int operator>=(const Gps_Time& b) const { return (*this - b) >= 0.0; }
    int operator==(const Gps_Time& b) const { return (*this - b) == 0.0; }
    int operator!=(const Gps_Time& b) const { return (*this - b) != 0.0; }

  private:
    // std::fmod(t, SECONDS_PER_WEEK), to the bit. Below 2^40 s the week count k is exact, and
    // so are k weeks in seconds and t less them (a multiple of t's last bit, not above t): one
    // product and at most one week's correction give the remainder that fmod's loop finds
    // at several times the cost.
    static double Second_Of_Week(double t) {
        if (!(t >= 0.0 && t < 0x1p40)) return std::fmod(t, SECONDS_PER_WEEK);
        const auto weeks = static_cast<int64_t>(t * WEEKS_PER_SECOND);
        const double second = t - static_cast<double>(weeks) * SECONDS_PER_WEEK;
        if (second < 0.0) return second + SECONDS_PER_WEEK;
        if (second >= SECONDS_PER_WEEK) return second - SECONDS_PER_WEEK;
        return second;
    }
    // The week counter keeps the low 16 bits of a whole number of weeks. A value that is not a
    // number leaves the week alone instead of being converted, which would be undefined.
    static uint16_t Low_16_Bits(double weeks) {
        if (!std::isfinite(weeks)) return 0;
        if (std::fabs(weeks) >= 0x1p53) weeks = std::fmod(weeks, 65536.0);
        return static_cast<uint16_t>(static_cast<long long>(weeks));
    }
};
