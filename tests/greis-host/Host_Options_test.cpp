// The conversion and station options of the host program, run as a user runs it: the window
// of epochs, header fields from options and station files, receivers named by the user, files
// per period (recordings and a live session crossing a boundary), RINEX 2.11, gzip, standard
// input and --jobs, each judged on the files written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "Receiver_Naming.h"
#include "Rinex_Reader.h"
#include "Rtklib_Run.h"
#include "Sim_Rinex_Pipeline.h"
#include "e2e/Tool_Process.h"
#include "sim/Receiver_Simulator.h"
#include "support/Served_Receiver.h"
#include "tools/Tool_Time.h"

namespace {

const std::string HOST = GREIS_HOST_PATH;
const std::string BUNDLED = GREIS_DATA_DIR "/sim-default.jps";

std::string Fresh(const std::string& name) {
    const std::string path =
        ::testing::TempDir() + "greis_host_options_" + std::to_string(::getpid()) + "/" + name;
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

double Gps(const std::string& text) {
    return *tools::Parse_Gps_Date(text, nullptr);
}

// The names of the files in folder, sorted; hidden (temporary) files too.
std::vector<std::string> Names_In(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return {names.begin(), names.end()};
}

Rinex_Obs_File Obs_Of(const std::string& path) {
    return Read_Rinex_Obs(Read_Text_File(path));
}

// The file's text without its PGM / RUN BY / DATE line (the time of writing).
std::string Without_Date(const std::string& text) {
    std::string out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find("PGM / RUN BY / DATE") == std::string::npos) out += line + "\n";
    return out;
}

void Write_Recording(const std::string& path, uint64_t seed, double interval, double start,
                     int epochs) {
    sim::Sim_Config config;
    config.seed = seed;
    config.interval = interval;
    config.start = start;
    sim::Receiver_Simulator simulator(config);
    std::string bytes;
    for (int i = 0; i < epochs; ++i) simulator.Next_Epoch(bytes);
    std::ofstream(path, std::ios::binary) << bytes;
}

const std::string OBS = "SIMD00XXX_R_20251521200_03M_01S_MO.rnx";

}  // namespace

// --from, --to and --decimate on the bundled recording (180 epochs at 1 s from 12:00:00).
TEST(Host_Options, The_Window_Keeps_The_Epochs_Asked_For) {
    struct Case {
        std::string options;
        size_t epochs;
        std::string first, last;
    };
    const Case cases[] = {
        {"--from 2025-06-01T12:01:00", 120, "2025-06-01T12:01:00", "2025-06-01T12:02:59"},
        {"--to 2025-06-01T12:00:09", 10, "2025-06-01T12:00:00", "2025-06-01T12:00:09"},
        {"--decimate 30", 6, "2025-06-01T12:00:00", "2025-06-01T12:02:30"},
        {"--from 2025-06-01T12:00:31 --to 2025-06-01T12:01:30 --decimate 15", 4,
         "2025-06-01T12:00:45", "2025-06-01T12:01:30"},
    };
    for (const Case& c : cases) {
        const std::string folder = Fresh("window");
        const Tool_Result run =
            Run_Tool(HOST, "--rinex " + folder + " " + c.options + " " + BUNDLED);
        ASSERT_EQ(run.exit_code, 0) << c.options << run.err;
        EXPECT_NE(
            run.err.find("epochs kept (--from, --to, --decimate) " + std::to_string(c.epochs)),
            std::string::npos)
            << run.err;
        std::string obs_path;
        for (const std::string& name : Names_In(folder))
            if (name.ends_with("_MO.rnx")) obs_path = folder + "/" + name;
        ASSERT_FALSE(obs_path.empty()) << run.err;
        const Rinex_Obs_File obs = Obs_Of(obs_path);
        EXPECT_EQ(obs.problems, "");
        ASSERT_EQ(obs.epochs.size(), c.epochs) << c.options;
        EXPECT_DOUBLE_EQ(static_cast<double>(obs.epochs.front().time), Gps(c.first)) << c.options;
        EXPECT_DOUBLE_EQ(static_cast<double>(obs.epochs.back().time), Gps(c.last)) << c.options;
    }
    // A window the calendar does not have is a usage error.
    const Tool_Result bad = Run_Tool(HOST, "--no-output --from 2025-02-30 " + BUNDLED);
    EXPECT_EQ(bad.exit_code, 2) << bad.err;
    EXPECT_NE(bad.err.find("--from 2025-02-30"), std::string::npos) << bad.err;
}

