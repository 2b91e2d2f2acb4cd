#include "sim/Receiver_Simulator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kernel/mTime.h"
#include "sim/Gps_Orbit.h"
#include "sim/GreisWriter.h"

namespace sim {

namespace {

constexpr double DEG = 3.14159265358979323846 / 180.0;
constexpr double LEAP_SECONDS = 18.0;  // GPS - UTC in force since 2017
constexpr int MAX_TRACKED = 24;        // the decoder's satellite limit per epoch
constexpr double NAV_TOE_STEP = 7200.0;

uint64_t Mix(uint64_t x) {  // splitmix64
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

double Semicircles(double radians) {
    return radians / GPS_PI;
}

std::vector<uint8_t> Bytes(const GreisBody& b) {
    return b.data();
}

}  // namespace

double Default_Start() {
    return static_cast<double>(mTime(2025, 6, 1, 12, 0, 0.0).get_roguetime());
}

double Satellite_Truth::Frequency(int k) const {
    if (glonass) return k == L2P ? Glonass_L2(channel) : Glonass_L1(channel);
    return k == L2P ? GPS_L2 : GPS_L1;
}

bool Epoch_Truth::Damaged(const std::string& id) const {
    return std::find(damaged.begin(), damaged.end(), id) != damaged.end();
}

std::string Receiver_Simulator::Default_Enable(double r) {
    const double d = std::min(std::max(r, 10.0), 5.0 * r);
    char text[512];
    std::snprintf(text, sizeof text,
                  ",,/msg/jps/{RT,RD:%.1f,SI,NN,rc,r1,r2,pc,p1,p2,DC,D1,D2,EC,E2,EL,AZ,PO,TC,ET,"
                  "JP:3600,MF:3600,PM:3600,UO,IO,GE,NE,GA,NA}:%.1f",
                  d, r);
    return text;
}

Receiver_Simulator::Receiver_Simulator(const Sim_Config& config)
    : config_(config), physics_(Mix(config.seed)), faults_(Mix(config.seed ^ 0xFA17ull)) {
    if (config_.start <= 0.0) config_.start = Default_Start();
    if (config_.interval <= 0.0) config_.interval = 1.0;
    config_.gps_satellites = std::clamp(config_.gps_satellites, 1, 32);
    time_ = config_.start;
    const int week = static_cast<int>(time_ / SECONDS_PER_WEEK);
    const double toe = std::floor(std::fmod(time_, SECONDS_PER_WEEK) / NAV_TOE_STEP) * NAV_TOE_STEP;
    gps_ = Make_Gps_Constellation(config_.gps_satellites, week, toe, config_.seed);
    if (config_.glonass) glonass_ = Make_Glonass_Constellation(time_, config_.seed);
    for (const auto& e : gps_) sats_.push_back({false, e.sat, e.sat, 0, &e, nullptr});
    for (const auto& o : glonass_)
        sats_.push_back({true, o.slot, 45 + o.channel, o.channel, nullptr, &o});
    arcs_.resize(sats_.size());
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    clock_bias_ = 5.0e-5 * unit(physics_);
    clock_drift_ = 2.0e-9 * unit(physics_);
    if (config_.output_on) Enable(Default_Enable(config_.interval));
}

double Receiver_Simulator::Tick() const {
    double tick = 0.0;
    for (const auto& [name, period] : periods_)
        if (period > 0.0 && (tick == 0.0 || period < tick)) tick = period;
    return tick > 0.0 ? tick : config_.interval;
}

bool Receiver_Simulator::Enable(const std::string& arguments) {
    return Set_Periods(arguments, true);
}
bool Receiver_Simulator::Disable(const std::string& arguments) {
    return Set_Periods(arguments, false);
}

bool Receiver_Simulator::Command(const std::string& text) {
    const std::string verb = text.substr(0, text.find(','));
    const std::string arguments = text.substr(verb.size());
    if (verb == "dm") return Disable(arguments);
    if (verb == "em") return Enable(arguments);
    return false;
}

bool Receiver_Simulator::Set_Periods(const std::string& arguments, bool enable) {
    // ",<port>,<spec>,<spec>..." where a spec is "/msg/jps", "/msg/jps/XX[:p]" or
    // "/msg/jps/{XX[:p],...}[:p]". A bare "dm" (no arguments) switches everything off.
    std::string rest = arguments;
    if (!rest.empty() && rest[0] == ',') rest.erase(0, 1);
    const size_t port_end = rest.find(',');
    rest = port_end == std::string::npos ? std::string() : rest.substr(port_end + 1);
    if (rest.empty()) {
        if (enable) return false;
        periods_.clear();
        return true;
    }
    std::vector<std::string> specs;
    int depth = 0;
    std::string cur;
    for (char ch : rest) {
        if (ch == '{') ++depth;
        if (ch == '}') --depth;
        if (ch == ',' && depth == 0) {
            specs.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    specs.push_back(cur);
    bool any = false;
    const std::string prefix = "/msg/jps";
    for (const auto& spec : specs) {
        if (spec.compare(0, prefix.size(), prefix) != 0) continue;
        std::string tail = spec.substr(prefix.size());
        if (tail.empty()) {
            if (!enable) periods_.clear(), any = true;
            continue;
        }
        if (tail[0] != '/') continue;
        tail.erase(0, 1);
        double outer = 0.0;
        std::vector<std::string> names;
        if (!tail.empty() && tail[0] == '{') {
            const size_t close = tail.find('}');
            if (close == std::string::npos) continue;
            if (close + 1 < tail.size() && tail[close + 1] == ':')
                outer = std::atof(tail.c_str() + close + 2);
            std::string inner = tail.substr(1, close - 1), item;
            for (size_t i = 0; i <= inner.size(); ++i) {
                if (i == inner.size() || inner[i] == ',') {
                    if (!item.empty()) names.push_back(item);
                    item.clear();
                } else {
                    item += inner[i];
                }
            }
        } else {
            names.push_back(tail);
        }
        for (auto name : names) {
            double period = outer;
            const size_t colon = name.find(':');
            if (colon != std::string::npos) {
                period = std::atof(name.c_str() + colon + 1);
                name = name.substr(0, colon);
            }
            if (name.size() != 2) continue;
            any = true;
            if (enable) {
                periods_[name] = period;
                last_slot_.erase(name);
                if (name == "RD") date_first_ = true;
            } else {
                periods_.erase(name);
            }
        }
    }
    if (any && enable) {
        // The next epoch lies on the grid of the (possibly new) shortest interval.
        const double tick = Tick();
        time_ = std::ceil(time_ / tick - 1e-9) * tick;
        time_ = std::round(time_ * 1000.0) / 1000.0;
    }
    return any;
}

bool Receiver_Simulator::Due(const std::string& name, double t) {
    const auto it = periods_.find(name);
    if (it == periods_.end()) return false;
    if (it->second <= 0.0) {  // once
        periods_.erase(it);
        return true;
    }
    const long long slot = static_cast<long long>(std::floor(t / it->second + 1e-9));
    const auto last = last_slot_.find(name);
    if (last != last_slot_.end() && last->second >= slot) return false;
    last_slot_[name] = slot;
    return true;
}

Vec3 Receiver_Simulator::Position_At(const Sat_Model& s, double t) const {
    if (s.glonass) return Glonass_Position(*s.orbit, t);
    const Gps_Satellite_State st = Gps_Satellite_At(*s.eph, Gps_Time(t));
    return {st.x, st.y, st.z};
}

void Receiver_Simulator::Path(const Sat_Model& s, double t_rx, double bias, double& geometric,
                              double& sat_clock, double& elevation, double& azimuth) const {
    // Light time: the signal left the satellite tau before the true time of reception; the
    // earth turned under it meanwhile.
    double tau = 0.075;
    Vec3 sat;
    for (int i = 0; i < 3; ++i) {
        sat = Rotate_Earth(Position_At(s, t_rx - bias - tau), tau);
        tau = Norm(sat - config_.station) / SPEED_OF_LIGHT;
    }
    geometric = tau * SPEED_OF_LIGHT;
    if (s.glonass) {
        sat_clock = -1.0e-5 * (s.number - 12.5) / 12.5;  // -tau_n of the satellite
    } else {
        const Gps_Satellite_State st = Gps_Satellite_At(*s.eph, Gps_Time(t_rx - bias - tau));
        sat_clock = st.clock + st.relativity;
    }
    Elevation_Azimuth(config_.station, sat, elevation, azimuth);
}

void Receiver_Simulator::Measure(Epoch_Truth& epoch) {
    const double t = epoch.time;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    if (config_.faults.clock_jump > 0.0 && unit(faults_) < config_.faults.clock_jump) {
        epoch.clock_jump_ms = unit(faults_) < 0.5 ? -1 : 1;
        clock_bias_ += epoch.clock_jump_ms * 1e-3;
        ++counts_.clock_jumps;
    }
    const double bias = clock_bias_ + clock_drift_ * (t - config_.start);
    epoch.clock_bias = bias;

    struct Candidate {
        size_t k;
        double el, az, geometric, sat_clock;
    };
    std::vector<Candidate> visible;
    for (size_t k = 0; k < sats_.size(); ++k) {
        Candidate c{k, 0, 0, 0, 0};
        Path(sats_[k], t, bias, c.geometric, c.sat_clock, c.el, c.az);
        if (c.el >= config_.elevation_mask)
            visible.push_back(c);
        else
            arcs_[k].tracking = false;
    }
    if (visible.size() > MAX_TRACKED) {
        std::sort(visible.begin(), visible.end(),
                  [](const Candidate& a, const Candidate& b) { return a.el > b.el; });
        for (size_t i = MAX_TRACKED; i < visible.size(); ++i) arcs_[visible[i].k].tracking = false;
        visible.resize(MAX_TRACKED);
        std::sort(visible.begin(), visible.end(),
                  [](const Candidate& a, const Candidate& b) { return a.k < b.k; });
    }

    std::normal_distribution<double> gauss(0.0, 1.0);
    for (const auto& c : visible) {
        const Sat_Model& s = sats_[c.k];
        Arc& arc = arcs_[c.k];
        Satellite_Truth st;
        st.glonass = s.glonass;
        st.number = s.number;
        st.index = s.index;
        st.channel = s.channel;
        st.elevation = c.el;
        st.azimuth = c.az;

        bool new_arc = !arc.tracking;
        if (!new_arc && config_.faults.loss_of_lock > 0.0 &&
            unit(faults_) < config_.faults.loss_of_lock) {
            new_arc = true;
            ++counts_.losses_of_lock;
        }
        const double sin_el = std::sin(std::max(c.el, 3.0) * DEG);
        const double tropo = 2.4 / sin_el;
        const double obliquity =
            1.0 / std::sqrt(1.0 - std::pow(6371.0 * std::cos(c.el * DEG) / (6371.0 + 350.0), 2));
        const double iono_l1 = 3.0 * obliquity;  // m on L1
        const double range = c.geometric + SPEED_OF_LIGHT * (bias - c.sat_clock) + tropo;

        // Range rate from the same path a moment before and after (clock drift included).
        double g0, g1, k0, k1, e0, a0;
        const double h = 0.5;
        Path(s, t - h, bias - clock_drift_ * h, g0, k0, e0, a0);
        Path(s, t + h, bias + clock_drift_ * h, g1, k1, e0, a0);
        const double rate =
            ((g1 - g0) + SPEED_OF_LIGHT * (2.0 * h * clock_drift_ - (k1 - k0))) / (2.0 * h);

        if (new_arc) {
            arc.tracking = true;
            arc.start = t;
            // A fresh integer ambiguity per signal; the counter starts a little above zero.
            for (int k = 0; k < 3; ++k) {
                const double f = st.Frequency(k);
                const uint64_t draw =
                    Mix(config_.seed * 1000003ull + c.k * 131ull +
                        static_cast<uint64_t>(t * 1000.0) + static_cast<uint64_t>(k) * 7919ull);
                arc.ambiguity[k] =
                    -std::floor(range * f / SPEED_OF_LIGHT) + static_cast<double>(draw % 100000ull);
            }
        }
        const double since = t - arc.start;
        st.tracking_time =
            since <= 0.0
                ? 0
                : static_cast<uint16_t>(std::min(65535.0, std::max(1.0, std::floor(since))));

        const int snr_ca = std::clamp(
            static_cast<int>(std::lround(34.0 + 16.0 * std::sin(c.el * DEG) + gauss(physics_))), 25,
            55);
        const bool l2 = c.el >= 15.0;
        for (int k = 0; k < 3; ++k) {
            Signal_Truth& sig = st.signal[k];
            const double f = st.Frequency(k);
            const double lambda = SPEED_OF_LIGHT / f;
            const double iono = iono_l1 * std::pow(st.Frequency(CA) / f, 2);
            const double code_noise = gauss(physics_) * (k == CA ? 0.3 : 0.5);
            const double phase_noise = gauss(physics_) * 0.002;
            const double doppler_noise = gauss(physics_) * 0.02;
            sig.valid = k != L2P || l2;
            if (!sig.valid) continue;
            sig.code = range + iono + code_noise;
            sig.phase = (range - iono) / lambda + arc.ambiguity[k] + phase_noise;
            sig.doppler = -rate / lambda + doppler_noise;
            sig.snr = k == CA ? snr_ca : k == L1P ? snr_ca - 2 : std::max(30, snr_ca - 5);
            sig.arc_start = new_arc;
        }
        epoch.satellites.push_back(st);
    }
}

void Receiver_Simulator::Put(Epoch_Truth* epoch, const char* id, const std::vector<uint8_t>& body,
                             std::string& out, bool hex_checksum) {
    const Sim_Faults& f = config_.faults;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto mark = [&] {
        if (epoch) epoch->damaged.push_back(id);
    };
    auto maybe = [&] {
        if (epoch) epoch->maybe_damaged.push_back(id);
    };
    if (swallow_ > 0) {
        maybe();
        swallow_ -= static_cast<long long>(body.size() + 7);
        if (swallow_ <= 0) swallow_ = -1;  // the record after the swallowed ones may be lost
    } else if (swallow_ < 0) {
        maybe();
        swallow_ = 0;
    }
    if (f.garbage > 0.0 && unit(faults_) < f.garbage) {
        const size_t n = 1 + faults_() % 16;
        for (size_t i = 0; i < n; ++i) {
            char b = static_cast<char>(faults_() & 0xFF);
            if (b == '\n') b = ' ';  // garbage skipped while seeking the next record
            out += b;
        }
        ++counts_.garbage;
    }
    if (f.drop > 0.0 && unit(faults_) < f.drop) {
        mark();
        ++counts_.dropped;
        return;
    }
    GreisWriter w;
    Greis_Record_Options options;
    if (hex_checksum) options.checksum = Greis_Checksum::Hex;
    w.Record(id, body, options);
    std::string record = w.String();
    if (f.corrupt > 0.0 && unit(faults_) < f.corrupt) {
        // One byte of the body or its checksum changes: the checksum no longer matches.
        const size_t at = 6 + faults_() % (record.size() - 6);
        record[at] = static_cast<char>(record[at] ^ (1 + faults_() % 255));
        mark();
        ++counts_.corrupted;
    } else if (f.truncate > 0.0 && record.size() > 7 && unit(faults_) < f.truncate) {
        const size_t keep = 6 + faults_() % (record.size() - 7);
        swallow_ = static_cast<long long>(record.size() - keep);
        record.resize(keep);
        mark();
        ++counts_.truncated;
    }
    ++counts_.records[id];
    out += record;
}

void Receiver_Simulator::Encode(Epoch_Truth& epoch_ref, std::string& out) {
    Epoch_Truth* epoch = &epoch_ref;
    const double t = epoch->time;
    const auto& sats = epoch->satellites;
    const uint32_t tod_ms = static_cast<uint32_t>(std::llround(std::fmod(t, 86400.0) * 1000.0));
    auto per_sat = [&](const std::string& name, auto&& element) {
        if (!Due(name, t)) return;
        GreisBody b;
        for (const auto& s : sats) element(b, s);
        Put(epoch, name.c_str(), Bytes(b), out);
    };

    auto date = [&] {
        if (!Due("RD", t)) return;
        const mTime day(t);
        Put(epoch, "RD",
            Bytes(GreisBody()
                      .u16(static_cast<uint16_t>(day.get_year()))
                      .u8(static_cast<uint8_t>(day.get_month()))
                      .u8(static_cast<uint8_t>(day.get_day()))
                      .u8(0)),
            out);
    };
    // When the date record is switched on, the receiver sends it ahead of the first epoch, so
    // that a decoder starting with this stream can place the first epoch's time of day.
    if (date_first_) date();
    date_first_ = false;
    if (Due("RT", t)) Put(epoch, "~~", Bytes(GreisBody().u32(tod_ms)), out);
    date();
    per_sat("SI",
            [](GreisBody& b, const Satellite_Truth& s) { b.u8(static_cast<uint8_t>(s.index)); });
    if (Due("NN", t)) {
        GreisBody b;
        for (const auto& s : sats)
            if (s.glonass) b.u8(static_cast<uint8_t>(s.number));
        Put(epoch, "NN", Bytes(b), out);
    }
    const char* code_names[3] = {"rc", "r1", "r2"};
    const char* phase_names[3] = {"pc", "p1", "p2"};
    const char* doppler_names[3] = {"DC", "D1", "D2"};
    for (int k = 0; k < 3; ++k) {
        per_sat(code_names[k], [k](GreisBody& b, const Satellite_Truth& s) {
            const Signal_Truth& g = s.signal[k];
            b.i32(g.valid ? static_cast<int32_t>(
                                std::llround((g.code / SPEED_OF_LIGHT - 0.075) / 1e-11))
                          : 0x7FFFFFFF);
        });
    }
    for (int k = 0; k < 3; ++k) {
        per_sat(phase_names[k], [k](GreisBody& b, const Satellite_Truth& s) {
            const Signal_Truth& g = s.signal[k];
            // The receiver's counter of 1/1024 cycles wraps at 2^32.
            b.u32(g.valid
                      ? static_cast<uint32_t>(
                            static_cast<uint64_t>(std::llround(g.phase * 1024.0)) & 0xFFFFFFFFull)
                      : 0xFFFFFFFFu);
        });
    }
    for (int k = 0; k < 3; ++k) {
        per_sat(doppler_names[k], [k](GreisBody& b, const Satellite_Truth& s) {
            const Signal_Truth& g = s.signal[k];
            // The record carries the range-rate sign; the decoder turns it round.
            b.i32(g.valid ? static_cast<int32_t>(std::llround(-g.doppler / 1e-4)) : 0x7FFFFFFF);
        });
    }
    per_sat("EC", [](GreisBody& b, const Satellite_Truth& s) {
        b.u8(static_cast<uint8_t>(s.signal[CA].snr));
    });
    per_sat("E2", [](GreisBody& b, const Satellite_Truth& s) {
        b.u8(s.signal[L2P].valid ? static_cast<uint8_t>(s.signal[L2P].snr) : 255);
    });
    per_sat("EL", [](GreisBody& b, const Satellite_Truth& s) {
        b.i8(static_cast<int8_t>(std::lround(s.elevation)));
    });
    per_sat("AZ", [](GreisBody& b, const Satellite_Truth& s) {
        b.u8(static_cast<uint8_t>(std::lround(s.azimuth / 2.0) % 180));
    });
    if (Due("PO", t)) {
        std::normal_distribution<double> gauss(0.0, 1.5);
        const Vec3 p = config_.station;
        Put(epoch, "PO",
            Bytes(GreisBody()
                      .f64(p.x + gauss(physics_))
                      .f64(p.y + gauss(physics_))
                      .f64(p.z + gauss(physics_))
                      .f32(2.5f)
                      .u8(1)),
            out);
    }
    per_sat("TC", [](GreisBody& b, const Satellite_Truth& s) { b.u16(s.tracking_time); });
    if (Due("ET", t)) Put(epoch, "::", Bytes(GreisBody().u32(tod_ms)), out);
    if (Due("MF", t)) Put(epoch, "MF", Bytes(GreisBody().text("JP0105@")), out, true);
    if (Due("JP", t)) Put(epoch, "JP", Bytes(GreisBody().text("RLOGF JPS greis-sim")), out);
    periods_.erase("PM");  // parameters are not simulated
    Encode_Navigation(epoch_ref, out);
}

void Receiver_Simulator::Encode_Navigation(Epoch_Truth& epoch_ref, std::string& out) {
    Epoch_Truth* epoch = &epoch_ref;
    const double t = epoch->time;
    const int week = static_cast<int>(t / SECONDS_PER_WEEK);
    // Each due navigation message carries the next satellite in turn; one asked for once
    // carries every satellite.
    auto each = [&](const std::string& name, size_t count, auto&& body_of) {
        const auto it = periods_.find(name);
        if (it == periods_.end() || count == 0) return;
        const bool once = it->second <= 0.0;
        if (!Due(name, t)) return;
        size_t& next = rotation_[name];
        for (size_t n = 0; n < (once ? count : 1); ++n) {
            Put(epoch, name.c_str(), body_of(next % count), out);
            next = (next + 1) % count;
        }
    };
    each("UO", 1, [&](size_t) {
        return Bytes(GreisBody()
                         .f64(-9.313225746154785e-10)
                         .f32(-1.776356839e-15f)
                         .u32(405504)
                         .u16(static_cast<uint16_t>(week))
                         .i8(static_cast<int8_t>(LEAP_SECONDS))
                         .u8(7)
                         .u16(1929)
                         .i8(static_cast<int8_t>(LEAP_SECONDS)));
    });
    each("IO", 1, [&](size_t) {
        return Bytes(GreisBody()
                         .u32(static_cast<uint32_t>(std::fmod(t, SECONDS_PER_WEEK)))
                         .u16(static_cast<uint16_t>(week))
                         .f32(1.1176e-8f)
                         .f32(7.4506e-9f)
                         .f32(-5.9605e-8f)
                         .f32(-5.9605e-8f)
                         .f32(90112.0f)
                         .f32(0.0f)
                         .f32(-196608.0f)
                         .f32(-65536.0f));
    });
    each("GE", gps_.size(), [&](size_t i) {
        const KeplerData& e = gps_[i];
        return Bytes(GreisBody()
                         .u8(static_cast<uint8_t>(e.sat))
                         .u32(static_cast<uint32_t>(e.tow))
                         .u8(0)
                         .i16(static_cast<int16_t>(e.iodc))
                         .i32(static_cast<int32_t>(e.toc))
                         .i8(static_cast<int8_t>(e.ura))
                         .u8(static_cast<uint8_t>(e.health))
                         .i16(static_cast<int16_t>(e.week % 1024))
                         .f32(static_cast<float>(e.tgd))
                         .f32(static_cast<float>(e.af2))
                         .f32(static_cast<float>(e.af1))
                         .f32(static_cast<float>(e.af0))
                         .i32(static_cast<int32_t>(e.toe))
                         .i16(static_cast<int16_t>(e.iode))
                         .f64(std::sqrt(e.a))
                         .f64(e.ecc)
                         .f64(Semicircles(e.m0))
                         .f64(Semicircles(e.omega0))
                         .f64(Semicircles(e.i0))
                         .f64(Semicircles(e.omega))
                         .f32(static_cast<float>(Semicircles(e.delta_n)))
                         .f32(static_cast<float>(Semicircles(e.omega_dot)))
                         .f32(static_cast<float>(Semicircles(e.idot)))
                         .f32(static_cast<float>(e.crc))
                         .f32(static_cast<float>(e.crs))
                         .f32(static_cast<float>(e.cuc))
                         .f32(static_cast<float>(e.cus))
                         .f32(static_cast<float>(e.cic))
                         .f32(static_cast<float>(e.cis)));
    });
    each("GA", gps_.size(), [&](size_t i) {
        const KeplerData& e = gps_[i];
        return Bytes(GreisBody()
                         .u8(static_cast<uint8_t>(e.sat))
                         .i16(static_cast<int16_t>(e.week % 1024))
                         .i32(static_cast<int32_t>(e.toe))
                         .u8(0)
                         .u8(0)
                         .u8(0)
                         .f32(static_cast<float>(e.af1))
                         .f32(static_cast<float>(e.af0))
                         .f32(static_cast<float>(std::sqrt(e.a)))
                         .f32(static_cast<float>(e.ecc))
                         .f32(static_cast<float>(Semicircles(e.m0)))
                         .f32(static_cast<float>(Semicircles(e.omega0)))
                         .f32(static_cast<float>(Semicircles(e.omega)))
                         .f32(static_cast<float>(Semicircles(e.i0) - 0.3))
                         .f32(static_cast<float>(Semicircles(e.omega_dot))));
    });
    // GLONASS time runs three hours ahead of UTC.
    const double glonass_tod = std::fmod(t - LEAP_SECONDS + 10800.0, 86400.0);
    const mTime day(t - LEAP_SECONDS + 10800.0);
    each("NE", glonass_.size(), [&](size_t i) {
        const Glonass_Orbit& o = glonass_[i];
        const double tb = std::floor(glonass_tod / 1800.0) * 1800.0 + 900.0;
        const double t_ref = t - glonass_tod + tb;
        const Vec3 p = Glonass_Position(o, t_ref);
        const Vec3 v = 0.5 * (Glonass_Position(o, t_ref + 1.0) - Glonass_Position(o, t_ref - 1.0));
        const double tk = std::floor(glonass_tod / 30.0) * 30.0;
        return Bytes(GreisBody()
                         .u8(static_cast<uint8_t>(o.slot))
                         .i8(static_cast<int8_t>(o.channel))
                         .i16(static_cast<int16_t>(day.get_day_of_year()))
                         .i32(static_cast<int32_t>(tk))
                         .i32(static_cast<int32_t>(tb))
                         .u8(0)
                         .u8(0)
                         .u8(0)
                         .f64(p.x / 1000.0)
                         .f64(p.y / 1000.0)
                         .f64(p.z / 1000.0)
                         .f32(static_cast<float>(v.x / 1000.0))
                         .f32(static_cast<float>(v.y / 1000.0))
                         .f32(static_cast<float>(v.z / 1000.0))
                         .f32(0.0f)
                         .f32(0.0f)
                         .f32(0.0f)
                         .f64(-2.0e-8)
                         .f32(static_cast<float>(1.0e-5 * (o.slot - 12.5) / 12.5))
                         .f32(0.0f));
    });
    each("NA", glonass_.size(), [&](size_t i) {
        const Glonass_Orbit& o = glonass_[i];
        const double n = std::sqrt(EARTH_GM / (o.a * o.a * o.a));
        const double period = 2.0 * 3.14159265358979323846 / n;
        // The first ascending-node passage of the GLONASS day and the node's longitude then.
        const double day_start = t - glonass_tod;
        const double u_start = o.latitude0 + n * (day_start - o.t0);
        double wait = std::fmod(-u_start, 2.0 * 3.14159265358979323846);
        if (wait < 0) wait += 2.0 * 3.14159265358979323846;
        const double t_node = day_start + wait / n;
        const double node =
            std::remainder(o.node - EARTH_RATE * (t_node - o.t0), 2.0 * 3.14159265358979323846);
        return Bytes(GreisBody()
                         .u8(static_cast<uint8_t>(o.slot))
                         .i8(static_cast<int8_t>(o.channel))
                         .i16(static_cast<int16_t>(day.get_day_of_year()))
                         .f32(static_cast<float>(t_node - day_start))
                         .u8(0)
                         .f32(static_cast<float>(1.0e-5 * (o.slot - 12.5) / 12.5))
                         .zeros(8)
                         .f32(0.0001f)
                         .f32(static_cast<float>(node / 3.14159265358979323846))
                         .f32(0.0f)
                         .f32(static_cast<float>(period - 43200.0))
                         .f32(0.0f)
                         .f32(static_cast<float>((o.inclination / DEG - 63.0) / 180.0)));
    });
}

void Receiver_Simulator::Next_Epoch(std::string& out) {
    Epoch_Truth epoch;
    epoch.time = time_;
    if (Output_On()) Measure(epoch);
    if (config_.truth_limit > 0) {
        if (truth_.size() >= config_.truth_limit) truth_.pop_front();
        truth_.push_back(epoch);
        Encode(truth_.back(), out);
    } else {
        Encode(epoch, out);
    }
    time_ = std::round((time_ + Tick()) * 1000.0) / 1000.0;
}

}  // namespace sim
