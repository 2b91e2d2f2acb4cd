// The satellite list of an epoch ("SI", "NN") and the per-satellite records that are no
// signal measurement: elevation, azimuth and C/A tracking time.
#include <algorithm>

#include "JAVAD_Base/Observable_Fields.h"
#include "kernel/CST.h"

using namespace greis;

namespace {

constexpr uint8_t SLOT_BYTE0 = 7;
constexpr int8_t NO_ELEVATION = 127;
constexpr uint16_t TRACKING_NO_VALUE = 0xFFFF;
// Orbital slots that map to a satellite number the loss-of-lock table can hold, above GPS.
constexpr uint8_t FIRST_GLONASS_SLOT = 1;
constexpr uint8_t LAST_GLONASS_SLOT = LOCK_PENDING_NUMBERS - 1 - GLONASS_NUMBER_OFFSET;

bool Is_Glonass_Index(uint8_t index) {
    return index >= FIRST_GLONASS_INDEX && index <= LAST_GLONASS_INDEX;
}

}  // namespace

void JAVAD_Base::No_Value(uint32_t entry, int slot, ObsDataTypes type) {
    Store_Double(open_epoch, slot, type, 0.0);
    quality[entry][Signal_Of(type)] = QUALITY_NO_VALUE;
}

void JAVAD_Base::Assign_Slot(uint32_t entry, uint32_t slot, uint8_t number) {
    entry_slot[entry] = static_cast<int32_t>(slot);
    slot_sat[slot] = number;
    if (!open_epoch) return;
    const int s = static_cast<int>(slot);
    open_epoch->StoreUint8Obs(OBS_SAT_NUMBER, number, s);
    open_epoch->StoreUint8Obs(OBS_CHANNEL, static_cast<uint8_t>(entry), s);
    open_epoch->StoreUint8Obs(OBS_BYTE0, SLOT_BYTE0, s);
    open_epoch->StoreUint8Obs(OBS_BYTE3, 0, s);
}

void JAVAD_Base::Assign_GPS_Slots() {
    gps_count = 0;
    for (uint32_t e = 0; e < static_cast<uint32_t>(MAX_SATS); ++e) {
        if (e < sat_count && sat_index[e] < FIRST_GLONASS_INDEX)
            Assign_Slot(e, gps_count++, sat_index[e]);
        else
            entry_slot[e] = -1;
    }
}

bool JAVAD_Base::SatellitesIndex() {
    const uint32_t entries = std::min(data_sets, body_length);
    glonass_count = 0;
    if (entries > static_cast<uint32_t>(MAX_SATS)) {
        // Only MAX_SATS entries fit; a partial list would pair the next records' elements
        // with the wrong satellites, so the epoch gets none.
        sat_count = 0;
        gps_count = 0;
        for (int32_t& slot : entry_slot) slot = -1;
        // The signal epochs take every satellite; an exact epoch nobody takes loses nothing.
        if (signals_only_epoch) return true;
        Error().Set(SOURCE, __LINE__);
        Error().Print_Out(3, 48, "%u satellites in \"%s\", at most %d can be decoded", entries,
                          Record_Name("SI"), MAX_SATS);
        return false;
    }
    sat_count = entries;
    std::copy(body, body + entries, sat_index);
    // GLONASS entries get their slots from the numbers record.
    Assign_GPS_Slots();
    return true;
}

bool JAVAD_Base::GlonassSatellitesNumbers() {
    glonass_count = 0;
    uint32_t entry = 0;
    uint32_t unnamed = 0;
    const uint32_t count = std::min(data_sets, body_length);
    for (uint32_t n = 0; n < count; ++n) {
        const uint8_t orbital_slot = body[n];
        // 255 is "no number"; anything outside the orbital slots counts the same.
        if (orbital_slot < FIRST_GLONASS_SLOT || orbital_slot > LAST_GLONASS_SLOT) {
            // In a recording the number stands for its satellite all the same: only that one
            // stays without a slot, the numbers after it keep their satellites.
            if (!recording_mode) continue;
            while (entry < sat_count && !Is_Glonass_Index(sat_index[entry])) ++entry;
            if (entry < sat_count) ++unnamed;
            ++entry;
            continue;
        }
        while (entry < sat_count && !Is_Glonass_Index(sat_index[entry])) ++entry;
        if (entry >= sat_count) continue;
        Assign_Slot(entry, gps_count + glonass_count,
                    static_cast<uint8_t>(orbital_slot + GLONASS_NUMBER_OFFSET));
        ++glonass_count;
        ++entry;
    }
    if (gps_count + glonass_count == sat_count) return true;
    // A recording's index also lists the satellites of other systems; they have no slot.
    if (recording_mode && gps_count + glonass_count + unnamed + Other_System_Entries() == sat_count)
        return true;

    Error().Set(SOURCE, __LINE__);
    Error().Print_Out(3, 39, CST(2009), Record_Name("NN"));
    Assign_GPS_Slots();
    glonass_count = 0;
    return false;
}

bool JAVAD_Base::Elevation() {
    if (signals_only_epoch) return true;
    For_Each_Slot(1, [&](uint32_t, int slot, const unsigned char* element) {
        const auto degrees = static_cast<int8_t>(element[0]);
        Store_Double(open_epoch, slot, OBS_ELEVATION, degrees == NO_ELEVATION ? 0.0 : degrees);
    });
    return true;
}

bool JAVAD_Base::Azimuth() {
    if (signals_only_epoch) return true;
    For_Each_Slot(1, [&](uint32_t, int slot, const unsigned char* element) {
        const uint8_t half_degrees = element[0];
        Store_Double(open_epoch, slot, OBS_AZIMUTH,
                     half_degrees == NO_VALUE_U8 ? 0.0 : 2.0 * half_degrees);
    });
    return true;
}

bool JAVAD_Base::CA_Code_Tracking_Time() {
    For_Each_Slot(2, [&](uint32_t entry, int slot, const unsigned char* element) {
        const uint16_t time = Field_U16(element);
        uint16_t& last = last_tracking_time[sat_index[entry]];
        // The tracking time restarts with the lock; 0xFFFF carries no time at all.
        if ((time < last || time == 0) && time != TRACKING_NO_VALUE) {
            const uint8_t number = slot_sat[slot];
            for (int k = 0; k < SIGNALS; ++k) {
                quality[entry][k] |= QUALITY_LOSS_OF_LOCK;
                if (number < LOCK_PENDING_NUMBERS) lock_pending[number][k] = 1;
            }
        }
        last = time;
    });
    return true;
}