// Header fields from the options, from a station file, and the options over the file; the
// program's name and version; the marker's name names the files.
TEST(Host_Options, Header_Fields_Come_From_Options_And_Station_Files) {
    const std::string folder = Fresh("header");
    const std::string station = folder + "/wtzr.station";
    std::ofstream(station) << "# Wettzell\n"
                              "marker name = WTZR\n"
                              "marker number = 14201M010\n"
                              "observer = Station operator\n"
                              "antenna type = JAVRINGANT_DM   NONE\n"
                              "antenna height = 0.0710\n";
    struct Case {
        std::string options, file_site;
        std::vector<std::pair<std::string, std::string>> labels;  // label, its text begins so
    };
    const Case cases[] = {
        {"--marker-name BASE --marker-number 1234 --observer Me --agency Us --receiver-number 77 "
         "--receiver-type 'JAVAD X' --receiver-version 9.9 --antenna-number 55 --antenna-type ANT "
         "--antenna-height 1.25 --antenna-east 0.5 --antenna-north -0.5 --approx-position "
         "4075580.3,931853.9,4801568.2",
         "BASE",
         {{"MARKER NAME", "BASE"},
          {"MARKER NUMBER", "1234"},
          {"OBSERVER / AGENCY", "Me                  Us"},
          {"REC # / TYPE / VERS", "77                  JAVAD X             9.9"},
          {"ANT # / TYPE", "55                  ANT"},
          {"ANTENNA: DELTA H/E/N", "        1.2500        0.5000       -0.5000"},
          {"APPROX POSITION XYZ", "  4075580.3000   931853.9000  4801568.2000"}}},
        {"--station " + station,
         "WTZR",
         {{"MARKER NAME", "WTZR"},
          {"MARKER NUMBER", "14201M010"},
          {"OBSERVER / AGENCY", "Station operator"},
          {"ANT # / TYPE", "                    JAVRINGANT_DM   NONE"},
          {"ANTENNA: DELTA H/E/N", "        0.0710"}}},
        {"--station " + station + " --observer Other --antenna-height 2",
         "WTZR",
         {{"MARKER NUMBER", "14201M010"},
          {"OBSERVER / AGENCY", "Other"},
          {"ANTENNA: DELTA H/E/N", "        2.0000"}}},
    };
    for (const Case& c : cases) {
        const std::string out = Fresh("header-out");
        const Tool_Result run = Run_Tool(HOST, "--rinex " + out + " " + c.options + " " + BUNDLED);
        ASSERT_EQ(run.exit_code, 0) << c.options << run.err;
        const std::string obs_path = out + "/" + c.file_site + "00XXX_R_20251521200_03M_01S_MO.rnx";
        ASSERT_TRUE(std::filesystem::exists(obs_path)) << run.err;
        const Rinex_Obs_File obs = Obs_Of(obs_path);
        EXPECT_EQ(obs.problems, "");
        for (const auto& [label, begins] : c.labels) {
            ASSERT_TRUE(obs.label.count(label)) << label;
            EXPECT_EQ(obs.label.at(label).at(0).substr(0, begins.size()), begins)
                << c.options << ": " << label;
        }
        EXPECT_EQ(obs.label.at("PGM / RUN BY / DATE").at(0).substr(0, 11), "greis-host ");
    }
    // A field too long for its place, and a station file with a key it does not know.
    std::ofstream(folder + "/bad.station") << "marker name = A\ncolour = red\n";
    for (const std::string& options :
         {std::string("--marker-name ") + std::string(61, 'A'),
          "--station " + folder + "/bad.station", std::string("--approx-position 1,2")}) {
        const Tool_Result bad =
            Run_Tool(HOST, "--rinex " + Fresh("bad") + " " + options + " " + BUNDLED);
        EXPECT_EQ(bad.exit_code, 2) << options << bad.err;
    }
}

