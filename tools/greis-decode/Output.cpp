#include "Output.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <nlohmann/json.hpp>

#include "kernel/mTime.h"

namespace {

using json = nlohmann::ordered_json;

void Append(std::string& s, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& s, const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n > 0) s.append(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

// A fixed-point number: the per-satellite values are most of the text, and printf is slow.
void Append_Fixed(std::string& s, double v, int decimals) {
    char buffer[64];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
    s.append(buffer, r.ec == std::errc() ? r.ptr : buffer);
}

// "2025-06-01 12:00:00.000" of seconds since the start of GPS time.
std::string Calendar(double t, char separator = ' ') {
    const mTime m(t);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d%c%02d:%02d:%06.3f", m.get_year(),
                  m.get_month(), m.get_day(), separator, m.get_hour(), m.get_min(), m.get_secs());
    return text;
}

// GPS satellites carry their PRN, GLONASS satellites their orbital slot + 37.
std::string Satellite_Name(int number) {
    char text[16];
    if (number > 37)
        std::snprintf(text, sizeof text, "R%02d", number - 37);
    else
        std::snprintf(text, sizeof text, "G%02d", number);
    return text;
}

const char* const SIGNAL_NAMES[3] = {"CA", "P1", "P2"};

}  // namespace

void Output::Line(const std::string& line) {
    if (failed_) return;
    if (std::fwrite(line.data(), 1, line.size(), out_) != line.size()) failed_ = true;
}

void Output::Flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (std::fflush(out_) != 0) failed_ = true;
}

void Output::Receiver(const char* model, const char* id, const char* firmware) {
    std::lock_guard<std::mutex> lock(mutex_);
    buffer_.clear();
    if (json_) {
        buffer_ =
            json{{"type", "receiver"}, {"model", model}, {"id", id}, {"firmware", firmware}}.dump(
                -1, ' ', false, json::error_handler_t::replace);
        buffer_ += '\n';
    } else {
        Append(buffer_, "RECEIVER model \"%s\"  id \"%s\"  firmware \"%s\"\n", model, id, firmware);
    }
    Line(buffer_);
}

void Output::Epoch(const EPO_DATA& epoch) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Gps_Time time = epoch.ReadGPSTime();
    const double t = time.secondsSinceGPS();
    const int count = std::max(0, epoch.ReadUint8Epo(EPO_SAT_COUNT));
    buffer_.clear();
    if (json_) {
        json sats = json::array();
        for (int s = 0; s < count; ++s) {
            const int number = epoch.ReadUint8Obs(OBS_SAT_NUMBER, s);
            json sat{{"sat", Satellite_Name(number)}};
            sat["el"] = epoch.Holds(OBS_ELEVATION, s) ? json(epoch.ReadDoubleObs(OBS_ELEVATION, s))
                                                      : json(nullptr);
            sat["az"] = epoch.Holds(OBS_AZIMUTH, s) ? json(epoch.ReadDoubleObs(OBS_AZIMUTH, s))
                                                    : json(nullptr);
            for (int k = 0; k < 3; ++k) {
                const int q = epoch.ReadUint8Obs(OBS_QUALITY_CA + k, s);
                if (q == 255 || q < 0) {
                    sat[SIGNAL_NAMES[k]] = nullptr;
                    continue;
                }
                json signal;
                auto put = [&](const char* key, int type, bool is_float) {
                    if (!epoch.Holds(type, s))
                        signal[key] = nullptr;
                    else if (is_float)
                        signal[key] = epoch.ReadFloatObs(type, s);
                    else
                        signal[key] = epoch.ReadDoubleObs(type, s);
                };
                put("code", OBS_CODE_CA + k, false);
                put("phase", OBS_PHASE_CA + k, false);
                put("doppler", OBS_DOPPLER_CA + k, true);
                put("snr", OBS_SNR_CA + k, true);
                signal["lli"] = (q & 1) != 0;
                sat[SIGNAL_NAMES[k]] = std::move(signal);
            }
            sats.push_back(std::move(sat));
        }
        buffer_ = json{{"type", "epoch"},
                       {"week", time.gps_week},
                       {"sow", time.gps_second},
                       {"time", Calendar(t, 'T')},
                       {"sats", std::move(sats)}}
                      .dump();
        buffer_ += '\n';
    } else {
        Append(buffer_, "EPOCH %s  week %u  sow %.3f  sats %d\n", Calendar(t).c_str(),
               time.gps_week, time.gps_second, count);
        for (int s = 0; s < count; ++s) {
            Append(buffer_, "  %s", Satellite_Name(epoch.ReadUint8Obs(OBS_SAT_NUMBER, s)).c_str());
            if (epoch.Holds(OBS_ELEVATION, s) && epoch.Holds(OBS_AZIMUTH, s))
                Append(buffer_, " el %3.0f az %3.0f", epoch.ReadDoubleObs(OBS_ELEVATION, s),
                       epoch.ReadDoubleObs(OBS_AZIMUTH, s));
            else
                buffer_ += " el   - az   -";
            for (int k = 0; k < 3; ++k) {
                const int q = epoch.ReadUint8Obs(OBS_QUALITY_CA + k, s);
                if (q == 255 || q < 0) {
                    Append(buffer_, " | %s -", SIGNAL_NAMES[k]);
                    continue;
                }
                Append(buffer_, " | %s", SIGNAL_NAMES[k]);
                // Values the epoch does not hold (their record was refused) show as "-".
                auto value = [&](const char* key, int type, int decimals, bool is_float) {
                    if (!epoch.Holds(type, s)) {
                        Append(buffer_, " %s -", key);
                        return;
                    }
                    const double v = is_float ? static_cast<double>(epoch.ReadFloatObs(type, s))
                                              : epoch.ReadDoubleObs(type, s);
                    buffer_ += ' ';
                    buffer_ += key;
                    buffer_ += ' ';
                    Append_Fixed(buffer_, v, decimals);
                };
                value("C", OBS_CODE_CA + k, 3, false);
                value("L", OBS_PHASE_CA + k, 3, false);
                if (q & 1) buffer_ += " LLI";
                value("D", OBS_DOPPLER_CA + k, 3, true);
                value("S", OBS_SNR_CA + k, 0, true);
            }
            buffer_ += '\n';
        }
    }
    Line(buffer_);
}

