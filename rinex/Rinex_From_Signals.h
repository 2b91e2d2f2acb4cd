// From the observation model's epochs (every system and signal the receiver recorded) to the
// RINEX writers' input, with the signal table's RINEX codes.
//
// Observation types. A system's types are those its signals actually carried, in the order they
// were first seen: C, L, D and S of a signal only where a value of it came. The observation
// header is written when the file is closed, so a type first seen in a later epoch is added at
// the end of its system's list; the records written before it keep their columns and only lack
// its field at the end of the line, which RINEX reads as blank.
//
// What is written: signals whose slot the table confirms (a row without a RINEX code is never
// written here); the SNR as the receiver recorded it; the loss-of-lock digit 1 where the
// receiver lost the lock, blank where it kept it or the recording does not tell (RINEX 3.04
// table A3: blank is "not known to be lost"). Two more marks, as the decoder's exact epochs have
// them: a phase that starts an arc (the signal had no phase in the epoch before, so nothing in
// the file continues it), and a phase after a loss of lock reported while the signal had no
// phase. Codes as the epoch holds them: a COMMENT line of the header says whether they carry the
// receiver's smoothing corrections.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "rinex/Rinex_From_Decoder.h"
#include "rinex/Rinex_Records.h"
#include "signals/Observation_Epoch.h"

namespace rinex {

class Rinex_From_Signals {
  public:
    explicit Rinex_From_Signals(Phase_Alignment alignment = Phase_Alignment::Aligned_By_Receiver);

    // The epoch as the writers take it; the observation types first seen in it are added to
    // header.systems, the GLONASS slots of its satellites with their frequency numbers to
    // header.glonass_channels, and the smoothing comment to header.comments. The result is valid
    // until the next call: its storage is kept for the next epoch.
    const Epoch& Convert(const signals::Observation_Epoch& epoch, Obs_Header& header);

  private:
    static constexpr int KINDS = 4;  // C, L, D, S in RINEX's order within a signal
    static constexpr int ROWS = signals::SYSTEM_COUNT * signals::SLOT_COUNT;

    // The entry of the system's signal list that holds this observation type, added if new.
    int Column(int row, int kind, Obs_Header& header) {
        const int column = column_[static_cast<size_t>(row)][static_cast<size_t>(kind)];
        return column >= 0 ? column : Add_Column(row, kind, header);
    }
    int Add_Column(int row, int kind, Obs_Header& header);
    System_Signals& System_Of(signals::System system, Obs_Header& header);
    void Note_Smoothing(bool applied, Obs_Header& header);
    // The loss-of-lock mark of a signal's phase in this epoch (false for a signal without one).
    bool Loss_Of_Lock(int number, const signals::Signal_Observation& signal);
    // The header's frequency number of a GLONASS slot, set when it is new or changed.
    void Note_Channel(int slot, int channel, Obs_Header& header);

    Phase_Alignment alignment_;
    // Per signal row, whether the table confirms its RINEX code (the others are not written).
    std::array<bool, ROWS> confirmed_;
    // Per signal row and kind, the index of its Signal_Type in its system's list; -1: not yet.
    std::array<std::array<int16_t, KINDS>, ROWS> column_;
    // Per system, the index of its entry in header.systems; -1: not yet.
    std::array<int, signals::SYSTEM_COUNT> system_entry_;
    // Per GLONASS slot 0..99, the frequency number put in the header; NO_CHANNEL: none yet.
    static constexpr int8_t NO_CHANNEL = -128;
    std::array<int8_t, 100> glonass_channel_;
    // Per signal row and satellite number, the arc of its phase.
    struct Arc {
        uint32_t last_phase_epoch = 0;  // epochs counted from 1; 0: never
        bool pending_loss = false;      // a loss of lock came without a phase to mark
    };
    std::vector<Arc> arcs_ = std::vector<Arc>(ROWS * 100);
    uint32_t epochs_ = 0;         // converted so far
    int smoothing_comment_ = -1;  // index in header.comments
    int smoothing_seen_ = 0;      // bit 0: applied seen, bit 1: raw seen
    Epoch epoch_;
};

// The header comment on the codes: with the receiver's smoothing corrections, raw, or both kinds
// of epochs in one file.
std::string_view Smoothing_Comment(bool applied, bool raw);

}  // namespace rinex
