// The writers' records, column by column: epoch lines and observation records with their
// loss-of-lock and strength digits, the header records known only at the end, and the
// navigation records with RINEX's signs and units.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>

#include "Rinex_Reader.h"
#include "Sim_Rinex_Pipeline.h"
#include "kernel/mTime.h"
#include "rinex/Rinex_Nav_Writer.h"
#include "rinex/Rinex_Obs_Writer.h"

namespace {

Gps_Time At(int year, int month, int day, int hour, int minute, double second) {
    return Gps_Time(
        static_cast<double>(mTime(year, month, day, hour, minute, second).get_roguetime()));
}

rinex::Obs_Header Small_Header() {
    rinex::Obs_Header h;
    h.creation_date = "20060324 144333 UTC";
    h.marker_name = "A 9080";
    rinex::Signal_Type c1;
    c1.band_attribute = "1C";
    rinex::Signal_Type w2;
    w2.band_attribute = "2W";
    w2.snr = false;
    h.systems = {{'G', {c1, w2}, true}, {'R', {c1}, false}};
    return h;
}

rinex::Satellite_Obs Gps(int number, std::vector<rinex::Signal_Values> signals) {
    return {'G', number, std::move(signals)};
}

struct Writer_Test : ::testing::Test {
    std::string part = Test_Folder() + "/writer.part";
    std::string path = Test_Folder() + "/writer.rnx";
};

TEST_F(Writer_Test, Observation_Records_Carry_Blank_Fields_And_The_Digits_Beside_The_Phase) {
    rinex::Rinex_Obs_Writer w(Small_Header(), part);
    rinex::Epoch e;
    e.time = At(2006, 3, 24, 13, 10, 36.0);
    rinex::Signal_Values l1;
    l1.code = 23629347.915;
    l1.phase = 124172640.2514;
    l1.doppler = -353.4;
    l1.snr = 47.0;
    l1.loss_of_lock = true;
    rinex::Signal_Values l2;
    l2.code = 23629349.1;  // no phase, no Doppler
    e.satellites = {Gps(6, {l1, l2}), Gps(9, {{}, l2}), {'E', 11, {l1}}};
    EXPECT_EQ(w.Epoch_Text(e),
              "> 2006 03 24 13 10 36.0000000  0  2\n"
              "G06  23629347.915   124172640.25117      -353.400          47.000    23629349.100\n"
              "G09" +
                  std::string(66, ' ') + "23629349.100\n");
}

TEST_F(Writer_Test, Epochs_Out_Of_Order_Are_Refused_And_The_Header_Is_Known_At_Close) {
    {
        rinex::Rinex_Obs_Writer w(Small_Header(), part);
        rinex::Signal_Values v;
        v.code = 2e7;
        for (double s : {0.0, 30.0, 30.0, 15.0, 60.0}) {
            rinex::Epoch e;
            e.time = At(2020, 1, 1, 0, 0, s);
            e.satellites = {Gps(1, {v})};
            w.Add(e);
        }
        rinex::Epoch event;
        event.time = At(2020, 1, 1, 0, 0, 45.0);  // events may come between, out of order
        event.flag = 4;
        event.event_lines = {"A NEW OBSERVER" + std::string(46, ' ') + "COMMENT"};
        EXPECT_TRUE(w.Add(event));
        EXPECT_EQ(w.Epochs(), 3u);
        EXPECT_EQ(w.Refused(), 2u);
        EXPECT_DOUBLE_EQ(w.Interval(), 30.0);
        w.Header().glonass_channels = {{1, 1},  {2, -4}, {3, 5}, {4, 6}, {5, 1},
                                       {6, -4}, {7, 5},  {8, 6}, {9, -2}};
        ASSERT_TRUE(w.Close(path)) << w.Error();
    }
    EXPECT_FALSE(std::filesystem::exists(part));
    const Rinex_Obs_File f = Read_Rinex_Obs(Read_Text_File(path));
    EXPECT_EQ(f.problems, "");
    EXPECT_EQ(f.label.at("TIME OF FIRST OBS")[0].substr(0, 51),
              "  2020     1     1     0     0    0.0000000     GPS");
    EXPECT_EQ(f.label.at("TIME OF LAST OBS")[0].substr(0, 51),
              "  2020     1     1     0     1    0.0000000     GPS");
    EXPECT_EQ(f.label.at("INTERVAL")[0].substr(0, 10), "    30.000");
    // Eight satellites a line, then a continuation line.
    ASSERT_EQ(f.label.at("GLONASS SLOT / FRQ #").size(), 2u);
    EXPECT_EQ(f.label.at("GLONASS SLOT / FRQ #")[0],
              "  9 R01  1 R02 -4 R03  5 R04  6 R05  1 R06 -4 R07  5 R08  6 ");
    EXPECT_EQ(f.label.at("GLONASS SLOT / FRQ #")[1].substr(0, 11), "    R09 -2 ");
    // Code-phase biases not known: blank; GPS phases aligned: the reference signals blank;
    // GLONASS alignment not known: the system alone.
    EXPECT_EQ(f.label.at("GLONASS COD/PHS/BIS")[0],
              " C1C          C1P          C2C          C2P         " + std::string(8, ' '));
    EXPECT_EQ(
        f.label.at("SYS / PHASE SHIFT"),
        (std::vector<std::string>{"G L1C" + std::string(55, ' '), "G L2W" + std::string(55, ' '),
                                  "R" + std::string(59, ' ')}));
    EXPECT_EQ(f.types.at('G'),
              (std::vector<std::string>{"C1C", "L1C", "D1C", "S1C", "C2W", "L2W", "D2W"}));
    ASSERT_EQ(f.epochs.size(), 4u);
    EXPECT_EQ(f.epochs[3].flag, 4);
    EXPECT_EQ(f.epochs[3].records,
              (std::vector<std::string>{"A NEW OBSERVER" + std::string(46, ' ') + "COMMENT"}));
}

// The part file keeps room for the header a long file most likely gets (every GLONASS slot,
// the leap seconds): a header of that length is written there and the part file becomes the
// file; another is written before a copy of the epochs. The file is the header and the epochs
// either way, and no part file is left.
TEST_F(Writer_Test, The_File_Is_The_Header_And_The_Epochs_Whether_The_Header_Fits_Its_Room) {
    std::vector<rinex::Epoch> epochs;
    rinex::Signal_Values v;
    v.code = 2e7;
    v.phase = 1.05e8;
    for (int i = 0; i < 3000; ++i) {
        rinex::Epoch e;
        e.time = At(2020, 1, 1, 0, 0, i * 30.0);
        v.code = *v.code + 100.125;
        e.satellites = {Gps(1, {v, v}), {'R', 7, {v}}};
        epochs.push_back(e);
    }
    for (const bool every_slot : {true, false}) {
        std::string text;
        ino_t part_file = 0;
        {
            rinex::Rinex_Obs_Writer w(Small_Header(), part);
            std::string epoch_text;
            for (const rinex::Epoch& e : epochs) {
                ASSERT_TRUE(w.Add(e));
                epoch_text += w.Epoch_Text(e);
            }
            struct stat status {};
            ASSERT_EQ(::stat(part.c_str(), &status), 0);
            part_file = status.st_ino;
            for (int slot = 1; slot <= (every_slot ? 24 : 9); ++slot)
                w.Header().glonass_channels[slot] = slot % 7 - 3;
            if (every_slot) w.Header().leap_seconds = rinex::Leap_Seconds{18, {}, {}, {}};
            text = w.Header_Text() + epoch_text;
            ASSERT_TRUE(w.Close(path)) << w.Error();
        }
        EXPECT_FALSE(std::filesystem::exists(part));
        EXPECT_EQ(Read_Text_File(path), text) << every_slot;
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_ino == part_file, every_slot);
        EXPECT_EQ(Read_Rinex_Obs(text).epochs.size(), epochs.size());
    }
}