// Two receivers named by the user (NAME=ARGUMENT): each its own station file from --station
// DIR and files under its name; a receiver without a file in the folder is a usage error.
TEST(Host_Options, Receivers_Named_By_The_User_Take_Their_Station_Files) {
    const std::string folder = Fresh("named");
    const std::string stations = folder + "/stations";
    std::filesystem::create_directories(stations);
    std::ofstream(stations + "/DAY1.station") << "observer = First\n";
    std::ofstream(stations + "/DAY2.station") << "observer = Second\n";
    const std::string second = folder + "/second.jps";
    Write_Recording(second, 5, 1.0, 0.0, 30);
    const Tool_Result run = Run_Tool(HOST, "--rinex " + folder + "/out --station " + stations +
                                               " DAY1=" + BUNDLED + " DAY2=" + second);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.err.find("DAY1 (recording): epochs 180"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("DAY2 (recording): epochs 30"), std::string::npos) << run.err;
    for (const auto& [file, observer] :
         {std::pair{"DAY100XXX_R_20251521200_03M_01S_MO.rnx", "First"},
          std::pair{"DAY200XXX_R_20251521200_01M_01S_MO.rnx", "Second"}}) {
        const std::string path = folder + "/out/" + file;
        ASSERT_TRUE(std::filesystem::exists(path)) << run.err;
        const Rinex_Obs_File obs = Obs_Of(path);
        EXPECT_EQ(obs.label.at("MARKER NAME").at(0).substr(0, 4), std::string(file, 4));
        EXPECT_EQ(obs.label.at("OBSERVER / AGENCY").at(0).substr(0, std::strlen(observer)),
                  observer);
    }
    const Tool_Result missing =
        Run_Tool(HOST, "--rinex " + folder + "/out --station " + stations + " DAY3=" + BUNDLED);
    EXPECT_EQ(missing.exit_code, 2) << missing.err;
    EXPECT_NE(missing.err.find("DAY3.station"), std::string::npos) << missing.err;
}

// A recording of 20 minutes at 1 min from 12:50: split on GPS-time boundaries, each file named
// by its period's start and length, each epoch in the file of its period; nothing left under a
// temporary name.
TEST(Host_Options, Periods_Split_A_Recording_On_Time_Boundaries) {
    const std::string folder = Fresh("periods");
    const std::string recording = folder + "/span.jps";
    Write_Recording(recording, 3, 60.0, Gps("2025-06-01T12:50:00"), 20);
    struct Case {
        std::string period;
        std::vector<std::pair<std::string, size_t>> obs;  // file, epochs
        std::vector<std::string> nav;
    };
    const Case cases[] = {
        {"15M",
         {{"SPAN00XXX_R_20251521245_15M_01M_MO.rnx", 10},
          {"SPAN00XXX_R_20251521300_15M_01M_MO.rnx", 10}},
         {"SPAN00XXX_R_20251521245_15M_MN.rnx", "SPAN00XXX_R_20251521300_15M_MN.rnx"}},
        {"1H",
         {{"SPAN00XXX_R_20251521200_01H_01M_MO.rnx", 10},
          {"SPAN00XXX_R_20251521300_01H_01M_MO.rnx", 10}},
         {"SPAN00XXX_R_20251521200_01H_MN.rnx", "SPAN00XXX_R_20251521300_01H_MN.rnx"}},
        {"1D",
         {{"SPAN00XXX_R_20251520000_01D_01M_MO.rnx", 20}},
         {"SPAN00XXX_R_20251520000_01D_MN.rnx"}},
    };
    for (const Case& c : cases) {
        const std::string out = Fresh("periods-out");
        const Tool_Result run =
            Run_Tool(HOST, "--rinex " + out + " --period " + c.period + " " + recording);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        std::vector<std::string> expected = c.nav;
        for (const auto& [file, epochs] : c.obs) expected.push_back(file);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Names_In(out), expected) << c.period << run.err;
        double last = 0.0;
        for (const auto& [file, epochs] : c.obs) {
            const Rinex_Obs_File obs = Obs_Of(out + "/" + file);
            EXPECT_EQ(obs.problems, "") << file;
            ASSERT_EQ(obs.epochs.size(), epochs) << file;
            EXPECT_GT(static_cast<double>(obs.epochs.front().time), last);
            last = static_cast<double>(obs.epochs.back().time);
        }
        for (const std::string& file : c.nav) {
            const Rinex_Nav_File nav = Read_Rinex_Nav(Read_Text_File(out + "/" + file));
            EXPECT_EQ(nav.problems, "") << file;
            EXPECT_FALSE(nav.records.empty()) << file;
        }
    }
    const Tool_Result bad = Run_Tool(HOST, "--rinex " + folder + " --period 2H " + recording);
    EXPECT_EQ(bad.exit_code, 2) << bad.err;
}

