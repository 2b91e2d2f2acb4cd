#include "kernel/CST.h"

#include <algorithm>
#include <iterator>

namespace {

struct Message_Text {
    int number;
    const char* text;
};

// The conversions of each text are the contract with the callers: the arguments named in
// the comment, in that order and of those types.
const Message_Text message_texts[] = {
    {160, "GLONASS ephemeris"},
    {161, "GLONASS almanac"},
    {164, "Slot number %d of the %s is out of range"},                   // slot, text
    {166, "Frequency channel %d of slot %d of the %s is out of range"},  // channel, slot, text
    {216, "%s: changing the receiver port speed"},                       // object name
    {228, "%s: receiver started at %u bit/s"},                           // object name, speed
    {239, "%s received before the receiver time is known"},              // text
    {264, "%s: GPS-UTC offset not known yet, converted with 0 s"},       // text
    {267, "GLONASS reference time more than half a day behind: one day added"},
    {268, "GLONASS reference time more than half a day ahead: one day taken away"},
    {273, "GPS-UTC offset changes from %d s to %d s"},                            // old, new
    {367, "Requested speed %u bit/s of %s is above the highest speed %u bit/s"},  // S, name, max
    {415, "Speed %lu bit/s is not supported by %s (current speed %lu bit/s)"},    // S, name, S0
    {470, "Almanac satellite number %d is invalid (%d)"},                         // number, number
    {471, "Almanac week %d is invalid (%d)"},                                     // week, week
    {1309, "Impossible code of satellite %d (index %d) cleared"},                 // number, index
    {1310, "Impossible phase of satellite %d (index %d) cleared"},                // number, index
    {1311, "Impossible Doppler of satellite %d (index %d) cleared"},              // number, index
    {1314, "Decoder used as rover"},
    {1315, "Decoder used as reference station"},
    {2000, "Port writer set to table speed %u: %u bit/s"},      // index, speed
    {2001, "Port writer set to the requested speed %u bit/s"},  // speed
    {2002, "%s: no complete receiver identity at %u bit/s"},    // object name, speed
    {2003,
     "Size of \"%s\" does not fit: %u sets of %u bytes and %u bytes are %u bytes, received %u"},
    // long name, n, E, F, n*E + F, L (all unsigned)
    {2004, "Size of \"%s\" does not fit: %u bytes expected, received %u"},  // long name, F, L
    {2005, "%s: invalid length digit %u (0x%X, '%c')"},                     // object name, value x3
    {2006, "Checksum error: computed %u, received %u in \"%s\""},  // computed, received, long name
    {2007, "Could not decode \"%s\""},                             // long name
    {2008, "Epoch %02d.%02d.%04d %02d:%02d:%06.3f incomplete, missing: %s"},
    // day, month, year, hour, minute (int), seconds (double), list of short names
    {2009, "Satellite numbers of \"%s\" do not cover the satellite index"},  // long name
    {2010, "\"%s\" received without a valid receiver time"},                 // long name
    {2011, "No position solution at %02d.%02d.%04d %02d:%02d:%06.3f"},       // as 2008, no list
    {2012, "Time of day %.3f s in \"%s\" is beyond one day"},  // time (double), long name
    {2013, "%s of slot %d is unhealthy (health bit 1)"},       // text, slot
    {2014, "%s of slot %d is unhealthy (health bit 2)"},       // text, slot
    {2015, "%s of slot %d is flagged unusable"},               // text, slot
    {2017, "Time of day fell back from %.3f s to %.3f s in \"%s\": next day assumed"},
    // previous, new (double), long name
    {2018, "Year %d in \"%s\" is invalid"},   // year, long name
    {2019, "Month %d in \"%s\" is invalid"},  // month, long name
    {2020, "Day %d in \"%s\" is invalid"},    // day, long name
    {2021, "Week %lu in \"%s\" is invalid"},  // week (unsigned long), long name
    {2022, "Receiver refused command %lX %s"},
    // number (unsigned long), echoed word; pass "" when the reply carried no word
    {2023, "%s: %s = %s"},                              // short name, parameter, value
    {2024, "%s without identifier: \"%s\" in \"%s\""},  // short name, from '%', trimmed
    {2027, "%s: receiver started"},                     // object name
    {2028, "%s: receiver does not answer"},             // object name
    {2188, "%u data sets in the record, %u in the satellite index, \"%s\""},  // n, count, long name
};

constexpr const char* unknown_text = "Unknown message";

}  // namespace

const char* CST(int number) {
    const auto it = std::lower_bound(std::begin(message_texts), std::end(message_texts), number,
                                     [](const Message_Text& m, int n) { return m.number < n; });
    if (it != std::end(message_texts) && it->number == number) return it->text;
    return unknown_text;
}

int CST_Number(const char* text) {
    if (!text) return -1;
    for (const auto& m : message_texts)
        if (m.text == text) return m.number;
    return -1;
}