TEST_F(Writer_Test, A_Phase_Too_Large_For_Its_Field_Is_Clipped_With_A_Loss_Of_Lock) {
    rinex::Rinex_Obs_Writer w(Small_Header(), part);
    auto phase_field = [&](double phase) {
        rinex::Epoch e;
        rinex::Signal_Values v;
        v.phase = phase;
        e.satellites = {Gps(3, {v})};
        const std::string text = w.Epoch_Text(e);
        // The phase field and its digits, the last of the record (trailing blanks go).
        return text.substr(text.find('\n') + 1 + 3 + 16);
    };
    EXPECT_EQ(phase_field(9999999999.5), "9999999999.500\n");
    EXPECT_EQ(phase_field(12345678901.25), " 345678901.2501\n");  // 12e9 taken off
    EXPECT_EQ(phase_field(12345678902.25), " 345678902.250\n");   // the same offset: no mark
    EXPECT_EQ(phase_field(-1234567890.5), "-234567890.5001\n");
}

TEST(Rinex_Nav_Writer, Glonass_Records_Are_Utc_In_Kilometres_With_Minus_Tau_N) {
    rinex::Rinex_Nav_Writer nav(rinex::Nav_Header{"prog", "me", "20250601 120000 UTC", {}});
    rinex::Glonass_Ephemeris g;
    g.slot = 5;
    g.freq_channel = -4;
    g.health = 1;
    g.age = 3;
    g.x = 15759492.1875, g.y = -8137114.74609, g.z = 18341339.8438;
    g.vx = -1455.66368103, g.vy = 2050.06790161, g.vz = 2153.88488770;
    g.ax = 9.31322574615e-7;
    g.tau_n = 1.37668102980e-5;
    g.gamma_n = -4.54747350886e-12;
    g.tau_c = -2.0e-8;
    g.leap_seconds = 18;
    // Reference time 00:15:00 UTC on 2025-06-01 (a Sunday), frame start at 03:14:30 Moscow.
    g.ref_time = static_cast<double>(mTime(2025, 6, 1, 0, 15, 18.0).get_roguetime());
    g.tk = 3 * 3600 + 14 * 60 + 30;
    EXPECT_TRUE(nav.Add(g));
    EXPECT_FALSE(nav.Add(g));  // the same satellite and reference time once
    const Rinex_Nav_File f = Read_Rinex_Nav(nav.Text());
    EXPECT_EQ(f.problems, "");
    ASSERT_EQ(f.records.size(), 1u);
    const Rinex_Nav_Record& r = f.records[0];
    EXPECT_EQ(r.satellite, "R05");
    EXPECT_EQ(r.time, mTime(2025, 6, 1, 0, 15, 0.0).get_roguetime());
    EXPECT_DOUBLE_EQ(r.values[0], -1.37668102980e-5);
    EXPECT_DOUBLE_EQ(r.values[1], -4.54747350886e-12);
    EXPECT_DOUBLE_EQ(r.values[2], 14 * 60 + 30);  // 00:14:30 UTC, the first day of the week
    EXPECT_DOUBLE_EQ(r.values[3], 15759.4921875);
    EXPECT_DOUBLE_EQ(r.values[4], -1.45566368103);
    EXPECT_NEAR(r.values[5], 9.31322574615e-10, 1e-21);
    EXPECT_EQ(r.values[6], 1.0);
    EXPECT_EQ(r.values[10], -4.0);
    EXPECT_EQ(r.values[14], 3.0);
    EXPECT_EQ(f.label.at("TIME SYSTEM CORR")[0].substr(0, 22), "GLUT  0.2000000000D-07");
}

