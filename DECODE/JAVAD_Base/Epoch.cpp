// Construction of the GREIS decoder and the life of an observation epoch: opened by a time
// record, filled by the observation records, closed by an end record or the next time record.
// A complete epoch is post-processed and delivered; an incomplete one is reported and given
// back.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "JAVAD_Base/JAVAD_Base.h"
#include "JAVAD_Base/Observable_Fields.h"
#include "kernel/CST.h"
#include "kernel/mTime.h"

using namespace greis;

namespace {

// The source line stamped on the report of an incomplete epoch; logs refer to it.
constexpr int LINE_EPOCH_INCOMPLETE = 189;

// Epochs closer than this to the last delivered one are repeats and are not reported.
constexpr double SAME_EPOCH = 0.01;
constexpr unsigned MAX_GPS_SATS = 15;
constexpr int LAST_GPS_NUMBER = 37;

bool Is_GPS(const EPO_DATA& epoch, int position) {
    const int number = epoch.ReadUint8Obs(OBS_SAT_NUMBER, position);
    return number >= 0 && number <= LAST_GPS_NUMBER;
}

// L1 signal-to-noise of a position; whole numbers (one-byte fields), -1 when none.
int L1_Snr(const EPO_DATA& epoch, int position) {
    return static_cast<int>(epoch.ReadFloatObs(OBS_SNR_L1, position));
}

}  // namespace

JAVAD_Base::JAVAD_Base(const char* name, Decoder_Number number)
    : Object(name),
      Client_Server(name),
      Type_Code_Phase(name),
      String_Byte_Server(name, COMMAND_QUEUE_SIZE),
      GPS_GLONASS_Decoder(name, number, 256) {
    // The other members start from their initialisers and Init_Data; this one starts as after
    // an epoch that was not delivered: every GPS satellite counts as seen.
    std::memset(gps_in_last_epoch, 1, sizeof gps_in_last_epoch);
    command_tabelle_init();
    Init_Data();
}

JAVAD_Base::~JAVAD_Base() {
    Stop();
    Init_Data();
}

bool JAVAD_Base::IsInheritedFrom(const char* name) const {
    return Same_Class_Name(name, Name) || GPS_GLONASS_Decoder::IsInheritedFrom(name);
}

void JAVAD_Base::Init_Data() {
    std::memset(last_tracking_time, 0, sizeof last_tracking_time);
    std::memset(sat_index, 0, sizeof sat_index);
    std::memset(quality, 0, sizeof quality);
    std::memset(lock_pending, 0, sizeof lock_pending);
    std::memset(slot_sat, 0, sizeof slot_sat);
    for (double& c : ca_code) c = 0.0;
    for (double& c : last_ca_code) c = 0.0;
    last_ca_count = 0;
    for (double& t : last_seen) t = 0.0;
    std::memset(phase_wraps, 0, sizeof phase_wraps);
    for (int32_t& slot : entry_slot) slot = -1;
    for (auto& signals : phase_raw)
        for (uint32_t& raw : signals) raw = PHASE_NO_REFERENCE;
    receiver_time = 0.0;
    time_of_day = 0.0;
    sample_interval = 0.0;
    frame_state = 0;
    window_fill = 0;
    body_length = 0;
    act_data_struct = nullptr;
    prev_day_start = 0;
    day_start = 0;
    epoch_flags = 0;
    gps_count = 0;
    glonass_count = 0;
    sat_count = 0;
    if (open_epoch) Free_Obs(open_epoch);
    open_epoch = nullptr;
    epoch_awaits_date = false;
    signals_only_epoch = false;
    carried_flags = 0;
    signal_epochs.Reset();
}

void JAVAD_Base::Open_Epoch() {
    open_epoch = Malloc_Obs(MAX_SATS);
    // Nobody takes the exact epochs (a host that takes the epochs of every signal in their
    // place): their values would only be decoded to be given back.
    signals_only_epoch = recording_mode && !static_cast<const Obs_Server&>(*this).Client();
    if (open_epoch) {
        for (int slot = 0; slot < MAX_SATS; ++slot) open_epoch->StoreUint8Obs(OBS_BYTE35, 0, slot);
        // The epoch starts with the satellite list of the last index record; this epoch's
        // index records overwrite it.
        For_Each_Assigned(sat_count < MAX_SATS ? sat_count : MAX_SATS, [&](uint32_t e, int slot) {
            Assign_Slot(e, static_cast<uint32_t>(slot), slot_sat[slot]);
        });
        const double second = std::fmod(receiver_time, Gps_Time::SECONDS_PER_WEEK);
        const auto week = static_cast<unsigned short>(
            static_cast<long long>(receiver_time / Gps_Time::SECONDS_PER_WEEK));
        open_epoch->StoreGPSTime(Gps_Time(week, second));
        open_epoch->StoreUint8Epo(EPO_SAT_COUNT, 0);
        open_epoch->StoreUint8Epo(EPO_BYTE6, 0);
        open_epoch->StoreUint8Epo(EPO_BYTE8, 0);
        ms_jump = 0;
    }
    std::memset(quality, 0, sizeof quality);
}

