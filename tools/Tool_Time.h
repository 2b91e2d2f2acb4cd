// Calendar texts of the tools: "YYYY-MM-DD", "YYYY-MM-DD hh:mm[:ss[.sss]]" or with a "T" between
// date and time, read as GPS time (the scale of the receiver's clock).
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "kernel/mTime.h"

namespace tools {

// GPS seconds of a calendar text, or nothing when the text is not one.
inline std::optional<double> Parse_Gps_Date(const std::string& text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0.0;
    char sep = 0;
    const int n = std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%lf", &year, &month, &day, &sep,
                              &hour, &minute, &second);
    if (n != 3 && n < 6) return std::nullopt;
    if (n > 3 && sep != 'T' && sep != ' ') return std::nullopt;
    if (year < 1980 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0.0 || second >= 61.0)
        return std::nullopt;
    return static_cast<double>(mTime(year, month, day, hour, minute, second).get_roguetime());
}

}  // namespace tools
