#include "Receiver_Rinex.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Rinex_Publish.h"
#include "rinex/Rinex_File_Name.h"
#include "rinex/Rinex_From_Decoder.h"
#include "tools/Version.h"

namespace {

// PGM / RUN BY / DATE: the program and its version.
std::string Program() {
    return std::string("greis-host ") + tools::VERSION;
}

std::string User_Name() {
    const char* user = std::getenv("USER");
    return user && *user ? user : "greis-host";
}

rinex::Nav_Header Nav_Header() {
    rinex::Nav_Header h;
    h.program = Program();
    h.run_by = User_Name();
    return h;
}

}  // namespace

Receiver_Rinex::Receiver_Rinex(std::string folder, std::string station, int receiver_digit,
                               Rinex_Output output, bool live)
    : folder_(std::move(folder)),
      station_(std::move(station)),
      receiver_digit_(receiver_digit),
      output_(std::move(output)),
      live_(live),
      nav_(std::make_unique<rinex::Rinex_Nav_Writer>(Nav_Header())) {}

void Receiver_Rinex::Set_Identity(const std::string& model, const std::string& serial,
                                  const std::string& firmware) {
    std::lock_guard lock(identity_mutex_);
    model_ = model;
    serial_ = serial;
    firmware_ = firmware;
}

double Receiver_Rinex::Period_Start(double t) const {
    return output_.period > 0.0 ? std::floor(t / output_.period) * output_.period : 0.0;
}

rinex::Obs_Header Receiver_Rinex::Header(bool exact_set) const {
    rinex::Obs_Header h;
    h.program = Program();
    h.run_by = User_Name();
    h.marker_name = station_;
    if (exact_set) h.systems = rinex::Decoder_Signals(rinex::Phase_Alignment::Aligned_By_Receiver);
    h.glonass_code_phase_bias =
        rinex::Glonass_Code_Phase_Bias(rinex::Phase_Alignment::Aligned_By_Receiver);
    return h;
}

void Receiver_Rinex::Record(const Host_Record& record) {
    // Almanacs have no place in a RINEX file.
    Write_Record(record, *this);
}

int Receiver_Rinex::Preferred_Digits(const std::string& name, bool live) {
    if (!live) return -1;
    size_t digits = 0;
    while (digits < name.size() &&
           std::isdigit(static_cast<unsigned char>(name[name.size() - 1 - digits])))
        ++digits;
    if (digits == 0) return -1;
    // The last two digits are all the file name has room for.
    return std::stoi(name.substr(name.size() - std::min<size_t>(digits, 2)));
}

void Receiver_Rinex::Note_Time(double t) {
    // A time before the first GPS week is no time (a receiver that never told its date).
    if (!first_time_ && t >= Gps_Time::SECONDS_PER_WEEK) first_time_ = t;
}

Receiver_Rinex::Obs_File& Receiver_Rinex::File_For(const Gps_Time& t, bool exact_set) {
    const bool went_back = !obs_.empty() && obs_.back().writer->Last_Time() &&
                           t.secondsSinceGPS() < obs_.back().writer->Last_Time()->secondsSinceGPS();
    const double period_start = Period_Start(t.secondsSinceGPS());
    const bool new_period = !obs_.empty() && period_start != obs_.back().period_start;
    if (new_period) Begin_Period(period_start);
    // What came before the first epoch belongs to its period.
    if (obs_.empty()) nav_period_ = period_start;
    if (obs_.empty() || went_back || new_period) {
        Obs_File file;
        file.period_start = period_start;
        file.part = folder_ + "/." + rinex::Site_Code(station_) + std::to_string(receiver_digit_) +
                    "_" + std::to_string(::getpid()) + "_" + std::to_string(obs_.size()) +
                    ".obs.part";
        file.writer = std::make_unique<rinex::Rinex_Obs_Writer>(Header(exact_set), file.part);
        obs_.push_back(std::move(file));
    }
    week_ = t.gps_week;
    Note_Time(t.secondsSinceGPS());
    return obs_.back();
}

void Receiver_Rinex::Epoch(const EPO_DATA& epoch) {
    File_For(epoch.ReadGPSTime(), true).writer->Add(rinex::Epoch_From(epoch));
}

void Receiver_Rinex::Signal_Epoch(const signals::Observation_Epoch& epoch) {
    Obs_File& file = File_For(epoch.time, false);
    file.writer->Add(file.from_signals.Convert(epoch, file.writer->Header()));
}