// A recording whose receiver time falls back into an hour whose files were made (the receiver
// started again): the later files of that hour get numbered names, in RINEX 3 and 2.11, and
// none is put over another; every epoch is in one file, each navigation file whole.
TEST(Host_Options, A_Time_Falling_Back_Into_A_Done_Period_Overwrites_No_File) {
    const std::string folder = Fresh("fall-back");
    const std::string first = folder + "/first.jps", again = folder + "/again.jps";
    Write_Recording(first, 3, 60.0, Gps("2025-06-01T12:50:00"), 20);
    Write_Recording(again, 4, 60.0, Gps("2025-06-01T12:55:30"), 3);
    const std::string recording = folder + "/back.jps";
    std::ofstream(recording, std::ios::binary) << Read_Text_File(first) << Read_Text_File(again);
    const std::string stem = "BACK00XXX_R_2025152";
    const std::vector<std::pair<std::string, size_t>> obs = {{stem + "1200_01H_01M_MO.rnx", 10},
                                                             {stem + "1300_01H_01M_MO.rnx", 10},
                                                             {stem + "1200_01H_01M_MO_2.rnx", 3}};
    const std::vector<std::string> nav = {stem + "1200_01H_MN.rnx", stem + "1300_01H_MN.rnx",
                                          stem + "1200_01H_MN_2.rnx"};
    const std::vector<std::string> short_names = {
        "back152m.25g",   "back152m.25n", "back152m.25o", "back152m_2.25g", "back152m_2.25n",
        "back152m_2.25o", "back152n.25g", "back152n.25n", "back152n.25o"};
    for (const bool rinex2 : {false, true}) {
        const std::string out = Fresh(rinex2 ? "fall-back-2" : "fall-back-3");
        const Tool_Result run =
            Run_Tool(HOST, "--rinex " + out + " --period 1H " +
                               (rinex2 ? "--rinex-version 2.11 --keep-rinex3 " : "") + recording);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        std::vector<std::string> expected = nav;
        for (const auto& [file, epochs] : obs) expected.push_back(file);
        if (rinex2) expected.insert(expected.end(), short_names.begin(), short_names.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Names_In(out), expected) << run.err;
        EXPECT_NE(run.err.find(stem + "1200_01H_MN.rnx was written before"), std::string::npos)
            << run.err;
        for (const auto& [file, epochs] : obs) {
            const Rinex_Obs_File o = Obs_Of(out + "/" + file);
            EXPECT_EQ(o.problems, "") << file;
            EXPECT_EQ(o.epochs.size(), epochs) << file;
        }
        for (const std::string& file : nav) {
            const Rinex_Nav_File n = Read_Rinex_Nav(Read_Text_File(out + "/" + file));
            EXPECT_EQ(n.problems, "") << file;
            EXPECT_FALSE(n.records.empty()) << file;
        }
        // The hour's second 2.11 file is made from its second 3.04 file.
        if (rinex2) {
            const auto first_obs = [&](const std::string& file) {
                const std::string text = Read_Text_File(out + "/" + file);
                const size_t label = text.find("TIME OF FIRST OBS");
                return label == std::string::npos ? "" : text.substr(label - 60, 60);
            };
            EXPECT_NE(first_obs("back152m_2.25o"), "");
            EXPECT_EQ(first_obs("back152m_2.25o"), first_obs(obs[2].first));
        }
    }
}