TEST(Rinex_Nav_Writer, Gps_Records_Refer_Clock_And_Transmission_Time_To_The_Week_Of_Toe) {
    rinex::Rinex_Nav_Writer nav(rinex::Nav_Header{"prog", "me", "20250601 120000 UTC", {}});
    rinex::Gps_Ephemeris e;
    e.sat = 7;
    e.week = 2369;
    e.toe = 0.0;                // the first second of week 2369
    e.toc = 604800.0 - 16.0;    // the last seconds of the week before
    e.tow = 604800.0 - 3600.0;  // sent an hour before the week began
    e.a = 5153.6 * 5153.6;
    e.ura = 9;
    rinex::Gps_Utc utc;
    utc.a0 = -9.313225746154785e-10;
    utc.tot = 405504;
    utc.wnt = 2369;
    utc.leap = {18, 18, 1929, 7};
    nav.Set(utc);
    EXPECT_TRUE(nav.Add(e));
    const Rinex_Nav_File f = Read_Rinex_Nav(nav.Text());
    ASSERT_EQ(f.records.size(), 1u);
    const Rinex_Nav_Record& r = f.records[0];
    EXPECT_EQ(r.time, 2368 * 604800.0L + 604784.0L);
    EXPECT_DOUBLE_EQ(r.values[10], 5153.6);   // sqrt(A)
    EXPECT_DOUBLE_EQ(r.values[21], 2369.0);   // week of toe
    EXPECT_DOUBLE_EQ(r.values[23], 128.0);    // URA index 9: 2^(9-2) m
    EXPECT_DOUBLE_EQ(r.values[27], -3600.0);  // transmission time in the week of toe
    EXPECT_EQ(f.label.at("LEAP SECONDS")[0].substr(0, 24), "    18    18  1929     7");
    EXPECT_EQ(f.label.at("TIME SYSTEM CORR")[0].substr(0, 50),
              "GPUT -0.9313225746D-09 0.000000000D+00 405504 2369");
}