uint64_t Receiver_Rinex::Epochs_Refused() const {
    uint64_t refused = 0;
    for (const Obs_File& file : obs_) refused += file.writer->Refused();
    return refused;
}

void Receiver_Rinex::Position_Record(const Position& position) {
    double t = 0.0;
    if (position.Read_Time(t)) Note_Time(t);
    double xyz[3];
    if (!position_ && position.Read_WGS(xyz))
        position_ = std::array<double, 3>{xyz[0], xyz[1], xyz[2]};
}

void Receiver_Rinex::Ephemeris(const KeplerData& eph) {
    // The time the data were sent, else their reference time.
    Note_Time(eph.week * Gps_Time::SECONDS_PER_WEEK + (eph.tow > 0.0 ? eph.tow : eph.toe));
    const rinex::Gps_Ephemeris e = rinex::Ephemeris_From(eph);
    nav_->Add(e);
    if (output_.period > 0.0) latest_gps_[e.sat] = e;
}

void Receiver_Rinex::Glonass_Ephemeris(const GlonassEph& eph) {
    Note_Time(eph.receipt_time > 0 ? eph.receipt_time : eph.ref_time);
    const rinex::Glonass_Ephemeris e = rinex::Ephemeris_From(eph);
    nav_->Add(e);
    if (output_.period > 0.0) latest_glonass_[e.slot] = e;
    glonass_channels_[eph.slot] = eph.freq_channel;
}

void Receiver_Rinex::Begin_Period(double start) {
    // Navigation data go with the period of the epochs they came among.
    if (nav_->Gps_Count() + nav_->Glonass_Count() > 0 || !obs_.empty())
        earlier_navs_.push_back({std::move(nav_), nav_period_});
    nav_ = std::make_unique<rinex::Rinex_Nav_Writer>(Nav_Header());
    nav_period_ = start;
    for (const auto& [sat, e] : latest_gps_) nav_->Add(e);
    for (const auto& [slot, e] : latest_glonass_) nav_->Add(e);
    if (iono_) nav_->Set(*iono_);
    if (utc_) nav_->Set(rinex::Utc_From(*utc_, week_));
    if (!live_) return;
    // A station running for days leaves each period's files as the period ends.
    std::string problems;
    const auto fail = [&problems](const std::string& what) {
        if (!what.empty()) problems += (problems.empty() ? "" : "; ") + what;
    };
    for (Obs_File& file : obs_)
        if (!file.completed) fail(Close_Obs(file));
    for (Nav_File& nav : earlier_navs_) {
        rinex::File_Name_Parts name = Name_Parts();
        name.start = Gps_Time(nav.period_start);
        name.period = output_.period;
        fail(Complete_Nav(*nav.writer, name));
    }
    earlier_navs_.clear();
    // Said now, at the boundary, and again by Close.
    if (!problems.empty()) {
        std::fprintf(stderr, "greis-host: %s: RINEX files not written: %s\n", station_.c_str(),
                     problems.c_str());
        period_problems_ += (period_problems_.empty() ? "" : "; ") + problems;
    }
}

void Receiver_Rinex::Utc(const UTCT& utc) {
    Note_Time(utc.receipt_time);
    utc_ = utc;
}

void Receiver_Rinex::Iono(const IONOT& iono) {
    Note_Time(iono.receipt_time);
    iono_ = rinex::Ionosphere_From(iono);
    nav_->Set(*iono_);
}