// A live receiver whose session crosses the hour: the hour's files are completed at the
// boundary, while the session goes on (the next hour's file is not there under its final name
// until it is complete), and the next ones begun; every epoch in the file of its hour.
TEST(Host_Options, A_Live_Session_Crossing_The_Hour_Leaves_A_File_Per_Hour) {
    sim::Sim_Config config;
    config.seed = 12;
    config.interval = 1.0;
    config.start = Gps("2025-06-01T12:59:50");
    // 10 epochs before the hour, 30 after it, at 100 ms each.
    Served_Receiver receiver(config, {.max_epochs = 40, .speedup = 10.0});
    const std::string folder = Fresh("live-period");
    const std::vector<std::string> expected = {
        "STAT00XXX_R_20251521200_01H_01S_MO.rnx", "STAT00XXX_R_20251521200_01H_MN.rnx",
        "STAT00XXX_R_20251521300_01H_01S_MO.rnx", "STAT00XXX_R_20251521300_01H_MN.rnx"};
    auto session = std::async(std::launch::async, [&] {
        return Run_Tool(HOST, "--rinex " + folder + " --period 1H STAT=" + receiver.Address());
    });
    // Bounded: the session's end, or 30 s.
    bool seen_while_running = false;
    for (int i = 0; i < 3000; ++i) {
        if (session.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready) break;
        if (!std::filesystem::exists(folder + "/" + expected[1])) continue;
        seen_while_running = true;
        EXPECT_FALSE(std::filesystem::exists(folder + "/" + expected[2]));
        break;
    }
    const Tool_Result run = session.get();
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(seen_while_running) << "the hour's files appeared only at the end";
    EXPECT_EQ(Names_In(folder), expected) << run.err;
    for (const auto& [file, epochs, first] :
         {std::tuple{expected[0], 10u, "2025-06-01T12:59:50"},
          std::tuple{expected[2], 30u, "2025-06-01T13:00:00"}}) {
        const Rinex_Obs_File obs = Obs_Of(folder + "/" + file);
        EXPECT_EQ(obs.problems, "");
        ASSERT_EQ(obs.epochs.size(), epochs) << file;
        EXPECT_DOUBLE_EQ(static_cast<double>(obs.epochs.front().time), Gps(first));
        EXPECT_NE(obs.label.at("REC # / TYPE / VERS").at(0).find("TRE_G3TH"), std::string::npos);
    }
}

// RINEX 2.11 under short names, read by rnx2rtkp; the 3.04 files removed, or kept.
TEST(Host_Options, Rinex_2_11_Files_Are_Read_By_Rnx2rtkp) {
    const std::string folder = Fresh("rinex2");
    const Tool_Result run =
        Run_Tool(HOST, "--rinex " + folder + " --rinex-version 2.11 " + BUNDLED);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(Names_In(folder),
              (std::vector<std::string>{"simd1520.25g", "simd1520.25n", "simd1520.25o"}));
    EXPECT_NE(Read_Text_File(folder + "/simd1520.25o").find("2.11"), std::string::npos);
    const std::string kept = Fresh("rinex2-kept");
    const Tool_Result both = Run_Tool(
        HOST, "--rinex " + kept + " --rinex-version 2.11 --keep-rinex3 --period 1H " + BUNDLED);
    ASSERT_EQ(both.exit_code, 0) << both.err;
    EXPECT_EQ(Names_In(kept),
              (std::vector<std::string>{"SIMD00XXX_R_20251521200_01H_01S_MO.rnx",
                                        "SIMD00XXX_R_20251521200_01H_MN.rnx", "simd152m.25g",
                                        "simd152m.25n", "simd152m.25o"}));
    const std::string rnx2rtkp = Find_Program("rnx2rtkp");
    if (rnx2rtkp.empty()) GTEST_SKIP() << "rnx2rtkp (Debian package rtklib) is not installed";
    for (const auto& [nav, navsys] : {std::pair{"simd1520.25n", 1}, std::pair{"simd1520.25g", 4}}) {
        Rinex_Files files;
        files.obs_path = folder + "/simd1520.25o";
        files.nav_path = folder + "/" + nav;
        const Rtklib_Run rtk = Run_Rtklib(rnx2rtkp, files, navsys);
        EXPECT_EQ(rtk.failure, "") << nav;
        EXPECT_EQ(rtk.solutions, 180u) << nav;
        EXPECT_LT(rtk.worst, 10.0) << nav;
    }
}