void JAVAD_Base::Missing_List(uint32_t missing, char* out, size_t size) {
    if (!out || size == 0) return;
    out[0] = '\0';
    size_t used = 0;
    // Appended by hand: a formatted print per name costs more than the whole list. What does
    // not fit is cut off, the list ending in the last byte.
    const auto append = [&](const char* text) {
        for (; *text; ++text) {
            if (used + 1 >= size) return false;
            out[used++] = *text;
        }
        return true;
    };
    for (int row = 0; row < command_tabelle_size && missing != 0; ++row) {
        const command_entry& entry = command_tabelle[row];
        if (!(entry.flag & missing)) continue;
        missing &= ~entry.flag;
        if (!(used == 0 || append(", ")) || !append(entry.short_name)) break;
    }
    out[used] = '\0';
}

void JAVAD_Base::CheckForSend() {
    if (!open_epoch) return;
    EPO_DATA& epoch = *open_epoch;
    // Today's receivers may record no tracking time: the recording mode delivers such epochs
    // without loss-of-lock marks.
    const uint32_t required = recording_mode ? required_flags & ~FLAG_CA_TRACKING : required_flags;
    carried_flags |= epoch_flags;
    // An epoch nobody takes is judged by what the signal epochs get from the same records.
    const uint32_t missing = required & ~epoch_flags & (signals_only_epoch ? carried_flags : ~0u);

    if (missing == 0) {
        // A signals-only epoch keeps the phase counting and the losses of lock as a delivered
        // one does; it has no signal-to-noise values to limit its GPS satellites by.
        const bool values = !signals_only_epoch;
        For_Each_Assigned(sat_count < MAX_SATS ? sat_count : MAX_SATS, [&](uint32_t e, int slot) {
            const uint8_t index = sat_index[e];
            const uint8_t number = slot_sat[slot];
            // Numbers beyond the pending table get their marks in this epoch only.
            uint8_t* pending = number < LOCK_PENDING_NUMBERS ? lock_pending[number] : nullptr;
            uint8_t* marks = quality[e];
            if (New_Arc(index)) {
                for (int k = 0; k < SIGNALS; ++k) {
                    // A phase already stored in this epoch is the first of the new arc: the
                    // counting goes on from it. Without one the next value starts afresh.
                    if (!epoch.Holds(min_phase + k, slot)) Restart_Phase(index, k);
                    marks[k] |= QUALITY_LOSS_OF_LOCK;
                    if (pending) pending[k] = 1;
                }
            }
            last_seen[index] = receiver_time;
            for (int k = 0; k < SIGNALS; ++k) {
                // A loss of lock on a signal without a value waits for an epoch with one.
                if (pending && pending[k] && marks[k] != QUALITY_NO_VALUE) {
                    marks[k] |= QUALITY_LOSS_OF_LOCK;
                    pending[k] = 0;
                }
                if (values) epoch.StoreUint8Obs(OBS_QUALITY_CA + k, marks[k], slot);
            }
            if (!values) return;
            const int l2_snr = static_cast<int>(epoch.ReadFloatObs(OBS_SNR_L2, slot));
            if (l2_snr >= 15 && l2_snr < 30) epoch.StoreFloatObs(OBS_SNR_L2, 31.0f, slot);
        });
        if (values) {
            epoch.StoreUint8Epo(EPO_SAT_COUNT, static_cast<uint8_t>(gps_count + glonass_count));
            epoch.StoreUint8Epo(EPO_BYTE6, 0);
            epoch.StoreUint8Epo(EPO_BYTE8, 0);

            Limit_GPS_Satellites(epoch);

            std::memset(gps_in_last_epoch, 0, sizeof gps_in_last_epoch);
            const int count = epoch.ReadUint8Epo(EPO_SAT_COUNT);
            for (int position = 0; position < count; ++position)
                if (Is_GPS(epoch, position))
                    gps_in_last_epoch[epoch.ReadUint8Obs(OBS_SAT_NUMBER, position)] = 1;
        } else {
            // As after an epoch that was not delivered: the next one limits its GPS
            // satellites without regard to this one's.
            std::memset(gps_in_last_epoch, 1, sizeof gps_in_last_epoch);
        }
        last_sent_time = epoch.ReadDoubleEpo(EPO_TIME);
        // A client that came while a signals-only epoch was open gets the next epoch: this
        // one has no values.
        if (!values || (recording_mode && !static_cast<const Obs_Server&>(*this).Client())) {
            // Nobody takes the exact epochs (a host that takes the epochs of every signal in
            // their place): their values are not judged; the time goes on as with a delivery.
            Pass_Epoch_Time(epoch);
            Free_Obs(open_epoch);
        } else {
            Send_Obs(open_epoch);
        }
    } else {
        if (std::fabs(last_sent_time - epoch.ReadDoubleEpo(EPO_TIME)) > SAME_EPOCH) {
            std::memset(gps_in_last_epoch, 1, sizeof gps_in_last_epoch);
            Report_Missing(LINE_EPOCH_INCOMPLETE, missing);
        }
        Free_Obs(open_epoch);
    }
    epoch_flags &= ~reset_epoch;
    open_epoch = nullptr;
    epoch_awaits_date = false;
    signals_only_epoch = false;
}