std::string Receiver_Rinex::Close_Obs(Obs_File& file) {
    if (file.completed) return "";
    file.completed = true;
    rinex::Rinex_Obs_Writer& obs = *file.writer;
    if (!obs.Good()) return obs.Error();
    // Epochs that were all refused leave nothing to keep.
    if (!obs.First_Time()) {
        std::remove(file.part.c_str());
        return "";
    }
    rinex::Obs_Header& h = obs.Header();
    {
        std::lock_guard lock(identity_mutex_);
        h.receiver_type = model_;
        h.receiver_number = serial_;
        h.receiver_version = firmware_;
    }
    if (position_) h.approx_position = *position_;
    // The ephemerides' frequency numbers beside those the epochs named.
    h.glonass_channels.insert(glonass_channels_.begin(), glonass_channels_.end());
    h.leap_seconds = leap_;
    // What the operator says of the station and its receiver over what the receiver told.
    rinex::Apply_Station(output_.station, h);
    rinex::File_Name_Parts name = Name_Parts();
    name.start = *obs.First_Time();
    // A single epoch covers a moment, still a period the name can tell.
    name.period = std::max(*obs.Last_Time() - *obs.First_Time() + obs.Interval(), 1.0);
    if (output_.period > 0.0) {
        name.start = Gps_Time(file.period_start);
        name.period = output_.period;
    }
    name.interval = obs.Interval();
    // A receiver that went back into the period (or the minute) its file began gets this name
    // again: Publish_Rinex numbers the later file.
    const std::string path = folder_ + "/" + rinex::Obs_File_Name(name);
    // Written under a temporary name, renamed when complete.
    const std::string temporary = file.part + ".rnx";
    if (!obs.Close(temporary) || !std::filesystem::is_regular_file(temporary)) {
        std::remove(temporary.c_str());
        return obs.Good() ? "cannot write " + temporary : obs.Error();
    }
    std::string problem;
    return Publish_Rinex({temporary, path, station_, name.start, true}, output_, &obs_paths_,
                         &problem)
               ? ""
               : problem;
}

std::string Receiver_Rinex::Complete_Nav(rinex::Rinex_Nav_Writer& nav,
                                         const rinex::File_Name_Parts& name) {
    const std::string path = folder_ + "/" + rinex::Nav_File_Name(name);
    const std::string temporary = folder_ + "/." + rinex::Site_Code(station_) +
                                  std::to_string(receiver_digit_) + "_" +
                                  std::to_string(::getpid()) + ".nav.part.rnx";
    std::string why;
    if (!nav.Write(temporary, &why) || !std::filesystem::is_regular_file(temporary)) {
        std::remove(temporary.c_str());
        return "cannot write " + path + (why.empty() ? "" : " (" + why + ")");
    }
    std::vector<std::string> made;
    if (!Publish_Rinex({temporary, path, station_, name.start, false}, output_, &made, &why))
        return why;
    nav_paths_.insert(nav_paths_.end(), made.begin(), made.end());
    return "";
}

rinex::File_Name_Parts Receiver_Rinex::Name_Parts() const {
    rinex::File_Name_Parts name;
    name.station = station_;
    name.monument = receiver_digit_ / 10 % 10;
    name.receiver = receiver_digit_ % 10;
    return name;
}

bool Receiver_Rinex::Close(const std::string& model, const std::string& serial,
                           const std::string& firmware, std::string* error) {
    std::string problems;
    const auto fail = [&problems](const std::string& what) {
        if (!what.empty()) problems += (problems.empty() ? "" : "; ") + what;
    };
    Set_Identity(model, serial, firmware);
    fail(period_problems_);
    if (utc_) {
        const rinex::Gps_Utc utc = rinex::Utc_From(*utc_, week_);
        nav_->Set(utc);
        for (Nav_File& nav : earlier_navs_) nav.writer->Set(utc);
        leap_ = utc.leap;
    }
    // The navigation file spans every observation file, or starts at the first record's time.
    rinex::File_Name_Parts name = Name_Parts();
    std::optional<double> first, last;
    for (const Obs_File& file : obs_) {
        const rinex::Rinex_Obs_Writer& obs = *file.writer;
        if (!obs.First_Time()) continue;
        const double from = obs.First_Time()->secondsSinceGPS();
        const double to = obs.Last_Time()->secondsSinceGPS() + obs.Interval();
        first = first ? std::min(*first, from) : from;
        last = last ? std::max(*last, to) : to;
    }
    if (first) {
        name.start = Gps_Time(*first);
        name.period = std::max(*last - *first, 1.0);
    } else if (first_time_) {
        name.start = Gps_Time(*first_time_);
    }
    for (Obs_File& file : obs_) fail(Close_Obs(file));
    if (output_.period > 0.0) {
        name.period = output_.period;
        for (Nav_File& nav : earlier_navs_) {
            name.start = Gps_Time(nav.period_start);
            fail(Complete_Nav(*nav.writer, name));
        }
        earlier_navs_.clear();
        if (first || first_time_)
            name.start = Gps_Time(obs_.empty() ? Period_Start(*first_time_) : nav_period_);
    }
    if (nav_->Gps_Count() + nav_->Glonass_Count() > 0 || first) {
        if (!first && !first_time_)
            fail("no record carried a time to name the navigation file by");
        else
            fail(Complete_Nav(*nav_, name));
    }
    if (error) *error = problems;
    return problems.empty();
}
