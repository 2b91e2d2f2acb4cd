// Carrier phase records of the three signals in every encoding. The integer phase counts
// modulo 2^32 in 1/1024 cycle; the whole turns are counted here per satellite index and signal.
#include <cmath>
#include <optional>

#include "JAVAD_Base/Observable_Fields.h"

using namespace greis;

namespace {

// The delta records were scaled with the doubles just below the GPS frequencies; their values
// only come out right with the same factors.
constexpr double GPS_L1_DELTA = 1575419999.9999998;
constexpr double GPS_L2_DELTA = 1227599999.9999998;
constexpr double INT_DELTA_UNIT = 1.0 / 1099511627776.0;  // 2^-40 s

constexpr double PHASE_STEPS_PER_CYCLE = 1024.0;
constexpr double TURN_STEPS = 4294967296.0;                         // 2^32
constexpr double TURN_CYCLES = TURN_STEPS / PHASE_STEPS_PER_CYCLE;  // 2^22
constexpr double ARC_GAP = 1800.0;                                  // s
constexpr int LAST_GPS_INDEX = FIRST_GLONASS_INDEX - 1;
constexpr int FIRST_UNKNOWN_INDEX = 70;  // no frequency is known from here on

bool Is_L2(ObsDataTypes type) {
    return type == OBS_PHASE_L2;
}

// Frequency that scales a phase delta of a satellite index into cycles.
double Delta_Frequency(int index, ObsDataTypes type) {
    if (index < FIRST_GLONASS_INDEX) return Is_L2(type) ? GPS_L2_DELTA : GPS_L1_DELTA;
    return Is_L2(type) ? Glonass_L2(index) : Glonass_L1(index);
}

// Frequency of the phase change that a clock jump causes; 0 where none is known.
double Jump_Frequency(int index, ObsDataTypes type) {
    if (index == 0 || index >= FIRST_UNKNOWN_INDEX) return 0.0;
    if (index <= LAST_GPS_INDEX) return Is_L2(type) ? GPS_L2 : GPS_L1;
    return Is_L2(type) ? Glonass_L2(index) : Glonass_L1(index);
}

// Whole turns of the raw counter from reference to raw: the change rounded to the nearest
// multiple of 2^32 steps. Without a clock jump this is exact in integers: a change of half a
// turn or more is a turn (the rounding of x + 0.5 down, as floor does).
int32_t Turns(uint32_t raw, uint32_t reference) {
    constexpr int64_t HALF_TURN = int64_t{1} << 31;
    const int64_t change = static_cast<int64_t>(raw) - static_cast<int64_t>(reference);
    return (change >= HALF_TURN ? 1 : 0) - (change < -HALF_TURN ? 1 : 0);
}

// With a clock jump of jump_ms milliseconds, the phase change that the jump causes is taken
// off first: it is no turn of the counter.
int32_t Turns(uint32_t raw, uint32_t reference, int32_t jump_ms, int index, ObsDataTypes type) {
    const double jump = jump_ms * Jump_Frequency(index, type) * 0.001;
    const double change =
        (static_cast<double>(raw) - static_cast<double>(reference)) / PHASE_STEPS_PER_CYCLE;
    return static_cast<int32_t>(std::floor((change - jump) / TURN_CYCLES + 0.5));
}

}  // namespace

void JAVAD_Base::Restart_Phase(uint8_t index, int signal) {
    if (signal < 0 || signal >= SIGNALS) return;
    phase_raw[index][signal] = PHASE_NO_REFERENCE;
    phase_wraps[index][signal] = 0;
}

bool JAVAD_Base::New_Arc(uint8_t index) const {
    return std::fabs(last_seen[index] - receiver_time) > ARC_GAP;
}

bool JAVAD_Base::Phase(ObsDataTypes type) {
    EPO_DATA* const epoch = open_epoch;
    For_Each_Slot(8, [&](uint32_t entry, int slot, const unsigned char* element) {
        const uint64_t bits = Field_U64(element);
        if (bits == NO_VALUE_F64) return No_Value(entry, slot, type);
        Store_Double(epoch, slot, type, Bits_F64(bits));
    });
    return true;
}