TEST(Rinex_Nav_Writer, Ura_Indexes_Give_The_Nominal_Metres) {
    const std::pair<int, double> table[] = {{0, 2.0},  {1, 2.8},   {5, 11.3},  {6, 16.0},
                                            {7, 32.0}, {14, 4096}, {15, 8192}, {-1, 8192}};
    for (const auto& [index, metres] : table) EXPECT_EQ(rinex::Ura_Metres(index), metres) << index;
}

}  // namespace

namespace {

TEST_F(Writer_Test, Unwritable_Places_And_Impossible_Epochs_Are_Errors_Not_Files) {
    rinex::Rinex_Obs_Writer nowhere(Small_Header(), Test_Folder() + "/no/such/folder/x.part");
    EXPECT_FALSE(nowhere.Good());
    EXPECT_NE(nowhere.Error().find("cannot create"), std::string::npos) << nowhere.Error();
    EXPECT_FALSE(nowhere.Add(rinex::Epoch{}));
    EXPECT_FALSE(nowhere.Close(path));

    rinex::Rinex_Obs_Writer w(Small_Header(), part);
    rinex::Epoch odd;
    odd.flag = 7;
    EXPECT_FALSE(w.Add(odd));
    EXPECT_EQ(w.Refused(), 1u);
    EXPECT_FALSE(w.Close(Test_Folder()));  // a folder, not a file
    EXPECT_NE(w.Error().find("cannot create"), std::string::npos) << w.Error();

    rinex::Rinex_Nav_Writer nav({});
    std::string error;
    EXPECT_FALSE(nav.Write(Test_Folder() + "/no/such/folder/x.rnx", &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

TEST_F(Writer_Test, An_Epoch_Line_Counts_At_Most_999_Satellites_And_Writes_No_More) {
    rinex::Rinex_Obs_Writer w(Small_Header(), part);
    rinex::Epoch e;
    rinex::Signal_Values v;
    v.code = 2e7;
    for (int i = 0; i < 1200; ++i) e.satellites.push_back(Gps(1 + i % 32, {v}));
    const std::string text = w.Epoch_Text(e);
    EXPECT_EQ(text.substr(29, 6), "  0999");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1000);
}

}  // namespace