void JAVAD_Base::Limit_GPS_Satellites(EPO_DATA& epoch) {
    // The consumer takes at most 15 GPS satellites. The weakest go first, then those new in
    // this epoch, then the weakest of the rest, one signal-to-noise level at a time. The
    // count is this epoch's: gps_count keeps describing the last index record, from which
    // the next epoch starts.
    unsigned gps = gps_count;
    const unsigned glonass = glonass_count;
    // One pass; removal shifts the following satellites down, so the position that lost its
    // satellite is examined again. Returns the lowest L1 value kept (-1: none), and whether
    // anything was removed.
    auto pass = [&](auto&& remove, bool& removed) {
        int lowest_kept = -1;
        removed = false;
        int position = 0;
        while (gps > MAX_GPS_SATS && position < static_cast<int>(gps + glonass)) {
            if (!Is_GPS(epoch, position)) {
                ++position;
                continue;
            }
            if (remove(position)) {
                epoch.RemoveEpoIndex(position);
                --gps;
                removed = true;
                continue;
            }
            const int snr = L1_Snr(epoch, position);
            if (lowest_kept < 0 || snr < lowest_kept) lowest_kept = snr;
            ++position;
        }
        return lowest_kept;
    };
    bool removed = false;
    pass([&](int position) { return !(epoch.ReadFloatObs(OBS_SNR_L1, position) >= 30.0f); },
         removed);
    int lowest = pass(
        [&](int position) {
            const int number = epoch.ReadUint8Obs(OBS_SAT_NUMBER, position);
            return number < 0 || number > LAST_GPS_NUMBER || !gps_in_last_epoch[number];
        },
        removed);
    while (gps > MAX_GPS_SATS) {
        const int level = lowest;
        lowest = pass([&](int position) { return L1_Snr(epoch, position) == level; }, removed);
        // Only when the epoch holds fewer GPS satellites than the index record said.
        if (!removed) break;
    }
}

bool JAVAD_Base::EpochEnd() {
    CheckForSend();
    return true;
}

bool JAVAD_Base::Ignore() {
    return true;
}

void JAVAD_Base::Report_Missing(int line, uint32_t missing) {
    char list[512];
    Missing_List(missing, list, sizeof list);
    Report_At_Receiver_Time(line, 47, 2008, list);
}

void JAVAD_Base::Report_At_Receiver_Time(int line, int code, int message, const char* list) {
    const mTime when(receiver_time);
    const int day = when.get_day(0.001), month = when.get_month(0.001);
    const int year = when.get_year(0.001), hour = when.get_hour(0.001);
    const int minute = when.get_min(0.001);
    const double seconds = when.get_secs(0.001);
    Error().Set(SOURCE, line);
    if (list)
        Error().Print_Out(3, code, CST(message), day, month, year, hour, minute, seconds, list);
    else
        Error().Print_Out(3, code, CST(message), day, month, year, hour, minute, seconds);
}
