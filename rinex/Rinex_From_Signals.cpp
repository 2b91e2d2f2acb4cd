#include "rinex/Rinex_From_Signals.h"

#include <algorithm>

namespace rinex {

namespace {

using signals::Signal_Observation;
using signals::System;

enum Kind { CODE, PHASE, DOPPLER, SNR };

// RINEX 3.04 table A23: the phases of one band are aligned to its reference signal. A
// reference signal's SYS / PHASE SHIFT field stays blank; the others of the exact set are a
// quarter cycle off and aligned by the receiver already (correction 0). A system with a phase of
// any other signal is named alone: whether the receiver aligned that one is not known.
enum class Alignment { Reference, Aligned_By_Receiver };
struct Phase_Shift_Row {
    char system;
    std::string_view code;
    Alignment alignment;
};
// clang-format off
constexpr Phase_Shift_Row PHASE_SHIFTS[] = {
    {'G', "1C", Alignment::Reference},
    {'G', "1W", Alignment::Aligned_By_Receiver},
    {'G', "2W", Alignment::Reference},
    {'R', "1C", Alignment::Reference},
    {'R', "1P", Alignment::Aligned_By_Receiver},
    {'R', "2C", Alignment::Reference},
    {'R', "2P", Alignment::Aligned_By_Receiver},
    {'S', "1C", Alignment::Reference},
    {'J', "1C", Alignment::Reference},
};
// clang-format on

const Phase_Shift_Row* Phase_Shift_Of(char system, std::string_view code) {
    for (const Phase_Shift_Row& row : PHASE_SHIFTS)
        if (row.system == system && row.code == code) return &row;
    return nullptr;
}

// The phase shifts of a system's phases as far as they are known, after a phase was added.
void Set_Phase_Shifts(System_Signals& system, bool receiver_aligned) {
    bool known = receiver_aligned;
    for (Signal_Type& type : system.signals) {
        if (!type.phase) continue;
        const Phase_Shift_Row* row = Phase_Shift_Of(system.system, type.band_attribute);
        known = known && row;
        type.phase_shift.reset();
        if (row && row->alignment == Alignment::Aligned_By_Receiver) type.phase_shift = 0.0;
    }
    system.phase_alignment_known = known;
}

bool& Kind_Flag(Signal_Type& type, int kind) {
    switch (kind) {
        case CODE:
            return type.code;
        case PHASE:
            return type.phase;
        case DOPPLER:
            return type.doppler;
        default:
            return type.snr;
    }
}

// The RINEX satellite number: SBAS PRN less 100 (RINEX 3.04 section 3.5), the others as the
// model numbers them (PRN, GLONASS slot, En, QZSS PRN less 192, Cnn).
int Rinex_Number(const signals::Satellite_Id& id) {
    return id.system == System::SBAS ? id.number - 100 : id.number;
}

// Satellites in the order of the systems and by number within each.
int Order(const Satellite_Obs& sat) {
    const auto system = signals::System_Of_Letter(sat.system);
    return (system ? signals::Index_Of(*system) : signals::SYSTEM_COUNT) * 100 + sat.number;
}

}  // namespace

std::string_view Smoothing_Comment(bool applied, bool raw) {
    if (applied && raw) return "CODES: SMOOTHING CORRECTIONS APPLIED IN SOME EPOCHS ONLY";
    if (raw) return "CODES: RAW, RECEIVER'S SMOOTHING CORRECTIONS NOT APPLIED";
    return "CODES: RECEIVER'S SMOOTHING CORRECTIONS APPLIED";
}

Rinex_From_Signals::Rinex_From_Signals(Phase_Alignment alignment) : alignment_(alignment) {
    for (int row = 0; row < ROWS; ++row)
        confirmed_[static_cast<size_t>(row)] = signals::Confirmed(signals::Signal(row));
    for (auto& kinds : column_) kinds.fill(-1);
    system_entry_.fill(-1);
    glonass_channel_.fill(NO_CHANNEL);
}

System_Signals& Rinex_From_Signals::System_Of(System system, Obs_Header& header) {
    int& entry = system_entry_[static_cast<size_t>(signals::Index_Of(system))];
    if (entry < 0) {
        const char letter = signals::Rinex_Letter(system);
        const auto found =
            std::find_if(header.systems.begin(), header.systems.end(),
                         [letter](const System_Signals& s) { return s.system == letter; });
        entry = static_cast<int>(found - header.systems.begin());
        if (found == header.systems.end()) {
            System_Signals added;
            added.system = letter;
            added.phase_alignment_known = alignment_ == Phase_Alignment::Aligned_By_Receiver;
            header.systems.push_back(std::move(added));
        }
    }
    return header.systems[static_cast<size_t>(entry)];
}

int Rinex_From_Signals::Add_Column(int row, int kind, Obs_Header& header) {
    int16_t& column = column_[static_cast<size_t>(row)][static_cast<size_t>(kind)];
    const signals::Signal_Row& signal = signals::Signal(row);
    System_Signals& system = System_Of(signal.system, header);
    // Into the last entry when it is this signal's and holds no type that comes after this one
    // in the line; otherwise a new entry at the end, so that no column written before moves.
    bool extend =
        !system.signals.empty() && system.signals.back().band_attribute == signal.rinex_code;
    for (int later = kind; extend && later < KINDS; ++later)
        extend = !Kind_Flag(system.signals.back(), later);
    if (!extend) {
        Signal_Type type;
        type.band_attribute = signal.rinex_code;
        type.code = type.phase = type.doppler = type.snr = false;
        system.signals.push_back(std::move(type));
    }
    Kind_Flag(system.signals.back(), kind) = true;
    if (kind == PHASE) Set_Phase_Shifts(system, alignment_ == Phase_Alignment::Aligned_By_Receiver);
    column = static_cast<int16_t>(system.signals.size() - 1);
    return column;
}

void Rinex_From_Signals::Note_Channel(int slot, int channel, Obs_Header& header) {
    int8_t& known = glonass_channel_[static_cast<size_t>(slot)];
    if (known == channel) return;
    known = static_cast<int8_t>(channel);
    header.glonass_channels[slot] = channel;
}

void Rinex_From_Signals::Note_Smoothing(bool applied, Obs_Header& header) {
    const int seen = smoothing_seen_ | (applied ? 1 : 2);
    if (seen == smoothing_seen_) return;
    smoothing_seen_ = seen;
    const std::string text(Smoothing_Comment((seen & 1) != 0, (seen & 2) != 0));
    if (smoothing_comment_ < 0) {
        smoothing_comment_ = static_cast<int>(header.comments.size());
        header.comments.push_back(text);
    } else {
        header.comments[static_cast<size_t>(smoothing_comment_)] = text;
    }
}

inline bool Rinex_From_Signals::Loss_Of_Lock(int number, const Signal_Observation& s) {
    Arc& arc = arcs_[static_cast<size_t>(s.signal) * 100 + static_cast<size_t>(number)];
    const bool lost = s.lock == signals::Lock::Lost;
    if (!s.Has(Signal_Observation::PHASE)) {
        arc.pending_loss = arc.pending_loss || lost;
        return false;
    }
    const bool new_arc = arc.last_phase_epoch == 0 || arc.last_phase_epoch + 1 != epochs_;
    const bool mark = lost || arc.pending_loss || new_arc;
    arc.pending_loss = false;
    arc.last_phase_epoch = epochs_;
    return mark;
}

const Epoch& Rinex_From_Signals::Convert(const signals::Observation_Epoch& in, Obs_Header& header) {
    ++epochs_;
    Note_Smoothing(in.smoothing_applied, header);
    epoch_.time = in.time;
    epoch_.flag = 0;
    epoch_.event_lines.clear();
    size_t used = 0;
    bool in_order = true;  // as the receiver gave them, mostly: the order Order gives
    int last_order = -1;
    for (const signals::Satellite_Observation& sat : in.satellites) {
        const int number = Rinex_Number(sat.id);
        if (number < 1 || number > 99) continue;  // a GLONASS slot not known yet
        if (used == epoch_.satellites.size()) epoch_.satellites.emplace_back();
        Satellite_Obs& out = epoch_.satellites[used];
        out.system = signals::Rinex_Letter(sat.id.system);
        out.number = number;
        out.signals.clear();
        // As wide as the system's line so far: a value finds its column without the list
        // growing (the columns after the last value read as blank all the same).
        const int entry = system_entry_[static_cast<size_t>(signals::Index_Of(sat.id.system))];
        size_t width = entry < 0 ? 0 : header.systems[static_cast<size_t>(entry)].signals.size();
        out.signals.resize(width);
        bool any = false;
        for (const Signal_Observation& s : in.Signals_Of(sat)) {
            if (s.signal >= ROWS || !confirmed_[s.signal]) continue;
            const bool lost = Loss_Of_Lock(number, s);
            const auto put = [&](int kind, std::optional<double> Signal_Values::*field,
                                 double value) {
                const size_t column = static_cast<size_t>(Column(s.signal, kind, header));
                if (column >= width) out.signals.resize(width = column + 1);
                Signal_Values& v = out.signals[column];
                v.*field = value;
                v.loss_of_lock = lost;
                any = true;
            };
            if (s.Has(Signal_Observation::CODE)) put(CODE, &Signal_Values::code, s.code);
            if (s.Has(Signal_Observation::PHASE)) put(PHASE, &Signal_Values::phase, s.phase);
            if (s.Has(Signal_Observation::DOPPLER))
                put(DOPPLER, &Signal_Values::doppler, s.doppler);
            if (s.Has(Signal_Observation::SNR)) put(SNR, &Signal_Values::snr, s.snr);
        }
        if (!any) continue;
        if (sat.id.system == System::GLONASS) Note_Channel(number, sat.id.glonass_channel, header);
        ++used;
        const int order = signals::Index_Of(sat.id.system) * 100 + number;
        in_order = in_order && order >= last_order;
        last_order = order;
    }
    epoch_.satellites.resize(used);
    if (!in_order)
        std::sort(
            epoch_.satellites.begin(), epoch_.satellites.end(),
            [](const Satellite_Obs& a, const Satellite_Obs& b) { return Order(a) < Order(b); });
    return epoch_;
}

}  // namespace rinex
