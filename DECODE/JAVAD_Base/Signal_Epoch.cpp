// The life of a recording-mode epoch of every signal: opened by a receiver time, dated by the
// date or GPS time record (which may follow it), closed by the end records, the next epoch's
// time or the end of the input, then built and sent.
#include "JAVAD_Base/Signal_Epoch.h"

#include <bit>
#include <cmath>

namespace greis {

namespace {

constexpr double SPEED_OF_LIGHT = 299792458.0;  // m/s
constexpr double SECONDS_PER_DAY = 86400.0;
// A time of day this much below the last one is the next day's.
constexpr double DAY_ROLL_OVER = SECONDS_PER_DAY / 2.0;
// Times that agree to this are one epoch's (the records carry whole milliseconds).
constexpr double SAME_TIME = 0.0005;  // s
// Source lines stamped on the reports; logs refer to them.
constexpr int LINE_UNDATED = 98;
constexpr int LINE_NO_FREE_EPOCH = 107;

using signals::Signal_Observation;

}  // namespace

void Signal_Epoch_Assembler::Receiver_Time(uint32_t ms_of_day) {
    const double second = ms_of_day * 0.001;
    // A GPS time that opened this very epoch: the receiver time belongs to it.
    if (open_ && from_gps_time_ && std::fabs(second - second_of_day_) < SAME_TIME) return;
    Close();
    if (day_start_ != 0.0 && second + DAY_ROLL_OVER < second_of_day_) day_start_ += SECONDS_PER_DAY;
    Open(second);
    if (day_start_ != 0.0) {
        time_ = Gps_Time(day_start_ + second);
        dated_ = true;
    }
}

void Signal_Epoch_Assembler::Receiver_Date(double day_start) {
    day_start_ = day_start;
    // The date of the open epoch: receivers send it after the receiver time.
    if (open_ && !from_gps_time_) {
        time_ = Gps_Time(day_start_ + second_of_day_);
        dated_ = true;
    }
}

void Signal_Epoch_Assembler::Gps_Time_Record(const Gps_Time& time) {
    const double second_of_day = std::fmod(time.gps_second, SECONDS_PER_DAY);
    const bool same_epoch = open_ && !from_gps_time_ &&
                            (!dated_ || std::fabs(time - time_) < SAME_TIME) &&
                            std::fabs(second_of_day - second_of_day_) < SAME_TIME;
    if (!same_epoch) {
        Close();
        Open(second_of_day);
    }
    from_gps_time_ = true;
    time_ = time;
    dated_ = true;
    // A later receiver time without a date record takes its day from here.
    day_start_ = time.secondsSinceGPS() - second_of_day;
}

void Signal_Epoch_Assembler::Open(double second_of_day) {
    open_ = true;
    dated_ = false;
    from_gps_time_ = false;
    second_of_day_ = second_of_day;
    Clear_Values();
}

void Signal_Epoch_Assembler::Clear_Values() {
    if (values_cleared_) return;
    for (uint32_t e = 0; e < entry_count_; ++e) Clear_Epoch_Values(entries_[e]);
    values_cleared_ = true;
}

void Signal_Epoch_Assembler::Clear_Epoch_Values(Entry& entry) {
    entry.has_direction = false;
    entry.lock = signals::Lock::Unknown;
    Clear_Slots(entry);
}

void Signal_Epoch_Assembler::Clear_Entry_Values(Entry& entry) {
    Clear_Epoch_Values(entry);
    entry.elevation = entry.azimuth = 0.0f;
}

void Signal_Epoch_Assembler::Clear_Slots(Entry& entry) {
    for (uint32_t held = entry.slots_held; held; held &= held - 1)
        entry.slots[static_cast<size_t>(std::countr_zero(held))] = {};
    entry.slots_held = 0;
}

bool Signal_Epoch_Assembler::Has_Values() const {
    for (uint32_t e = 0; e < entry_count_; ++e)
        if (entries_[e].slots_held) return true;
    return false;
}

void Signal_Epoch_Assembler::Reset() {
    open_ = dated_ = from_gps_time_ = false;
    day_start_ = 0.0;
    second_of_day_ = 0.0;
    entry_count_ = 0;
    glonass_count_ = 0;
    values_cleared_ = false;
    index_reusable_ = false;
    last_tracking_.fill(0xFFFF);
}

void Signal_Epoch_Assembler::Close() {
    if (!open_) return;
    open_ = false;
    // An epoch that never received an observation (a time record alone) is no epoch.
    if (!Has_Values()) return;
    if (!dated_) {
        errors_.Set("DECODE\\JAVAD_Base", LINE_UNDATED);
        errors_.Print_Out(3, 47, "Epoch at %.3f s of the day has no date, given up",
                          second_of_day_);
        return;
    }
    // Nobody takes the epochs: they are not built.
    if (!server_.Client()) return;
    signals::Observation_Epoch* epoch = server_.Malloc_Signal_Obs();
    if (!epoch) {
        errors_.Set("DECODE\\JAVAD_Base", LINE_NO_FREE_EPOCH);
        errors_.Print_Out(3, 47, "No free signal epoch for %.3f s of the day, given up",
                          second_of_day_);
        return;
    }
    if (!Build(*epoch)) {
        server_.Free_Signal_Obs(epoch);
        return;
    }
    ++epochs_sent_;
    server_.Send_Signal_Obs(epoch);
}

void Signal_Epoch_Assembler::Resolve_Relative(const Entry& entry, int slot,
                                              Signal_Observation& out) {
    const Pending& p = entry.slots[static_cast<size_t>(slot)];
    const Pending& ca = entry.slots[0];
    const double carrier = entry.carriers[static_cast<size_t>(slot)];
    // The relative values count from the C/A slot's raw code and its Doppler.
    const bool ca_code =
        (ca.value.present & Signal_Observation::CODE) && !(ca.relative & Signal_Observation::CODE);
    const bool ca_doppler = (ca.value.present & Signal_Observation::DOPPLER) &&
                            !(ca.relative & Signal_Observation::DOPPLER);
    auto drop = [&](uint8_t bit) { out.present &= static_cast<uint8_t>(~bit); };
    if (p.relative & Signal_Observation::CODE) {
        if (ca_code)
            out.code = ca.value.code + p.value.code * SPEED_OF_LIGHT;
        else
            drop(Signal_Observation::CODE);
    }
    if (p.relative & Signal_Observation::PHASE) {
        const double f = ca_code ? carrier : 0.0;
        if (f > 0.0)
            out.phase = (p.value.phase + ca.value.code / SPEED_OF_LIGHT) * f;
        else
            drop(Signal_Observation::PHASE);
    }
    if (p.relative & Signal_Observation::DOPPLER) {
        // The receiver's Doppler of this signal scaled to the C/A carrier, less the C/A one.
        const double f = ca_doppler ? carrier : 0.0;
        const double ca_f = f > 0.0 ? entry.carriers[0] : 0.0;
        if (f > 0.0 && ca_f > 0.0)
            out.doppler = (ca.value.doppler - p.value.doppler) * f / ca_f;
        else
            drop(Signal_Observation::DOPPLER);
    }
}

bool Signal_Epoch_Assembler::Build(signals::Observation_Epoch& epoch) {
    epoch.time = time_;
    epoch.smoothing_applied = smoothing_applied_;
    // Read once: the byte stores into the epoch could be stores into the assembler.
    constexpr uint8_t SMOOTHED_CODE = Signal_Observation::CODE | Signal_Observation::SMOOTHING;
    const uint8_t smoothing_mask = smoothing_applied_ ? SMOOTHED_CODE : 0;
    const uint32_t entry_count = entry_count_;
    std::vector<Signal_Observation>& signals = epoch.signals;
    auto signal_total = static_cast<uint32_t>(signals.size());
    for (uint32_t e = 0; e < entry_count; ++e) {
        Entry& entry = entries_[e];
        // Satellites of no known system, and GLONASS satellites whose slot is unknown, have no
        // name for any output.
        const bool named =
            entry.known && !(entry.id.system == signals::System::GLONASS && entry.id.number == 0);
        if (named && entry.slots_held) {
            const uint32_t first_signal = signal_total;
            const signals::Lock lock = entry.lock;
            for (uint32_t held = entry.slots_held; held; held &= held - 1) {
                const int slot = std::countr_zero(held);
                Pending& p = entry.slots[static_cast<size_t>(slot)];
                Signal_Observation& out = signals.emplace_back(p.value);
                out.signal = entry.rows[static_cast<size_t>(slot)];
                out.lock = lock;
                if (p.relative) Resolve_Relative(entry, slot, out);
                const uint8_t present = out.present;
                if ((present & smoothing_mask) == SMOOTHED_CODE) out.code += out.smoothing;
                // A smoothing correction alone is no observation.
                if (present & ~Signal_Observation::SMOOTHING)
                    ++signal_total;
                else
                    signals.pop_back();
                // Taken into the epoch, the slot is cleared at once; the C/A slot's values
                // count for the other slots until the last one is built.
                if (slot != 0) p = {};
            }
            entry.slots[0] = {};
            entry.slots_held = 0;
            if (const uint32_t signal_count = signal_total - first_signal) {
                signals::Satellite_Observation& sat = epoch.satellites.emplace_back();
                sat.id = entry.id;
                sat.greis_index = entry.index;
                sat.has_direction = entry.has_direction;
                sat.elevation = entry.elevation;
                sat.azimuth = entry.azimuth;
                sat.first_signal = first_signal;
                sat.signal_count = signal_count;
            }
        }
        // As Clear_Values leaves them, read above.
        Clear_Epoch_Values(entry);
    }
    values_cleared_ = true;
    return !epoch.satellites.empty();
}

double Signal_Epoch_Assembler::Code_Unit(signals::System system) const {
    if (system == signals::System::Galileo) return galileo_code_unit_;
    const auto scale = signals::Integer_Code(system);
    return scale ? scale->unit : 0.0;
}

}  // namespace greis