bool JAVAD_Base::Phase_Int(ObsDataTypes type) {
    static constexpr signals::Slot SLOTS[SIGNALS] = {signals::Slot::CA, signals::Slot::P1,
                                                     signals::Slot::P2};
    const int signal = Signal_Of(type);
    EPO_DATA* const epoch = open_epoch;
    const int32_t jump_ms = ms_jump;
    // The recording mode's signal epochs take the phases with their turns counted.
    const bool to_signal_epochs = recording_mode && signal_epochs.Takes_Values();
    For_Each_Slot(4, [&](uint32_t entry, int slot, const unsigned char* element) {
        const uint8_t index = sat_index[entry];
        const uint32_t raw = Field_U32(element);
        if (raw == PHASE_NO_VALUE) {
            No_Value(entry, slot, type);
            Restart_Phase(index, signal);
            return;
        }
        // An arc's first value is counted from before the epoch is closed, so that the
        // epoch already carries the turn count that the next epochs go on from.
        if (New_Arc(index)) Restart_Phase(index, signal);
        uint32_t& reference = phase_raw[index][signal];
        int32_t& wraps = phase_wraps[index][signal];
        if (reference != PHASE_NO_REFERENCE) {
            const int32_t turns =
                jump_ms == 0 ? Turns(raw, reference) : Turns(raw, reference, jump_ms, index, type);
            // Counted modulo 2^32 like the raw value: a stream of absurd jumps wraps the count
            // instead of overflowing it.
            wraps =
                static_cast<int32_t>(static_cast<uint32_t>(wraps) - static_cast<uint32_t>(turns));
        }
        const double cycles = (wraps * TURN_STEPS + raw) / PHASE_STEPS_PER_CYCLE;
        Store_Double(epoch, slot, type, cycles);
        if (to_signal_epochs) signal_epochs.Phase(entry, SLOTS[signal], cycles);
        reference = raw;
    });
    return true;
}

bool JAVAD_Base::Phase_Delta(ObsDataTypes type) {
    EPO_DATA* const epoch = open_epoch;
    For_Each_Slot(4, [&](uint32_t entry, int slot, const unsigned char* element) {
        const auto seconds = Float_Delta_Seconds(element, ca_code[entry]);
        if (!seconds) return No_Value(entry, slot, type);
        Store_Double(epoch, slot, type, *seconds * Delta_Frequency(sat_index[entry], type));
    });
    return true;
}

bool JAVAD_Base::Phase_Int_Delta(ObsDataTypes type) {
    EPO_DATA* const epoch = open_epoch;
    For_Each_Slot(4, [&](uint32_t entry, int slot, const unsigned char* element) {
        const uint32_t bits = Field_U32(element);
        const auto seconds =
            bits == NO_VALUE_I32
                ? std::nullopt
                : With_Reference(static_cast<int32_t>(bits) * INT_DELTA_UNIT, ca_code[entry]);
        if (!seconds) return No_Value(entry, slot, type);
        Store_Double(epoch, slot, type, *seconds * Delta_Frequency(sat_index[entry], type));
    });
    return true;
}

bool JAVAD_Base::CA_Phase() {
    return Phase(OBS_PHASE_CA);
}
bool JAVAD_Base::L1P_Phase() {
    return Phase(OBS_PHASE_L1);
}
bool JAVAD_Base::L2P_Phase() {
    return Phase(OBS_PHASE_L2);
}
bool JAVAD_Base::CA_Phase_Int() {
    return Phase_Int(OBS_PHASE_CA);
}
bool JAVAD_Base::L1P_Phase_Int() {
    return Phase_Int(OBS_PHASE_L1);
}
bool JAVAD_Base::L2P_Phase_Int() {
    return Phase_Int(OBS_PHASE_L2);
}
bool JAVAD_Base::CA_Phase_Delta() {
    return Phase_Delta(OBS_PHASE_CA);
}
bool JAVAD_Base::L1P_Phase_Delta() {
    return Phase_Delta(OBS_PHASE_L1);
}
bool JAVAD_Base::L2P_Phase_Delta() {
    return Phase_Delta(OBS_PHASE_L2);
}
bool JAVAD_Base::CA_Phase_Int_Delta() {
    return Phase_Int_Delta(OBS_PHASE_CA);
}
bool JAVAD_Base::L1P_Phase_Int_Delta() {
    return Phase_Int_Delta(OBS_PHASE_L1);
}
bool JAVAD_Base::L2P_Phase_Int_Delta() {
    return Phase_Int_Delta(OBS_PHASE_L2);
}
