#include "rinex/Rinex_Obs_Writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "rinex/Rinex_Fields.h"

namespace rinex {

namespace {

constexpr int FIELD = 14;  // F14.3
constexpr int DECIMALS = 3;
// F14.3 holds -999999999.999 to 9999999999.999; a phase beyond is brought back by whole
// 1e9 cycles (RINEX 3.04, table A3).
constexpr double PHASE_CLIP = 1e9;

constexpr int VALUE_COLUMNS = FIELD + 2;  // F14.3, loss of lock, signal strength

// One F14.3 value with its loss-of-lock and signal-strength digits (0: blank) into its blank
// columns; a value that is absent or does not fit leaves them blank. Moves *line_end past what
// it wrote.
void Put_Value(char* columns, const std::optional<double>& value, int lli, int ssi,
               char** line_end) {
    if (!value || !Put_Fixed(columns, *value, FIELD, DECIMALS)) return;
    if (lli) columns[FIELD] = static_cast<char>('0' + lli);
    if (ssi) columns[FIELD + 1] = static_cast<char>('0' + ssi);
    *line_end = columns + FIELD + (ssi ? 2 : lli ? 1 : 0);
}

std::string Time_Record(const Gps_Time& t) {
    const Calendar_Time c = Calendar(t, 1e-7);
    char text[64];
    std::snprintf(text, sizeof text, "%6d%6d%6d%6d%6d%13.7f     GPS", c.year, c.month, c.day,
                  c.hour, c.minute, c.second);
    return text;
}

std::string Pad(const std::string& text, size_t width) {
    std::string out = text.substr(0, width);
    out.resize(width, ' ');
    return out;
}

const char* System_Name(char system) {
    switch (system) {
        case 'G':
            return "G (GPS)";
        case 'R':
            return "R (GLONASS)";
        case 'E':
            return "E (GALILEO)";
        case 'S':
            return "S (SBAS PAYLOAD)";
        case 'J':
            return "J (QZSS)";
        case 'C':
            return "C (BDS)";
        case 'I':
            return "I (IRNSS)";
        case 'M':
            return "M (MIXED)";
        default:
            return "";
    }
}

}  // namespace

Rinex_Obs_Writer::Rinex_Obs_Writer(Obs_Header header, std::string part_path)
    : header_(std::move(header)), part_path_(std::move(part_path)) {
    part_ = std::fopen(part_path_.c_str(), "w+b");
    if (!part_) {
        Fail("cannot create " + part_path_);
        return;
    }
    // A buffer of our own: given none, the C library ignores the size and writes 4 KiB at a
    // time, a system call for every epoch or two.
    part_buffer_ = std::make_unique<char[]>(PART_BUFFER);
    std::setvbuf(part_, part_buffer_.get(), _IOFBF, PART_BUFFER);
}

Rinex_Obs_Writer::~Rinex_Obs_Writer() {
    if (part_) std::fclose(part_);
}

void Rinex_Obs_Writer::Fail(const std::string& what) {
    if (!error_.empty()) return;
    error_ = what + (errno ? std::string(": ") + std::strerror(errno) : std::string());
}

const System_Signals* Rinex_Obs_Writer::System(char id) const {
    for (const auto& s : header_.systems)
        if (s.system == id) return &s;
    return nullptr;
}

double Rinex_Obs_Writer::Interval() const {
    return header_.interval > 0.0 ? header_.interval : shortest_step_;
}

void Rinex_Obs_Writer::Lay_Out_Lines() {
    for (const unsigned char letter : laid_out_) lines_[letter] = {};
    laid_out_.clear();
    for (const System_Signals& s : header_.systems) {
        const auto letter = static_cast<unsigned char>(s.system);
        if (letter >= lines_.size() || lines_[letter].system) continue;
        laid_out_.push_back(letter);
        size_t values = 0;
        for (const Signal_Type& type : s.signals)
            values +=
                size_t{type.code} + size_t{type.phase} + size_t{type.doppler} + size_t{type.snr};
        lines_[letter] = {&s, values};
    }
}

bool Rinex_Obs_Writer::Writable(const Satellite_Obs& sat) const {
    const auto letter = static_cast<unsigned char>(sat.system);
    return sat.number >= 1 && sat.number <= 99 && letter < lines_.size() && lines_[letter].system;
}

void Rinex_Obs_Writer::Append_Satellite(std::string& out, const Satellite_Obs& sat) {
    const Line_Layout& line = lines_[static_cast<unsigned char>(sat.system)];
    const System_Signals* system = line.system;
    // The line is sized once, blank, and each value written into its columns.
    const size_t at = out.size();
    out.resize(at + 3 + line.values * VALUE_COLUMNS, ' ');
    char* p = &out[at];
    *p++ = sat.system;
    *p++ = static_cast<char>('0' + sat.number / 10);
    *p++ = static_cast<char>('0' + sat.number % 10);
    // The line ends after the last value written: the blank fields after it are left out.
    char* line_end = p;
    static const Signal_Values none;
    const size_t types = system->signals.size(), given = sat.signals.size();
    for (size_t i = 0; i < types; ++i) {
        const Signal_Type& type = system->signals[i];
        const Signal_Values& v = i < given ? sat.signals[i] : none;
        // The strength digit goes with the phase, or with the code of a signal without one; the
        // loss-of-lock digit only with the phase (RINEX 3.04, table A3, notes 1 to 3).
        const int ssi = v.snr ? Signal_Strength_Digit(*v.snr) : 0;
        if (type.code) {
            Put_Value(p, v.code, 0, type.phase ? 0 : ssi, &line_end);
            p += VALUE_COLUMNS;
        }
        if (type.phase) {
            std::optional<double> phase = v.phase;
            int lli = v.loss_of_lock ? 1 : 0;
            if (phase) {
                const uint32_t key = static_cast<uint32_t>(sat.system) << 24 |
                                     static_cast<uint32_t>(sat.number) << 8 |
                                     static_cast<uint32_t>(i);
                const bool fits = *phase > -PHASE_CLIP && *phase < 10.0 * PHASE_CLIP;
                const double clip = fits ? 0.0 : std::trunc(*phase / PHASE_CLIP) * PHASE_CLIP;
                // Clipping is rare: the table holds only the signals clipped now.
                if (clip != 0.0 || !phase_clip_.empty()) {
                    const auto it = phase_clip_.find(key);
                    const double before = it == phase_clip_.end() ? 0.0 : it->second;
                    if (clip != before) lli |= 1;
                    if (clip != 0.0)
                        phase_clip_[key] = clip;
                    else if (it != phase_clip_.end())
                        phase_clip_.erase(it);
                }
                *phase -= clip;
            }
            Put_Value(p, phase, lli, ssi, &line_end);
            p += VALUE_COLUMNS;
        }
        if (type.doppler) {
            Put_Value(p, v.doppler, 0, 0, &line_end);
            p += VALUE_COLUMNS;
        }
        if (type.snr) {
            Put_Value(p, v.snr, 0, 0, &line_end);
            p += VALUE_COLUMNS;
        }
    }
    out.resize(static_cast<size_t>(line_end - out.data()));
    out += '\n';
}

std::string Rinex_Obs_Writer::Epoch_Text(const Epoch& epoch) {
    std::string out;
    Append_Epoch(out, epoch);
    return out;
}

void Rinex_Obs_Writer::Append_Epoch(std::string& out, const Epoch& epoch) {
    // The epoch line counts the records that follow in three digits: at most 999 go out.
    constexpr size_t MOST = 999;
    const bool events = epoch.flag >= 2 && epoch.flag <= 5;
    if (!events) Lay_Out_Lines();
    size_t count = 0;
    if (events) {
        count = std::min(epoch.event_lines.size(), MOST);
    } else {
        for (const auto& sat : epoch.satellites) count += Writable(sat) ? 1 : 0;
        count = std::min(count, MOST);
    }
    const Calendar_Time c = calendar_.At(epoch.time, 1e-7);
    // "> %04d %02d %02d %02d %02d%11.7f  %d%3zu": written digit by digit, for every epoch (a
    // formatted print of it costs more than its satellites' values). The seconds are whole
    // tenths of microseconds already, so rounding them again changes nothing.
    char line[] = "> 0000 00 00 00 00             0  0\n";
    const auto put_digits = [&line](size_t end, unsigned value, size_t digits) {
        for (size_t i = 0; i < digits; ++i, value /= 10)
            line[end - i] = static_cast<char>('0' + value % 10);
    };
    const bool calendar_fits =
        c.year >= 0 && c.year <= 9999 && c.second >= 0.0 && Put_Fixed(line + 18, c.second, 11, 7);
    if (calendar_fits) {
        put_digits(5, static_cast<unsigned>(c.year), 4);
        put_digits(8, static_cast<unsigned>(c.month), 2);
        put_digits(11, static_cast<unsigned>(c.day), 2);
        put_digits(14, static_cast<unsigned>(c.hour), 2);
        put_digits(17, static_cast<unsigned>(c.minute), 2);
        line[31] = static_cast<char>('0' + std::clamp(epoch.flag, 0, 6));
        line[32] = count >= 100 ? static_cast<char>('0' + count / 100) : ' ';
        line[33] = count >= 10 ? static_cast<char>('0' + count / 10 % 10) : ' ';
        line[34] = static_cast<char>('0' + count % 10);
        out.append(line, sizeof line - 1);
    } else {
        char text[96];
        const int n = std::snprintf(text, sizeof text, "> %04d %02d %02d %02d %02d%11.7f  %d%3zu\n",
                                    c.year, c.month, c.day, c.hour, c.minute, c.second,
                                    std::clamp(epoch.flag, 0, 6), count);
        out.append(
            text, static_cast<size_t>(std::max(0, std::min(n, static_cast<int>(sizeof text) - 1))));
    }
    size_t written = 0;
    if (events) {
        for (const auto& record : epoch.event_lines) {
            if (written++ == count) break;
            out += record;
            if (record.empty() || record.back() != '\n') out += '\n';
        }
        return;
    }
    for (const auto& sat : epoch.satellites) {
        if (!Writable(sat)) continue;
        if (written++ == count) break;
        Append_Satellite(out, sat);
    }
}

bool Rinex_Obs_Writer::Add(const Epoch& epoch) {
    if (!part_) return false;
    if (epoch.flag < 0 || epoch.flag > 6) {  // no such epoch flag
        ++refused_;
        return false;
    }
    const bool observations = epoch.flag == 0 || epoch.flag == 1;
    if (observations) {
        if (last_ && !(epoch.time > *last_)) {
            ++refused_;
            return false;
        }
        if (last_) {
            const double step = epoch.time - *last_;
            if (shortest_step_ == 0.0 || step < shortest_step_) shortest_step_ = step;
        }
        if (!first_) first_ = epoch.time;
        last_ = epoch.time;
        ++epochs_;
    }
    text_.clear();
    if (!header_room_) {
        // Room for the header before the epochs, as it will most likely stand at Close: then
        // Close writes it there and the part file becomes the file, else the epochs are copied
        // after it. Left unclosed, the part file reads as a RINEX file of its epochs.
        text_ = Header_Text_Of(Likely_Header(), first_ ? *first_ : epoch.time,
                               last_ ? *last_ : epoch.time, Interval() > 0.0 ? Interval() : 1.0);
        header_room_ = text_.size();
    }
    Append_Epoch(text_, epoch);
    if (std::fwrite(text_.data(), 1, text_.size(), part_) != text_.size()) {
        Fail("cannot write " + part_path_);
        return false;
    }
    return true;
}

Obs_Header Rinex_Obs_Writer::Likely_Header() const {
    // A file of hours comes to know the leap seconds and every slot of today's GLONASS
    // constellation; the values do not matter here, only the lines.
    Obs_Header h = header_;
    if (!h.leap_seconds) h.leap_seconds = Leap_Seconds{};
    for (int slot = 1; slot <= 24; ++slot) h.glonass_channels.try_emplace(slot, 0);
    return h;
}

std::string Rinex_Obs_Writer::Header_Text() const {
    return Header_Text_Of(header_, first_, last_, Interval());
}

std::string Rinex_Obs_Writer::Header_Text_Of(const Obs_Header& h, std::optional<Gps_Time> first,
                                             std::optional<Gps_Time> last, double interval) {
    std::string out;
    char text[128];
    const char system = h.systems.size() == 1 ? h.systems[0].system : 'M';
    std::snprintf(text, sizeof text, "%9.2f%11s%-20s%-20s", 3.04, "", "OBSERVATION DATA",
                  System_Name(system));
    out += Header_Line(text, "RINEX VERSION / TYPE");
    out += Header_Line(Pad(h.program, 20) + Pad(h.run_by, 20) +
                           Pad(h.creation_date.empty() ? Creation_Date_Now() : h.creation_date, 20),
                       "PGM / RUN BY / DATE");
    for (const auto& c : h.comments) out += Header_Line(c, "COMMENT");
    out += Header_Line(h.marker_name, "MARKER NAME");
    if (!h.marker_number.empty()) out += Header_Line(h.marker_number, "MARKER NUMBER");
    if (!h.marker_type.empty()) out += Header_Line(h.marker_type, "MARKER TYPE");
    out += Header_Line(Pad(h.observer, 20) + Pad(h.agency, 40), "OBSERVER / AGENCY");
    out += Header_Line(
        Pad(h.receiver_number, 20) + Pad(h.receiver_type, 20) + Pad(h.receiver_version, 20),
        "REC # / TYPE / VERS");
    out += Header_Line(Pad(h.antenna_number, 20) + Pad(h.antenna_type, 20), "ANT # / TYPE");
    std::snprintf(text, sizeof text, "%14.4f%14.4f%14.4f", h.approx_position[0],
                  h.approx_position[1], h.approx_position[2]);
    out += Header_Line(text, "APPROX POSITION XYZ");
    std::snprintf(text, sizeof text, "%14.4f%14.4f%14.4f", h.antenna_delta[0], h.antenna_delta[1],
                  h.antenna_delta[2]);
    out += Header_Line(text, "ANTENNA: DELTA H/E/N");

    bool any_snr = false;
    for (const auto& s : h.systems) {
        std::vector<std::string> codes;
        for (const auto& t : s.signals) {
            if (t.code) codes.push_back("C" + t.band_attribute);
            if (t.phase) codes.push_back("L" + t.band_attribute);
            if (t.doppler) codes.push_back("D" + t.band_attribute);
            if (t.snr) codes.push_back("S" + t.band_attribute), any_snr = true;
        }
        // 13 codes a line, the rest on continuation lines.
        for (size_t i = 0; i < codes.size() || i == 0; i += 13) {
            std::string line = i == 0 ? std::string(1, s.system) + "  " +
                                            Integer(static_cast<long long>(codes.size()), 3)
                                      : std::string(6, ' ');
            for (size_t k = i; k < codes.size() && k < i + 13; ++k) line += " " + Pad(codes[k], 3);
            out += Header_Line(line, "SYS / # / OBS TYPES");
        }
    }
    if (any_snr) out += Header_Line("DBHZ", "SIGNAL STRENGTH UNIT");
    if (interval > 0.0) {
        std::snprintf(text, sizeof text, "%10.3f", interval);
        out += Header_Line(text, "INTERVAL");
    }
    if (first) out += Header_Line(Time_Record(*first), "TIME OF FIRST OBS");
    if (last) out += Header_Line(Time_Record(*last), "TIME OF LAST OBS");

    for (const auto& s : h.systems) {
        bool any_phase = false;
        for (const auto& t : s.signals) any_phase = any_phase || t.phase;
        if (!any_phase) continue;
        if (!s.phase_alignment_known) {
            out += Header_Line(std::string(1, s.system), "SYS / PHASE SHIFT");
            continue;
        }
        for (const auto& t : s.signals) {
            if (!t.phase) continue;
            std::string line = std::string(1, s.system) + " " + Pad("L" + t.band_attribute, 3);
            if (t.phase_shift) {
                std::snprintf(text, sizeof text, " %8.5f", *t.phase_shift);
                line += text;
            }
            out += Header_Line(line, "SYS / PHASE SHIFT");
        }
    }

    if (std::any_of(h.systems.begin(), h.systems.end(),
                    [](const System_Signals& s) { return s.system == 'R'; })) {
        std::vector<std::string> entries;
        for (const auto& [slot, channel] : h.glonass_channels) {
            if (slot < 1 || slot > 99) continue;
            std::snprintf(text, sizeof text, "R%02d %2d ", slot, channel);
            entries.push_back(text);
        }
        for (size_t i = 0; i < entries.size() || i == 0; i += 8) {
            std::string line = i == 0 ? Integer(static_cast<long long>(entries.size()), 3) + " "
                                      : std::string(4, ' ');
            for (size_t k = i; k < entries.size() && k < i + 8; ++k) line += entries[k];
            out += Header_Line(line, "GLONASS SLOT / FRQ #");
        }
        // The record names the four codes always, each with its bias where it is known.
        std::string biases;
        static const char* const CODES[4] = {"C1C", "C1P", "C2C", "C2P"};
        for (size_t k = 0; k < 4; ++k) {
            const std::optional<double>& bias = h.glonass_code_phase_bias[k];
            if (bias)
                std::snprintf(text, sizeof text, " %s %8.3f", CODES[k], *bias);
            else
                std::snprintf(text, sizeof text, " %s %8s", CODES[k], "");
            biases += text;
        }
        out += Header_Line(biases, "GLONASS COD/PHS/BIS");
    }
    if (h.leap_seconds) {
        const Leap_Seconds& l = *h.leap_seconds;
        std::string line = Integer(l.current, 6);
        if (l.future && l.week && l.day)
            line += Integer(*l.future, 6) + Integer(*l.week, 6) + Integer(*l.day, 6);
        out += Header_Line(line, "LEAP SECONDS");
    }
    out += Header_Line("", "END OF HEADER");
    return out;
}

bool Rinex_Obs_Writer::Close(const std::string& path) {
    if (!part_) return false;
    errno = 0;
    if (std::fflush(part_) != 0) Fail("cannot write " + part_path_);
    const std::string header = Header_Text();
    const int from = ::fileno(part_);
    struct stat part_status {};
    if (header_room_ == header.size() && ::fstat(from, &part_status) == 0 &&
        S_ISREG(part_status.st_mode)) {
        // The room kept fits the header: written there, the part file is the file.
        const bool ok = ::pwrite(from, header.data(), header.size(), 0) ==
                            static_cast<ssize_t>(header.size()) &&
                        std::fclose(part_) == 0;
        part_ = nullptr;
        if (!ok || std::rename(part_path_.c_str(), path.c_str()) != 0) {
            Fail("cannot write " + path);
            std::remove(part_path_.c_str());
            return false;
        }
        return Good();
    }
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        Fail("cannot create " + path);
        return false;
    }
    bool ok =
        std::fwrite(header.data(), 1, header.size(), out) == header.size() && std::fflush(out) == 0;
    // The epochs follow the header, copied inside the kernel where it can (the file system may
    // even share the blocks), else through a buffer.
    const int to = ::fileno(out);
    off_t offset = static_cast<off_t>(header_room_.value_or(0));
    bool copied = false;
    while (ok) {
        const ssize_t n = ::copy_file_range(from, &offset, to, nullptr, 1 << 30, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            copied = n == 0;
            break;
        }
    }
    if (ok && !copied) {
        std::fseek(part_, static_cast<long>(offset), SEEK_SET);
        std::fseek(out, 0, SEEK_END);
        std::vector<char> chunk(1 << 20);
        while (ok) {
            const size_t n = std::fread(chunk.data(), 1, chunk.size(), part_);
            if (n == 0) break;
            ok = std::fwrite(chunk.data(), 1, n, out) == n;
        }
        ok = ok && !std::ferror(part_);
    }
    ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        Fail("cannot write " + path);
        return false;
    }
    std::fclose(part_);
    part_ = nullptr;
    std::remove(part_path_.c_str());
    return Good();
}

}  // namespace rinex
