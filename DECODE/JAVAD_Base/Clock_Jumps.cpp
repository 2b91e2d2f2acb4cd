// Detection of receiver clock jumps of whole milliseconds from the C/A pseudoranges of two
// consecutive epochs.
#include <algorithm>
#include <cmath>
#include <limits>

#include "JAVAD_Base/JAVAD_Base.h"
#include "kernel/mTime.h"

namespace {

// The source line stamped on the report of a partial jump; logs refer to it.
constexpr int LINE_PARTIAL_JUMP = 41;

}  // namespace

void JAVAD_Base::CheckForMsJumps() {
    const uint32_t entries = std::min(data_sets, static_cast<uint32_t>(MAX_SATS));
    int32_t differences[MAX_SATS];
    uint32_t count = 0;
    for (uint32_t e = 0; e < entries; ++e) {
        const double current = ca_code[e];
        const double previous = last_ca_code[sat_index[e]];
        // 0 or not a number: the satellite has no pseudorange in one of the epochs.
        if (current == 0.0 || previous == 0.0 || std::isnan(current) || std::isnan(previous))
            continue;
        const double milliseconds = std::floor((current - previous) * 1000.0 + 0.5);
        // Only a difference that fits the jump counter can be a clock jump.
        if (!(std::fabs(milliseconds) <= std::numeric_limits<int32_t>::max())) continue;
        differences[count++] = static_cast<int32_t>(milliseconds);
    }

    // A value held by more than half of the differences; there is at most one. The one
    // candidate that can be it survives a pass of pairing off unequal values, and one count
    // tells whether it is.
    int32_t candidate = 0;
    uint32_t lead = 0;
    for (uint32_t d = 0; d < count; ++d) {
        if (lead == 0) candidate = differences[d];
        if (differences[d] == candidate)
            ++lead;
        else
            --lead;
    }
    const auto same =
        static_cast<uint32_t>(std::count(differences, differences + count, candidate));
    const bool majority = count > 0 && 2 * same > count;
    ms_jump = majority ? candidate : 0;
    const uint32_t agreeing = majority ? same : 0;
    // A jump that every satellite shows is the receiver's clock alone; a partial one is
    // worth a look.
    if (ms_jump != 0 && agreeing < data_sets) {
        Error().Set(SOURCE, LINE_PARTIAL_JUMP);
        Error().Print_Out(2, 62, "%d ms jump on %u of %u sats detected at %s.", ms_jump, agreeing,
                          data_sets, rtime2str(receiver_time).c_str());
    }

    // Only this record's satellites remain; the others are cleared by the list of the last
    // record rather than the whole table, once per epoch.
    for (uint32_t i = 0; i < last_ca_count; ++i) last_ca_code[last_ca_index[i]] = 0.0;
    for (uint32_t e = 0; e < entries; ++e) {
        last_ca_code[sat_index[e]] = ca_code[e];
        last_ca_index[e] = sat_index[e];
    }
    last_ca_count = entries;
}
