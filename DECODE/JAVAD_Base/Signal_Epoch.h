// The recording mode's epochs of every system and signal (the observation model of signals/):
// the time, index and observation records that the recording mode frames are collected per
// satellite entry and signal slot, and each epoch, once closed, is built into one
// Observation_Epoch and sent through the decoder's Signal_Obs_Server.
//
// Values given relative to the C/A code or Doppler are resolved when the epoch closes, so the
// order of the records within an epoch does not matter.
#pragma once

#include <array>
#include <cstdint>

#include "Gps_Time.h"
#include "kernel/Error_Handler.h"
#include "signals/Observation_Epoch.h"
#include "signals/Signal_Epoch_Server.h"
#include "signals/Signal_Table.h"

namespace greis {

// What an observation record carries for the model (Signal_Records.cpp names them by
// identifier).
enum class Signal_Family : uint8_t {
    None,
    Index,             // "SI"
    Glonass_Numbers,   // "NN"
    Elevation,         // "EL"
    Azimuth,           // "AZ"
    Tracking_Time,     // "TC"
    Code,              // "RC" "R1" ...: f8 s
    Code_Int,          // "rc" "r1" ...: i4, the system's unit and offset
    Code_Relative,     // "1r" "2r" ...: i2, 1e-11 s + 2e-7 s from the C/A code
    Phase,             // "PC" "P1" ...: f8 cycles
    Phase_Relative,    // "cp" "1p" ...: i4, 2^-40 s from the C/A code, times the carrier
    Doppler,           // "DC" "D1" ...: i4, 1e-4 Hz, the receiver's sign
    Doppler_Relative,  // "1d" "2d" ...: i2, 1e-4 Hz added to the C/A Doppler, then scaled
    Smoothing,         // "CC" "C1" ...: a float of seconds, then 2 bytes
    Smoothing_Int,     // "cc" "c1" ...: i2, 1e-11 s
    Snr,               // "EC" "E1" ...: u1 dB-Hz
    Snr_Quarter,       // "CE" "1E" ...: u1 quarter dB-Hz
};

struct Signal_Record_Kind {
    Signal_Family family = Signal_Family::None;
    signals::Slot slot = signals::Slot::CA;
};
// The kind of a record by its identifier; family None for every other record.
Signal_Record_Kind Signal_Record_Of(unsigned char first, unsigned char second);

class Signal_Epoch_Assembler {
  public:
    static constexpr int MAX_ENTRIES = 255;

    explicit Signal_Epoch_Assembler(Error_Handler& errors) : errors_(errors) {}

    signals::Signal_Obs_Server& Server() { return server_; }
    const signals::Signal_Obs_Server& Server() const { return server_; }

    // True (the default): codes carry the receiver's smoothing corrections; false: raw codes.
    void Set_Smoothing_Applied(bool on) { smoothing_applied_ = on; }
    bool Smoothing_Applied() const { return smoothing_applied_; }
    // Galileo's unit of the integer code, s (1e-11 up to firmware 3.6.7).
    void Set_Galileo_Code_Unit(double seconds) {
        galileo_code_unit_ = seconds;
        index_reusable_ = false;
    }

    // The time records. A receiver time opens an epoch; its date comes from the day of the
    // last date record or GPS time, or from a date or GPS time that follows within the epoch.
    void Receiver_Time(uint32_t ms_of_day);
    // Start of the receiver's day, GPS seconds since the GPS epoch.
    void Receiver_Date(double day_start);
    // A GPS time record: the open epoch's time when it has none or the same, else a new epoch.
    void Gps_Time_Record(const Gps_Time& time);
    // "::", "||" and the end of the input: the open epoch is complete.
    void Close();
    // A per-satellite record of the open epoch (and the index records at any time).
    void Record(const Signal_Record_Kind& kind, const unsigned char* body, uint32_t length);
    // An epoch is open and a client takes the epochs: the values of a record are wanted.
    bool Takes_Values() const { return open_ && server_.Client(); }
    // A phase of the open epoch, cycles, that the exact epoch's decoding counted already: the
    // integer phases ("pc", "p1", "p2") count whole turns across epochs and clock jumps.
    // Inline, and asked of Takes_Values once per record: the decoder hands over each value as
    // it counts it.
    void Phase(uint32_t entry, signals::Slot slot, double cycles) {
        if (entry >= entry_count_) return;
        Entry& e = entries_[entry];
        const int s = signals::Index_Of(slot);
        Pending& p = e.slots[static_cast<size_t>(s)];
        p.value.phase = cycles;
        p.value.present |= signals::Signal_Observation::PHASE;
        p.relative &= static_cast<uint8_t>(~signals::Signal_Observation::PHASE);
        e.slots_held |= static_cast<uint8_t>(1u << s);
        values_cleared_ = false;
    }
    // Forgets the open epoch and the index (the decoder's Init_Data).
    void Reset();