void Output::Position_Record(const Position& p) {
    std::lock_guard<std::mutex> lock(mutex_);
    double x = 0, y = 0, z = 0, t = 0;
    p.Read_WGS(x, y, z);
    p.Read_Time(t);
    const Gps_Time time(t);
    buffer_.clear();
    if (json_) {
        buffer_ = json{{"type", "position"},
                       {"week", time.gps_week},
                       {"sow", time.gps_second},
                       {"time", Calendar(t, 'T')},
                       {"x", x},
                       {"y", y},
                       {"z", z},
                       {"solution", Position::Get_Solution_Name(p.Get_Solution())}}
                      .dump();
        buffer_ += '\n';
    } else {
        Append(buffer_, "POSITION %s  week %u  sow %.3f  X %.3f  Y %.3f  Z %.3f  %s\n",
               Calendar(t).c_str(), time.gps_week, time.gps_second, x, y, z,
               Position::Get_Solution_Name(p.Get_Solution()));
    }
    Line(buffer_);
}

void Output::Almanac(const almanac& a) {
    std::lock_guard<std::mutex> lock(mutex_);
    buffer_.clear();
    const std::string sat = Satellite_Name(a.sat);
    if (json_) {
        buffer_ = json{{"type", "almanac"}, {"sat", sat},         {"week", a.week},
                       {"toa", a.toa},      {"health", a.health}, {"sqrt_a", a.sqrt_a},
                       {"ecc", a.ecc},      {"inc", a.inc},       {"omega0", a.omega0},
                       {"omega", a.omega},  {"m0", a.m0},         {"omega_dot", a.omega_dot},
                       {"af0_ns", a.af0},   {"af1_ns_s", a.af1},  {"receipt", a.receipt_time}}
                      .dump();
        buffer_ += '\n';
    } else {
        Append(buffer_,
               "ALMANAC %s  week %d  toa %d  health %u  sqrtA %.4f  e %.6f  i %.6f  Omega0 %.6f  "
               "omega %.6f  M0 %.6f  Omegadot %.4e  af0 %.1f ns  af1 %.4f ns/s  received %s\n",
               sat.c_str(), a.week, a.toa, a.health, a.sqrt_a, a.ecc, a.inc, a.omega0, a.omega,
               a.m0, a.omega_dot, a.af0, a.af1, Calendar(a.receipt_time).c_str());
    }
    Line(buffer_);
}

void Output::Ephemeris(const KeplerData& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    buffer_.clear();
    const std::string sat = Satellite_Name(e.sat);
    if (json_) {
        buffer_ = json{{"type", "ephemeris"}, {"sat", sat},
                       {"week", e.week},      {"toe", e.toe},
                       {"toc", e.toc},        {"iode", e.iode},
                       {"iodc", e.iodc},      {"health", e.health},
                       {"ura", e.ura},        {"a", e.a},
                       {"ecc", e.ecc},        {"i0", e.i0},
                       {"omega0", e.omega0},  {"omega", e.omega},
                       {"m0", e.m0},          {"omega_dot", e.omega_dot},
                       {"idot", e.idot},      {"delta_n", e.delta_n},
                       {"crs", e.crs},        {"crc", e.crc},
                       {"cus", e.cus},        {"cuc", e.cuc},
                       {"cis", e.cis},        {"cic", e.cic},
                       {"af0", e.af0},        {"af1", e.af1},
                       {"af2", e.af2},        {"tgd", e.tgd},
                       {"tow", e.tow}}
                      .dump();
        buffer_ += '\n';
    } else {
        Append(buffer_,
               "EPHEMERIS %s  week %d  toe %.0f  toc %.0f  IODE %d  IODC %d  health %d  "
               "A %.3f  e %.9f  i0 %.9f  Omega0 %.9f  omega %.9f  M0 %.9f  af0 %.4e  af1 %.4e\n",
               sat.c_str(), e.week, e.toe, e.toc, e.iode, e.iodc, e.health, e.a, e.ecc, e.i0,
               e.omega0, e.omega, e.m0, e.af0, e.af1);
    }
    Line(buffer_);
}