// --gzip: each file decompresses to the file written without it (but for the time of
// writing); the copy of a live receiver's bytes too, which replays to the same epochs.
TEST(Host_Options, Gzip_Files_Decompress_To_The_Plain_Files) {
    const std::string plain = Fresh("plain"), packed = Fresh("packed");
    for (const auto& [folder, option] : {std::pair{plain, ""}, std::pair{packed, " --gzip"}}) {
        const Tool_Result run = Run_Tool(HOST, "--rinex " + folder + option + " " + BUNDLED);
        ASSERT_EQ(run.exit_code, 0) << run.err;
    }
    const std::vector<std::string> names = Names_In(plain);
    ASSERT_EQ(names.size(), 2u);
    std::vector<std::string> gz;
    for (const std::string& name : names) gz.push_back(name + ".gz");
    EXPECT_EQ(Names_In(packed), gz);
    for (const std::string& name : names) {
        const Tool_Result unpacked = Run_Tool("gzip", "-dc " + packed + "/" + name + ".gz");
        ASSERT_EQ(unpacked.exit_code, 0) << unpacked.err;
        EXPECT_TRUE(Without_Date(unpacked.out) == Without_Date(Read_Text_File(plain + "/" + name)))
            << name;
    }

    Served_Receiver receiver(sim::Sim_Config{}, {.max_epochs = 25});
    const std::string live = Fresh("gzip-live");
    const Tool_Result run =
        Run_Tool(HOST, "--json -q --gzip --record " + live + " ONE=" + receiver.Address());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(Names_In(live), std::vector<std::string>{"ONE.jps.gz"});
    const std::string replayed = Fresh("gzip-replayed");
    const Tool_Result again =
        Run_Tool(HOST, "--json -q --rinex " + replayed + " ONE=" + live + "/ONE.jps.gz");
    ASSERT_EQ(again.exit_code, 0) << again.err;
    // The recording carries the receiver's replies to the start-up: its identity.
    std::string obs_path;
    for (const std::string& name : Names_In(replayed))
        if (name.ends_with("_MO.rnx")) obs_path = replayed + "/" + name;
    ASSERT_FALSE(obs_path.empty()) << again.err;
    EXPECT_NE(Obs_Of(obs_path).label.at("REC # / TYPE / VERS").at(0).find("TRE_G3TH"),
              std::string::npos);
    const auto epochs = [](const std::string& out) {
        size_t n = 0;
        for (size_t at = 0; (at = out.find("\"type\":\"epoch\"", at)) != std::string::npos; ++at)
            ++n;
        return n;
    };
    EXPECT_EQ(epochs(run.out), 25u);
    EXPECT_EQ(epochs(again.out), 25u);
}

// '-' reads standard input as a recording: the same files as from the file, named "stdin" or
// by the name given.
TEST(Host_Options, Standard_Input_Is_Converted_As_The_Recording) {
    const std::string from_file = Fresh("from-file"), from_stdin = Fresh("from-stdin");
    ASSERT_EQ(Run_Tool(HOST, "--rinex " + from_file + " SIMD=" + BUNDLED).exit_code, 0);
    // A file on standard input, and a pipe.
    for (const auto& [command, redirect] :
         {std::pair{HOST, " < " + BUNDLED},
          std::pair{"cat " + BUNDLED + " | " + HOST, std::string()}}) {
        std::filesystem::remove_all(from_stdin);
        const Tool_Result run = Run_Tool(command, "--rinex " + from_stdin + " SIMD=-" + redirect);
        ASSERT_EQ(run.exit_code, 0) << command << run.err;
        EXPECT_NE(run.err.find("SIMD (recording): epochs 180"), std::string::npos) << run.err;
        ASSERT_EQ(Names_In(from_stdin), Names_In(from_file));
        for (const std::string& name : Names_In(from_file))
            EXPECT_TRUE(Without_Date(Read_Text_File(from_stdin + "/" + name)) ==
                        Without_Date(Read_Text_File(from_file + "/" + name)))
                << name;
    }
    const Tool_Result unnamed = Run_Tool(HOST, "--no-output - < " + BUNDLED);
    EXPECT_EQ(unnamed.exit_code, 0) << unnamed.err;
    EXPECT_NE(unnamed.err.find("stdin (recording): epochs 180"), std::string::npos) << unnamed.err;
}