    uint64_t Epochs_Sent() const { return epochs_sent_; }

  private:
    // One signal of one entry while the epoch is open, kept as the epoch carries it so that
    // it is built by a copy (its signal row and lock are the entry's, set then). The relative
    // bits say which values still wait for the C/A values of the entry: such a code or phase
    // is s from the C/A code, such a Doppler Hz in the receiver's sign, added to the C/A one.
    struct Pending {
        signals::Signal_Observation value;
        uint8_t relative = 0;
    };
    struct Entry {
        // What the index says of the entry, found once per index record that differs.
        uint8_t index = 0;
        bool known = false;  // the index names a satellite of a known system
        signals::Satellite_Id id;
        // The integer code's scale of the system, s; unit 0: not decoded.
        double code_unit = 0.0, code_offset = 0.0;
        // The row of the signal table of each slot (Signal_Index), and its carrier on the
        // entry's GLONASS channel, Hz.
        std::array<uint8_t, signals::SLOT_COUNT> rows{};
        std::array<double, signals::SLOT_COUNT> carriers{};
        // This epoch's.
        bool has_direction = false;
        float elevation = 0.0f, azimuth = 0.0f;
        signals::Lock lock = signals::Lock::Unknown;
        // Bit s: slots[s] holds a value, so that only those are built and cleared.
        uint8_t slots_held = 0;
        std::array<Pending, signals::SLOT_COUNT> slots;
    };

    void Open(double second_of_day);
    void Clear_Values();
    // The values an entry holds for the open epoch gone, as Clear_Values leaves them: the
    // elevation and azimuth stay, no longer this epoch's (only a new index zeroes them).
    static void Clear_Epoch_Values(Entry& entry);
    // The epoch's values of an entry gone, as a new index leaves them.
    static void Clear_Entry_Values(Entry& entry);
    // The values of the slots an entry holds gone.
    static void Clear_Slots(Entry& entry);
    void Index(const unsigned char* body, uint32_t length);
    void Glonass_Numbers(const unsigned char* body, uint32_t length);
    void Tracking_Time(const unsigned char* body, uint32_t count);
    // The values of a record's first count elements of size bytes into their entries' slot.
    void Store(const Signal_Record_Kind& kind, const unsigned char* body, uint32_t count,
               uint32_t size);
    // Builds the pending values into epoch, clearing the values as it takes them (the epoch is
    // closed); false when there is nothing to send.
    bool Build(signals::Observation_Epoch& epoch);
    // The values of out, a copy of the slot's, that count from the C/A values of the entry.
    // Inlined into Build: where the records give most values relative, as today's do, the
    // call would cost more than its work.
    [[gnu::always_inline]] static inline void Resolve_Relative(const Entry& entry, int slot,
                                                               signals::Signal_Observation& out);
    bool Has_Values() const;
    double Code_Unit(signals::System system) const;

    Error_Handler& errors_;
    signals::Signal_Obs_Server server_{"JAVAD signal epochs"};
    bool smoothing_applied_ = true;
    double galileo_code_unit_ = 1e-11;

    // The open epoch: its receiver time of day and, once known, its GPS time.
    bool open_ = false;
    bool dated_ = false;
    bool from_gps_time_ = false;
    double second_of_day_ = 0.0;
    Gps_Time time_;
    // The start of the receiver's day, GPS seconds (0: none known yet).
    double day_start_ = 0.0;

    std::array<Entry, MAX_ENTRIES> entries_{};
    uint32_t entry_count_ = 0;
    // Every entry's values are as Clear_Values leaves them: nothing was stored since the
    // epoch was built or the index came, and they need no clearing again.
    bool values_cleared_ = false;
    // The bytes of the last index record: the same index again (as every epoch brings it)
    // only clears the values.
    std::array<uint8_t, MAX_ENTRIES> index_bytes_{};
    bool index_reusable_ = false;
    // The GLONASS entries of the index, in its order: the numbers record names them.
    std::array<uint8_t, MAX_ENTRIES> glonass_entries_{};
    uint32_t glonass_count_ = 0;
    // Tracking times of the last epoch by satellite index; 0xFFFF: none.
    std::array<uint16_t, 256> last_tracking_{};
    uint64_t epochs_sent_ = 0;
};

}  // namespace greis
