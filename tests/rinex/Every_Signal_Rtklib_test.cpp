// The simulator's receiver of every system and signal, through the recording mode's decoder
// and the RINEX writers of every signal, positioned by RTKLIB's rnx2rtkp: GPS, Galileo, BeiDou
// and GPS with the others find the station. The simulator sends no Galileo or BeiDou ephemeris
// record, so their orbits go into the navigation file from the simulator itself. BeiDou's
// signals in RINEX are those of its slots 2, 5 and l (B2, B2a, B1C) that the maker's notes name.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>

#include "JAVAD_Base/JAVAD.h"
#include "Rtklib_Run.h"
#include "kernel/Memory_Byte_Server.h"
#include "kernel/mTime.h"
#include "rinex/Rinex_From_Signals.h"
#include "rinex/Rinex_Obs_Writer.h"
#include "signals/Signal_Epoch_Server.h"
#include "support/Recording_Clients.h"
#include "support/Report_Capture.h"

namespace {

using Signal_Epoch_Client =
    Recording_Client<signals::Signal_Obs_Client, signals::Signal_Obs_Server,
                     signals::Observation_Epoch, &signals::Signal_Obs_Server::Get_Signal_Obs,
                     &signals::Signal_Obs_Server::Free_Signal_Obs>;

// RINEX 3.04 navigation records of Galileo (I/NAV) and BeiDou (D1) from the simulator's
// ephemerides, which the GPS constants drive. The mean motion is moved so that the system's
// gravitational constant gives the simulator's orbits; BeiDou's times are BeiDou time (GPS time
// less 14 s, its weeks counted from GPS week 1356), and its node so moved that BeiDou's earth
// rate gives the same node.
struct Kepler_System {
    char letter;
    double gm, earth_rate;
    double time_offset;  // s, the system's time less GPS time
    int week_offset;
};
constexpr Kepler_System GALILEO = {'E', 3.986004418e14, 7.2921151467e-5, 0.0, 0};
constexpr Kepler_System BEIDOU = {'C', 3.986004418e14, 7.292115e-5, -14.0, 1356};

std::string Kepler_Navigation(const Kepler_System& system,
                              const std::vector<KeplerData>& ephemerides) {
    constexpr double GM_GPS = 3.986005e14, EARTH_RATE_GPS = 7.2921151467e-5;
    std::string out;
    auto field = [&](double v) {
        char text[24];
        std::snprintf(text, sizeof text, "%19.12E", v);
        out += text;
    };
    auto line = [&](double a, double b, double c, double d) {
        out += "    ";
        for (double v : {a, b, c, d}) field(v);
        out += "\n";
    };
    for (const KeplerData& e : ephemerides) {
        const double toc = e.week * 604800.0 + e.toc + system.time_offset;
        const double toe = e.week * 604800.0 + e.toe + system.time_offset;
        const int week = static_cast<int>(std::floor(toe / 604800.0));
        const double toe_seconds = toe - week * 604800.0;
        const mTime t(toc);
        char head[64];
        std::snprintf(head, sizeof head, "%c%02d %04d %02d %02d %02d %02d %02d", system.letter,
                      e.sat, t.get_year(), t.get_month(), t.get_day(), t.get_hour(), t.get_min(),
                      static_cast<int>(std::lround(t.get_secs())));
        out += head;
        for (double v : {e.af0, e.af1, e.af2}) field(v);
        out += "\n";
        const double cube = e.a * e.a * e.a;
        const double delta_n = e.delta_n + std::sqrt(GM_GPS / cube) - std::sqrt(system.gm / cube);
        const double node = e.omega0 - EARTH_RATE_GPS * e.toe + system.earth_rate * toe_seconds;
        const double node_rate = e.omega_dot - EARTH_RATE_GPS + system.earth_rate;
        line(e.iode, e.crs, delta_n, e.m0);
        line(e.cuc, e.ecc, e.cus, std::sqrt(e.a));
        line(toe_seconds, e.cic, node, e.cis);
        line(e.i0, e.crc, e.omega, node_rate);
        if (system.letter == 'E') {
            line(e.idot, 517.0, week, 0.0);  // data sources: I/NAV E1-B, E5b; clock for E5b/E1
            line(3.12, 0.0, 0.0, 0.0);       // SISA, health, the two group delays
        } else {
            line(e.idot, 0.0, week - system.week_offset, 0.0);
            line(2.0, 0.0, 0.0, 0.0);  // accuracy, SatH1, TGD1, TGD2
        }
        line(toe_seconds - 60.0, e.iode, 0.0, 0.0);
    }
    return out;
}

struct Every_Signal_Rinex {
    // The design's epochs of these streams are incomplete (more satellites and signals than
    // they hold): their reports are expected.
    Report_Capture reports;
    sim::Receiver_Simulator simulator;
    Rinex_Files files;
    Every_Signal_Rinex(int epochs, bool full_values) : simulator(Config(full_values)) {
        std::string bytes;
        for (int i = 0; i < epochs; ++i) simulator.Next_Epoch(bytes);
        std::unique_ptr<JAVAD> decoder{JAVAD::Construct()};
        decoder->Set_Recording_Mode(true);
        Recording_Clients clients;
        Signal_Epoch_Client signal_epochs;
        clients.Connect_All(*decoder);
        EXPECT_TRUE(decoder->Connect(&signal_epochs));
        Memory_Byte_Server source;
        source.Switch(decoder.get());
        source.Load(bytes);
        source.End(777);
        source.Disconnect();

        // The navigation file of GPS and GLONASS as the exact variants' records give it, and with
        // it the observation file's name; then the observations of every signal in its place. Each
        // run's files under a name of their own.
        const std::string station = full_values ? "EVSF" : "EVSG";
        files = Write_Rinex(clients, station, Test_Folder());
        rinex::Obs_Header header;
        header.program = "greis-test";
        header.run_by = "rinex tests";
        header.creation_date = "20250601 120000 UTC";
        header.marker_name = station;
        header.receiver_type = "JAVAD (simulated)";
        header.approx_position = {simulator.Config().station.x, simulator.Config().station.y,
                                  simulator.Config().station.z};
        if (!clients.utc.records.empty())
            header.leap_seconds = rinex::Utc_From(clients.utc.records.back(), 0).leap;
        rinex::Rinex_Obs_Writer obs(header, Test_Folder() + "/" + station + ".part");
        rinex::Rinex_From_Signals from_signals;
        for (const signals::Observation_Epoch& e : signal_epochs.records)
            if (!obs.Add(from_signals.Convert(e, obs.Header()))) files.problems += "refused\n";
        files.epochs = obs.Epochs();
        if (!obs.Close(files.obs_path)) files.problems += obs.Error() + "\n";
        std::ofstream(files.nav_path, std::ios::app)
            << Kepler_Navigation(GALILEO, simulator.Other_Ephemerides().galileo)
            << Kepler_Navigation(BEIDOU, simulator.Other_Ephemerides().beidou);
    }
    static sim::Sim_Config Config(bool full_values) {
        sim::Sim_Config config;
        config.seed = 5;
        config.record_set = sim::Record_Set::Every_Signal;
        config.full_values = full_values;
        return config;
    }
};

// BeiDou's code reaches RINEX in the full values only: no public source gives its integer code
// scale, so its relative records are not decoded.
const Every_Signal_Rinex& The_Run(bool full_values) {
    static const Every_Signal_Rinex relative(120, false);
    static const Every_Signal_Rinex full(120, true);
    return full_values ? full : relative;
}

struct Rtklib_Case {
    const char* name;
    int navsys;  // RTKLIB's systems: 1 GPS, 8 Galileo, 32 BeiDou
    bool full_values;
    double bound;
};

class Every_Signal_Rtklib : public ::testing::TestWithParam<Rtklib_Case> {};

TEST_P(Every_Signal_Rtklib, FindsTheStationAtEveryEpoch) {
    const std::string rnx2rtkp = Find_Program("rnx2rtkp");
    if (rnx2rtkp.empty())
        GTEST_SKIP() << "rnx2rtkp (Debian package rtklib) is not installed; "
                        "scripts/install-deps installs it";
    const Every_Signal_Rinex& run = The_Run(GetParam().full_values);
    ASSERT_EQ(run.files.problems, "");
    ASSERT_EQ(run.files.epochs, 120u);
    const Rtklib_Run positions = Run_Rtklib(rnx2rtkp, run.files, GetParam().navsys);
    EXPECT_EQ(positions.failure, "");
    EXPECT_EQ(positions.solutions, 120u);
    EXPECT_LT(positions.worst, GetParam().bound);
    std::printf("rnx2rtkp %s: %zu solutions, largest distance from the station %.2f m\n",
                GetParam().name, positions.solutions, positions.worst);
}

INSTANTIATE_TEST_SUITE_P(Systems, Every_Signal_Rtklib,
                         ::testing::Values(Rtklib_Case{"Gps", 1, false, 10.0},
                                           Rtklib_Case{"Galileo", 8, false, 10.0},
                                           Rtklib_Case{"Gps_And_Galileo", 9, false, 10.0},
                                           Rtklib_Case{"BeiDou", 32, true, 10.0},
                                           Rtklib_Case{"Gps_Galileo_And_BeiDou", 41, true, 10.0}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
