// The RINEX 3.04 files of one receiver, written from the blocks the host received: an
// observation file (opened at the first epoch, and another whenever the receiver's time goes
// back) and a mixed navigation file, named by the RINEX 3 long names from the receiver's name.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Conversion_Options.h"
#include "DECODE/Position.h"
#include "Host_Record.h"
#include "kernel/EPO_DATA.h"
#include "kernel/Records.h"
#include "rinex/Rinex_File_Name.h"
#include "rinex/Rinex_From_Signals.h"
#include "rinex/Rinex_Nav_Writer.h"
#include "rinex/Rinex_Obs_Writer.h"

class Receiver_Rinex {
  public:
    // receiver_digit tells apart receivers whose names give the same site code (0..99). A
    // live receiver's files of a period (output.period) are completed at its end; a
    // recording's at Close, when the identity its records carry is known.
    Receiver_Rinex(std::string folder, std::string station, int receiver_digit,
                   Rinex_Output output = {}, bool live = false);

    // The receiver's identity for the headers of the files completed from now on (a live
    // receiver's, told at its start-up); any thread.
    void Set_Identity(const std::string& model, const std::string& serial,
                      const std::string& firmware);

    // Whichever of the following the record holds.
    void Record(const Host_Record& record);
    void Epoch(const EPO_DATA& epoch);
    // An epoch of every system and signal: the observation types follow from the epochs.
    void Signal_Epoch(const signals::Observation_Epoch& epoch);
    void Position_Record(const Position& position);
    void Ephemeris(const KeplerData& eph);
    void Glonass_Ephemeris(const GlonassEph& eph);
    void Utc(const UTCT& utc);
    void Iono(const IONOT& iono);

    // Writes both files with the receiver's identity in the observation header; false with
    // error. Nothing is written for a receiver that gave no epoch and no ephemeris; without an
    // epoch the files are named by the time of the first record that carries one. Only files
    // written in full are named by Obs_Path and Nav_Path afterwards.
    bool Close(const std::string& model, const std::string& serial, const std::string& firmware,
               std::string* error);

    uint64_t Epochs_Refused() const;
    // The observation files written, in the order they were begun: one, unless the receiver's
    // time went back (it started again), which begins another.
    const std::vector<std::string>& Obs_Paths() const { return obs_paths_; }
    // The navigation files written: one, or one per period (with --period); Nav_Path the last.
    const std::vector<std::string>& Nav_Paths() const { return nav_paths_; }
    std::string Nav_Path() const { return nav_paths_.empty() ? "" : nav_paths_.back(); }

    // The two digits after the site code of a receiver's files: the number its name ends in
    // (a TCP port, a serial device's number), modulo 100, for a live receiver; none (-1) for a
    // recording or a name without one. Receivers whose names give the same site and digits
    // are then told apart by the next free number.
    static int Preferred_Digits(const std::string& name, bool live);

  private:
    struct Obs_File {
        std::unique_ptr<rinex::Rinex_Obs_Writer> writer;
        std::string part;
        double period_start = 0.0;  // with --period
        bool completed = false;
        rinex::Rinex_From_Signals from_signals;  // the file's own observation types
    };
    struct Nav_File {
        std::unique_ptr<rinex::Rinex_Nav_Writer> writer;
        double period_start = 0.0;
    };
    double Period_Start(double t) const;
    // The file of the period before is done: a live receiver's is completed now.
    void Begin_Period(double start);
    std::string Complete_Nav(rinex::Rinex_Nav_Writer& nav, const rinex::File_Name_Parts& name);
    // The header of a new observation file, its systems and types those of the exact set's
    // epochs when given.
    rinex::Obs_Header Header(bool exact_set) const;
    // The file an epoch at t goes to: the current one, or a new one at the first epoch, when
    // the receiver's time went back (it started again; RINEX keeps a file in time order) and,
    // with a period, at each boundary.
    Obs_File& File_For(const Gps_Time& t, bool exact_set);
    rinex::File_Name_Parts Name_Parts() const;  // station and digits
    void Note_Time(double t);
    // Writes the file, or says why it could not (empty: written, or nothing to write).
    std::string Close_Obs(Obs_File& file);

    std::string folder_, station_;
    int receiver_digit_;
    Rinex_Output output_;
    bool live_;
    std::mutex identity_mutex_;
    std::string model_, serial_, firmware_;  // guarded by identity_mutex_
    std::vector<Obs_File> obs_;
    std::unique_ptr<rinex::Rinex_Nav_Writer> nav_;  // of the current period
    double nav_period_ = 0.0;
    std::vector<Nav_File> earlier_navs_;  // of the periods before, still to be completed
    // The latest ephemeris of each satellite: each period's navigation file begins with them.
    std::map<int, rinex::Gps_Ephemeris> latest_gps_;
    std::map<int, rinex::Glonass_Ephemeris> latest_glonass_;
    std::optional<rinex::Ionosphere> iono_;
    std::string period_problems_;  // files of periods that could not be completed
    std::optional<std::array<double, 3>> position_;
    std::optional<rinex::Leap_Seconds> leap_;
    std::map<int, int> glonass_channels_;
    std::optional<UTCT> utc_;
    // Of the first record that carried a time: names the files of a receiver without epochs.
    std::optional<double> first_time_;
    int week_ = 0;  // of the latest epoch, for the UTC record's weeks
    std::vector<std::string> obs_paths_;
    std::vector<std::string> nav_paths_;
};