// --jobs: the same files as one run of all recordings, the summaries in the recordings' order;
// without --rinex or --no-output a usage error.
TEST(Host_Options, Jobs_Write_What_One_Run_Writes) {
    const std::string folder = Fresh("jobs");
    std::vector<std::string> recordings;
    for (int i = 0; i < 4; ++i) {
        // Two of the same site code: told apart by the number after it, as in one run.
        recordings.push_back(folder + "/site" + std::to_string(i / 2) + "_" + std::to_string(i) +
                             ".jps");
        Write_Recording(recordings.back(), 40 + i, 1.0, 0.0, 20 + 5 * i);
    }
    std::string arguments;
    for (const std::string& r : recordings) arguments += " " + r;
    const std::string one = folder + "/one", jobs = folder + "/jobs";
    const Tool_Result single = Run_Tool(HOST, "--rinex " + one + arguments);
    ASSERT_EQ(single.exit_code, 0) << single.err;
    const Tool_Result parallel = Run_Tool(HOST, "--jobs 3 --rinex " + jobs + arguments);
    ASSERT_EQ(parallel.exit_code, 0) << parallel.err;
    ASSERT_EQ(Names_In(jobs), Names_In(one));
    EXPECT_EQ(Names_In(one).size(), 8u);
    for (const std::string& name : Names_In(one))
        EXPECT_TRUE(Without_Date(Read_Text_File(jobs + "/" + name)) ==
                    Without_Date(Read_Text_File(one + "/" + name)))
            << name;
    size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        const std::string line = "site" + std::to_string(i / 2) + "_" + std::to_string(i) +
                                 " (recording): epochs " + std::to_string(20 + 5 * i);
        const size_t found = parallel.err.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << parallel.err;
        at = found;
    }
    for (const std::string& options :
         {std::string("--jobs 2"), "--jobs 2 --rinex " + jobs + " --json"}) {
        const Tool_Result usage = Run_Tool(HOST, options + arguments);
        EXPECT_EQ(usage.exit_code, 2) << usage.err;
        EXPECT_NE(usage.err.find("--jobs needs --rinex"), std::string::npos) << usage.err;
    }
}

// --decimate without --interval asks a live receiver for the epochs kept only: every epoch it
// sends is on a multiple of the step.
TEST(Host_Options, Decimation_Sets_A_Live_Receivers_Interval) {
    Served_Receiver receiver(sim::Sim_Config{}, {.max_epochs = 8});
    const Tool_Result run = Run_Tool(HOST, "--json -q --decimate 2 " + receiver.Address());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::vector<double> times;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        const size_t sow = line.find("\"sow\":");
        if (line.find("\"type\":\"epoch\"") != std::string::npos && sow != std::string::npos)
            times.push_back(std::stod(line.substr(sow + 6)));
    }
    ASSERT_EQ(times.size(), 8u) << run.out;
    for (size_t i = 1; i < times.size(); ++i) EXPECT_DOUBLE_EQ(times[i] - times[i - 1], 2.0);
}

// NAME=ARGUMENT names a receiver; a text that is no such pair, or a file of that name, is the
// argument itself.
TEST(Host_Options, A_Receiver_Argument_Is_Named_Only_By_A_Plain_Name) {
    // A recording in the working folder whose name has an '='.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(Fresh("equals"));
    const std::string file_with_equals = "a=b.jps";
    std::ofstream(file_with_equals) << "";
    struct Case {
        std::string text, name, argument;
    };
    const Case cases[] = {
        {"WTZR=127.0.0.1:8002", "WTZR", "127.0.0.1:8002"},
        {"day-1.a_b=rec.jps", "day-1.a_b", "rec.jps"},
        {"DAY=-", "DAY", "-"},
        {"127.0.0.1:8002", "", "127.0.0.1:8002"},
        {"dir/x=y.jps", "", "dir/x=y.jps"},
        {"=rec.jps", "", "=rec.jps"},
        {"NAME=", "", "NAME="},
        {file_with_equals, "", file_with_equals},
    };
    for (const Case& c : cases) {
        const Receiver_Argument split = Split_Receiver_Argument(c.text);
        EXPECT_EQ(split.name, c.name) << c.text;
        EXPECT_EQ(split.argument, c.argument) << c.text;
    }
    std::filesystem::current_path(before);
}
