// A RINEX 3.04 observation file, written as the epochs come. Several header records can only be
// known at the end (time of last and first observation, interval, the GLONASS frequency numbers
// that the navigation data bring), so the epochs go to a part file first, after room for the
// header as it will most likely be; Close writes the header there when it fits the room (the
// part file then becomes the file), else writes it to the file and copies the epochs after it.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "rinex/Rinex_Fields.h"
#include "rinex/Rinex_Records.h"

namespace rinex {

class Rinex_Obs_Writer {
  public:
    Rinex_Obs_Writer(Obs_Header header, std::string part_path);
    // Leaves an unclosed part file in place: its epochs are not thrown away.
    ~Rinex_Obs_Writer();
    Rinex_Obs_Writer(const Rinex_Obs_Writer&) = delete;
    Rinex_Obs_Writer& operator=(const Rinex_Obs_Writer&) = delete;

    // The header may still change until Close (position, receiver, frequency numbers, leap
    // seconds).
    Obs_Header& Header() { return header_; }

    // False for an epoch with observations that is not later than the one before (RINEX wants
    // them in time order, each time once) and for an epoch flag outside 0..6: it is counted as
    // refused and not written. False as well when the part file cannot be written. An epoch
    // carries at most 999 satellites or event records (the count has three digits).
    bool Add(const Epoch& epoch);
    // Writes the file at path (header, then the epochs) and removes the part file.
    bool Close(const std::string& path);

    bool Good() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    uint64_t Epochs() const { return epochs_; }
    uint64_t Refused() const { return refused_; }
    std::optional<Gps_Time> First_Time() const { return first_; }
    std::optional<Gps_Time> Last_Time() const { return last_; }
    // The header's interval, or the shortest step between the epochs written (0: none yet).
    double Interval() const;

    // The records of one epoch as they go into the file; the phase of a signal whose value has
    // to be clipped into its field carries a loss-of-lock mark when the clipping changes.
    std::string Epoch_Text(const Epoch& epoch);
    std::string Header_Text() const;

  private:
    const System_Signals* System(char id) const;
    // The lines of each system as the header stands now: before each epoch, as the header may
    // have gained types since the one before.
    void Lay_Out_Lines();
    bool Writable(const Satellite_Obs& sat) const;
    void Append_Satellite(std::string& out, const Satellite_Obs& sat);
    void Append_Epoch(std::string& out, const Epoch& epoch);
    void Fail(const std::string& what);
    Obs_Header Likely_Header() const;
    static std::string Header_Text_Of(const Obs_Header& h, std::optional<Gps_Time> first,
                                      std::optional<Gps_Time> last, double interval);

    Obs_Header header_;
    std::string part_path_;
    static constexpr size_t PART_BUFFER = 1 << 20;
    std::unique_ptr<char[]> part_buffer_;  // part_'s stdio buffer
    std::FILE* part_ = nullptr;
    std::string error_;
    uint64_t epochs_ = 0, refused_ = 0;
    std::optional<Gps_Time> first_, last_;
    double shortest_step_ = 0.0;
    // Per satellite and signal clipped at its last epoch, the multiple of 1e9 cycles taken off
    // a phase too large for its field.
    std::unordered_map<uint32_t, double> phase_clip_;
    std::string text_;                   // the epoch being written, its capacity kept
    std::optional<size_t> header_room_;  // bytes before the epochs in the part file
    // Per system letter, its header entry (the first of that letter) and its values a line.
    struct Line_Layout {
        const System_Signals* system = nullptr;
        size_t values = 0;
    };
    std::array<Line_Layout, 128> lines_{};
    std::vector<unsigned char> laid_out_;  // the letters set in lines_
    Calendar_Days calendar_;
};

}  // namespace rinex