void Output::Glonass_Ephemeris(const GlonassEph& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    buffer_.clear();
    char sat[16];
    std::snprintf(sat, sizeof sat, "R%02u", e.slot);
    const Gps_Time ref(static_cast<double>(e.ref_time));
    if (json_) {
        buffer_ = json{{"type", "glonass_ephemeris"},
                       {"sat", sat},
                       {"channel", e.freq_channel},
                       {"week", e.week},
                       {"ref_time", e.ref_time},
                       {"tb_gps", e.tb_gps},
                       {"x", e.x},
                       {"y", e.y},
                       {"z", e.z},
                       {"vx", e.vx},
                       {"vy", e.vy},
                       {"vz", e.vz},
                       {"ax", e.ax},
                       {"ay", e.ay},
                       {"az", e.az},
                       {"tau_n", e.tau_n},
                       {"gamma_n", e.gamma_n},
                       {"tau_c", e.tau_c},
                       {"health", e.health},
                       {"age", e.age},
                       {"leap_seconds", e.leap_seconds},
                       {"receipt", e.receipt_time}}
                      .dump();
        buffer_ += '\n';
    } else {
        Append(buffer_,
               "GLONASS-EPHEMERIS %s  channel %d  reference %s (week %u sow %.0f)  "
               "X %.3f  Y %.3f  Z %.3f m  VX %.4f  VY %.4f  VZ %.4f m/s  tau_n %.4e  health %u\n",
               sat, e.freq_channel, Calendar(e.ref_time).c_str(), ref.gps_week, ref.gps_second, e.x,
               e.y, e.z, e.vx, e.vy, e.vz, static_cast<double>(e.tau_n), e.health);
    }
    Line(buffer_);
}

void Output::Utc(const UTCT& u) {
    std::lock_guard<std::mutex> lock(mutex_);
    buffer_.clear();
    if (json_) {
        buffer_ = json{{"type", "utc"},      {"a0", u.a0},
                       {"a1", u.a1},         {"tot", u.tot},
                       {"wnt", u.wnt},       {"dt_ls", u.dt_ls},
                       {"wn_lsf", u.wn_lsf}, {"dn", u.dn},
                       {"dt_lsf", u.dt_lsf}, {"receipt", u.receipt_time}}
                      .dump();
        buffer_ += '\n';
    } else {
        Append(buffer_,
               "UTC  GPS-UTC %d s  A0 %.4e  A1 %.4e  tot %.0f  WNt %d  next %d s at week %d day %d"
               "  received %s\n",
               u.dt_ls, u.a0, u.a1, u.tot, u.wnt, u.dt_lsf, u.wn_lsf, u.dn,
               Calendar(u.receipt_time).c_str());
    }
    Line(buffer_);
}

void Output::Iono(const IONOT& i) {
    std::lock_guard<std::mutex> lock(mutex_);
    buffer_.clear();
    if (json_) {
        buffer_ = json{{"type", "iono"},
                       {"alpha", {i.alpha[0], i.alpha[1], i.alpha[2], i.alpha[3]}},
                       {"beta", {i.beta[0], i.beta[1], i.beta[2], i.beta[3]}},
                       {"receipt", i.receipt_time}}
                      .dump();
        buffer_ += '\n';
    } else {
        Append(buffer_, "IONO  alpha %.4e %.4e %.4e %.4e  beta %.4e %.4e %.4e %.4e  received %s\n",
               i.alpha[0], i.alpha[1], i.alpha[2], i.alpha[3], i.beta[0], i.beta[1], i.beta[2],
               i.beta[3], Calendar(i.receipt_time).c_str());
    }
    Line(buffer_);
}

void Output::Event(const Event_Data& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    buffer_.clear();
    const std::string text(e.text, strnlen(e.text, sizeof e.text));
    if (json_) {
        buffer_ = json{{"type", "event"}, {"kind", e.kind}, {"text", text}}.dump(
            -1, ' ', false, json::error_handler_t::replace);
        buffer_ += '\n';
    } else {
        Append(buffer_, "EVENT kind %d  \"%s\"\n", e.kind, text.c_str());
    }
    Line(buffer_);
}
