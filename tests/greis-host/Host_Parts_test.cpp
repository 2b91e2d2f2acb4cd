// The host program's own parts: the common time of replays in step, the merging of their
// records in time order, the blocks read back into the decoder's records, a receiver's RINEX
// files and the names of its files, and the loading of a plug-in module with every way it can
// fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Block_Records.h"
#include "Merged_Records.h"
#include "Plugin_Module.h"
#include "Receiver.h"
#include "Receiver_Rinex.h"
#include "Replay_Clock.h"
#include "Rinex_Writer_Thread.h"
#include "host/OrboInterMan.h"
#include "host/RawObsBlock.h"
#include "host_app/Host_Interface_Manager.h"
#include "host_app/Host_Object.h"
#include "support/Host_Blocks.h"
#include "support/Report_Capture.h"

namespace {

TEST(Replay_Clock, Moves_A_Step_Past_The_Earliest_Receiver_Time) {
    Replay_Clock clock(1.0);
    // Three replays paused at their first epochs: 100, 110 (starts later), 120.
    EXPECT_EQ(clock.Next({{100, 100}, {110, 110}, {120, 120}}), 101.0);
    // The second step: the first replay at 101, the others still where they were.
    EXPECT_EQ(clock.Next({{101, 101}, {110, 110}, {120, 120}}), 102.0);
    // A gap: every replay is far ahead; the time jumps there instead of stepping through it.
    EXPECT_EQ(clock.Next({{5000, 5000}, {6000, 6000}}), 5001.0);
    // A decoder whose receiver time is already past its last epoch (its next time record came)
    // is reached all the same: the time goes past its receiver time.
    EXPECT_EQ(clock.Next({{5001, 5002}}), 5003.0);
    EXPECT_FALSE(clock.Next({}).has_value());
}

TEST(Replay_Clock, Records_Before_The_Earliest_Delivered_Epoch_Are_Complete) {
    EXPECT_EQ(Replay_Clock::Complete_Before({{105, 106}, {103, 103}, {110, 110}}), 103.0);
    EXPECT_FALSE(Replay_Clock::Complete_Before({}).has_value());
}

Host_Record Record(size_t receiver, double time, uint64_t sequence) {
    Host_Record r;
    r.receiver = receiver;
    r.time = time;
    r.sequence = sequence;
    return r;
}

TEST(Merged_Records, Come_Out_In_Time_Then_Receiver_Then_Arrival_Order) {
    Merged_Records merged;
    merged.Add(Record(1, 10.0, 0));
    merged.Add(Record(0, 10.5, 1));
    merged.Add(Record(0, 10.0, 2));
    merged.Add(Record(1, 10.0, 3));
    merged.Add(Record(2, 12.0, 4));
    std::vector<uint64_t> order;
    merged.Release_Before(12.0, [&](Host_Record& r) { order.push_back(r.sequence); });
    EXPECT_EQ(order, (std::vector<uint64_t>{2, 0, 3, 1}));
    EXPECT_EQ(merged.Size(), 1u);
    merged.Release_All([&](Host_Record& r) { order.push_back(r.sequence); });
    EXPECT_EQ(order.back(), 4u);
    EXPECT_EQ(merged.Size(), 0u);
}

// A folder of its own per test, removed at the end.
struct Scratch_Folder {
    explicit Scratch_Folder(const std::string& name)
        : path(::testing::TempDir() + "host_parts_" + name + "_" + std::to_string(::getpid())) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~Scratch_Folder() { std::filesystem::remove_all(path); }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string path;
};

// An ephemeris sent in GPS week 1800 at 12:00 of its Wednesday: 2014-07-09, day 190.
KeplerData Ephemeris_Of_2014() {
    KeplerData eph;
    eph.sat = 5;
    eph.week = 1800;
    eph.toe = 309600.0;
    eph.toc = 309600.0;
    eph.tow = 302400.0;
    eph.a = 26560000.0;
    return eph;
}

std::string Read_Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An epoch of one satellite's C/A code.
EPO_DATA Epoch_At(const Gps_Time& t) {
    EPO_DATA epoch;
    epoch.StoreGPSTime(t);
    epoch.StoreUint8Epo(EPO_SAT_COUNT, 1);
    epoch.StoreUint8Obs(OBS_SAT_NUMBER, 5, 0);
    epoch.StoreUint8Obs(OBS_QUALITY_CA, 0, 0);
    epoch.StoreDoubleObs(OBS_CODE_CA, 21000000.0, 0);
    return epoch;
}

// A receiver whose navigation data came, but not one complete epoch: its navigation file is
// named by the time of its first record, not by the start of GPS time.
TEST(Receiver_Rinex, Navigation_Data_Without_Epochs_Name_The_File_By_Their_Time) {
    Scratch_Folder folder("nav_only");
    Receiver_Rinex files(folder.path, "rec", 0);
    files.Ephemeris(Ephemeris_Of_2014());
    std::string error;
    ASSERT_TRUE(files.Close("", "", "", &error)) << error;
    EXPECT_TRUE(files.Obs_Paths().empty());
    EXPECT_EQ(files.Nav_Path(), folder.path + "/REC000XXX_R_20141901200_00U_MN.rnx");
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"REC000XXX_R_20141901200_00U_MN.rnx"});
}

// One epoch covers a moment: the name tells a period all the same, and never the unknown
// period beside the unknown interval.
TEST(Receiver_Rinex, A_Single_Epoch_Gets_A_Period_In_Its_Name) {
    Scratch_Folder folder("one_epoch");
    Receiver_Rinex files(folder.path, "rec", 0);
    files.Epoch(Epoch_At(Gps_Time(1800, 302400.0)));
    std::string error;
    ASSERT_TRUE(files.Close("", "", "", &error)) << error;
    EXPECT_EQ(files.Obs_Paths(),
              std::vector<std::string>{folder.path + "/REC000XXX_R_20141901200_01M_00U_MO.rnx"});
    EXPECT_EQ(files.Nav_Path(), folder.path + "/REC000XXX_R_20141901200_01M_MN.rnx");
    EXPECT_EQ(folder.Files().size(), 2u);
}

// A receiver whose time goes back (it started again) goes on in a new observation file, so that
// each file's epochs stay in time order and none is refused; one that goes back within the
// minute its file began gets a numbered name rather than overwrite it.
TEST(Receiver_Rinex, A_Time_That_Goes_Back_Begins_Another_Observation_File) {
    Scratch_Folder folder("went_back");
    Receiver_Rinex files(folder.path, "rec", 0);
    for (double second : {302700.0, 302701.0, 302702.0, 302400.0, 302401.0, 302410.0, 302411.0})
        files.Epoch(Epoch_At(Gps_Time(1800, second)));
    for (double second : {302405.0, 302406.0}) files.Epoch(Epoch_At(Gps_Time(1800, second)));
    std::string error;
    ASSERT_TRUE(files.Close("", "", "", &error)) << error;
    EXPECT_EQ(files.Epochs_Refused(), 0u);
    const std::string stem = folder.path + "/REC000XXX_R_2014190";
    EXPECT_EQ(files.Obs_Paths(),
              (std::vector<std::string>{stem + "1205_01M_01S_MO.rnx", stem + "1200_01M_01S_MO.rnx",
                                        stem + "1200_01M_01S_MO_2.rnx"}));
    EXPECT_EQ(files.Nav_Path(), stem + "1200_06M_MN.rnx");
    EXPECT_EQ(folder.Files().size(), 4u);
}

// A live receiver with hourly files whose time falls back into the hour before and then comes
// forward again: each hour's files are completed as its next hour begins, and the hours' second
// files are numbered instead of put over the first ones.
TEST(Receiver_Rinex, A_Live_Receiver_Falling_Back_Into_A_Done_Hour_Overwrites_No_File) {
    Scratch_Folder folder("fell_back");
    Rinex_Output output;
    output.period = 3600.0;
    Receiver_Rinex files(folder.path, "rec", 0, output, true);
    Report_Capture reports;
    // 12:50, 13:05, back to 12:55, 13:10; two epochs a second apart each.
    for (double start : {305400.0, 306300.0, 305700.0, 306600.0}) {
        KeplerData eph = Ephemeris_Of_2014();
        eph.tow = start;
        files.Ephemeris(eph);
        for (double second : {start, start + 1.0}) files.Epoch(Epoch_At(Gps_Time(1800, second)));
    }
    std::string error;
    ASSERT_TRUE(files.Close("", "", "", &error)) << error;
    const std::string stem = folder.path + "/REC000XXX_R_2014190";
    EXPECT_EQ(
        files.Obs_Paths(),
        (std::vector<std::string>{stem + "1200_01H_01S_MO.rnx", stem + "1300_01H_01S_MO.rnx",
                                  stem + "1200_01H_01S_MO_2.rnx", stem + "1300_01H_01S_MO_2.rnx"}));
    EXPECT_EQ(files.Nav_Paths(),
              (std::vector<std::string>{stem + "1200_01H_MN.rnx", stem + "1300_01H_MN.rnx",
                                        stem + "1200_01H_MN_2.rnx", stem + "1300_01H_MN_2.rnx"}));
    EXPECT_EQ(folder.Files().size(), 8u);
}

// The RINEX thread writes every record handed over, in order, however many wait at once: fewer
// than a batch (Finish does not wait for it to fill), a batch, and more than the queue holds;
// two receivers' files each get theirs.
TEST(Rinex_Writer_Thread, Writes_Every_Record_Handed_Over_In_Order) {
    for (const size_t epochs : {size_t{3}, Rinex_Writer_Thread::BATCH,
                                Rinex_Writer_Thread::CAPACITY + Rinex_Writer_Thread::BATCH + 5}) {
        Scratch_Folder folder("writer_thread_" + std::to_string(epochs));
        Receiver_Rinex first(folder.path, "one", 0), second(folder.path, "two", 0);
        Rinex_Writer_Thread thread;
        for (size_t i = 0; i < epochs; ++i)
            for (Receiver_Rinex* files : {&first, &second}) {
                Host_Record record;
                record.value = std::make_unique<EPO_DATA>(
                    Epoch_At(Gps_Time(1800, 302400.0 + static_cast<double>(i))));
                thread.Write(*files, std::move(record));
            }
        EXPECT_EQ(thread.Finish(), "");
        for (Receiver_Rinex* files : {&first, &second}) {
            std::string error;
            ASSERT_TRUE(files->Close("", "", "", &error)) << error;
            EXPECT_EQ(files->Epochs_Refused(), 0u);  // none out of order
            ASSERT_EQ(files->Obs_Paths().size(), 1u);
            const std::string text = Read_Text(files->Obs_Paths()[0]);
            size_t written = 0;
            for (size_t at = text.find("\n> "); at != std::string::npos;
                 at = text.find("\n> ", at + 1))
                ++written;
            EXPECT_EQ(written, epochs);
        }
    }
}

// A folder no file can be made in: the reason, and no file named as written.
TEST(Receiver_Rinex, Files_That_Cannot_Be_Written_Are_Not_Named) {
    Report_Capture reports;
    Receiver_Rinex files("/proc/self", "rec", 0);
    files.Epoch(Epoch_At(Gps_Time(1800, 302400.0)));
    files.Epoch(Epoch_At(Gps_Time(1800, 302401.0)));
    files.Ephemeris(Ephemeris_Of_2014());
    std::string error;
    EXPECT_FALSE(files.Close("", "", "", &error));
    EXPECT_NE(error.find("cannot create /proc/self/.REC00_"), std::string::npos) << error;
    EXPECT_NE(error.find("cannot write /proc/self/REC000XXX_R_20141901200_"), std::string::npos)
        << error;
    EXPECT_EQ(error.find("1980"), std::string::npos) << error;
    EXPECT_TRUE(files.Obs_Paths().empty());
    EXPECT_EQ(files.Nav_Path(), "");
}

// Names a user can tell apart and type: a live receiver's files take the last two digits of
// its port or device number; the copy of its bytes has no folder and no colon in its name.
TEST(Receiver_Names, Tell_Live_Receivers_Apart_And_Are_Typed_As_They_Are) {
    struct Case {
        const char* name;
        bool live;
        int digits;
        const char* copy;
    };
    for (const Case& c :
         {Case{"127.0.0.1:8702", true, 2, "raw/127.0.0.1_8702.jps"},
          Case{"127.0.0.1:8003", true, 3, "raw/127.0.0.1_8003.jps"},
          Case{"station1.example.com:8002", true, 2, "raw/station1.example.com_8002.jps"},
          Case{"/dev/ttyUSB1", true, 1, "raw/ttyUSB1.jps"},
          Case{"/dev/serial/by-id/usb-JAVAD", true, -1, "raw/serial_by-id_usb-JAVAD.jps"},
          Case{"day12", false, -1, "raw/day12.jps"}}) {
        EXPECT_EQ(Receiver_Rinex::Preferred_Digits(c.name, c.live), c.digits) << c.name;
        EXPECT_EQ(Receiver::Record_Path("raw", c.name), c.copy) << c.name;
    }
}

class Block_Records : public Blocks_Test {};

// The observation client's block, as it fills it, read back: the decoder's values, with the
// Doppler's sign as the decoder stored it (the client negated it) and absent values left out.
TEST_F(Block_Records, An_Observation_Block_Gives_The_Decoders_Epoch_Back) {
    RawObsBlock* block = new RawObsBlock;
    block->SetWeek(2369);
    block->SetTimeOfWeek(43200.5);
    block->SetSatCount(2);
    block->SetSatNumber(0, 5);
    block->SetSatNumber(1, 40);  // GLONASS slot 3
    block->SetElevation(0, 45.0);
    block->SetSignalFlag(0, OBS_CA_CODE, 1);  // loss of lock
    block->SetCode(0, OBS_CA_CODE, 21000000.25);
    block->SetPhase(0, OBS_CA_CODE, 110355.125);
    block->SetDoppler(0, OBS_CA_CODE, 2117.75);  // the client's sign: the decoder had -2117.75
    block->SetSnr(0, OBS_CA_CODE, 47.0f);
    block->SetSignalFlag(0, OBS_P2_CODE, 255);  // unusable, values 0
    block->SetSignalFlag(1, OBS_CA_CODE, -1);   // the decoder stored no quality: no signal
    block->SetCode(1, OBS_CA_CODE, 19000000.0);

    EPO_DATA epoch;
    host_blocks::Epoch_From(*block, epoch);
    block->Release();

    EXPECT_EQ(epoch.ReadGPSTime().gps_week, 2369);
    EXPECT_EQ(epoch.ReadGPSTime().gps_second, 43200.5);
    EXPECT_EQ(epoch.ReadUint8Epo(EPO_SAT_COUNT), 2);
    EXPECT_EQ(epoch.ReadUint8Obs(OBS_SAT_NUMBER, 0), 5);
    EXPECT_EQ(epoch.ReadUint8Obs(OBS_SAT_NUMBER, 1), 40);
    EXPECT_EQ(epoch.ReadDoubleObs(OBS_ELEVATION, 0), 45.0);
    EXPECT_EQ(epoch.ReadUint8Obs(OBS_QUALITY_CA, 0), 1);
    EXPECT_EQ(epoch.ReadDoubleObs(OBS_CODE_CA, 0), 21000000.25);
    EXPECT_EQ(epoch.ReadDoubleObs(OBS_PHASE_CA, 0), 110355.125);
    EXPECT_EQ(epoch.ReadDoubleObs(OBS_DOPPLER_CA, 0), -2117.75);
    EXPECT_EQ(epoch.ReadFloatObs(OBS_SNR_CA, 0), 47.0f);
    EXPECT_EQ(epoch.ReadUint8Obs(OBS_QUALITY_L2, 0), 255);
    EXPECT_FALSE(epoch.Holds(OBS_CODE_L2, 0));
    EXPECT_FALSE(epoch.Holds(OBS_DOPPLER_L1, 0));
    EXPECT_FALSE(epoch.Holds(OBS_QUALITY_CA, 1));
    EXPECT_FALSE(epoch.Holds(OBS_CODE_CA, 1));
}

class Plugin_Loading : public ::testing::Test {
  protected:
    Host_Interface_Manager manager;
    Host_Object host{&manager};
    Plugin_Module module;
};

struct Load_Failure {
    const char* name;
    std::string path;
    const char* reason;
};

class Plugin_Load_Failure : public Plugin_Loading,
                            public ::testing::WithParamInterface<Load_Failure> {};

std::string Text_File() {
    const std::string path = ::testing::TempDir() + "greis_host_not_a_module.so";
    std::ofstream(path) << "not a shared object\n";
    return path;
}

TEST_P(Plugin_Load_Failure, Names_The_Module_And_The_Reason) {
    EXPECT_FALSE(module.Load(GetParam().path, host, manager));
    EXPECT_NE(module.Error().find(GetParam().path), std::string::npos) << module.Error();
    EXPECT_NE(module.Error().find(GetParam().reason), std::string::npos) << module.Error();
    EXPECT_EQ(module.Factory(), nullptr);
    EXPECT_EQ(manager.Registrations(OrboInterMan::JAVAD_FACTORY), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Host, Plugin_Load_Failure,
    ::testing::Values(Load_Failure{"Missing", "/nonexistent/javad_plugin.so", "cannot load"},
                      Load_Failure{"Not_A_Module", Text_File(), "cannot load"},
                      // A shared library of the project that is no plug-in.
                      Load_Failure{"No_Entry", GREIS_AVL_LIBRARY, "has no entry LoadApp"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Plugin_Loading, A_Host_Without_A_Manager_Makes_LoadApp_Refuse) {
    Host_Object bare(nullptr);
    EXPECT_FALSE(module.Load(JAVAD_PLUGIN_PATH, bare, manager));
    EXPECT_NE(module.Error().find("LoadApp returned -1"), std::string::npos) << module.Error();
}

TEST_F(Plugin_Loading, The_Module_Registers_Its_Factory_And_Leaves_Again) {
    ASSERT_TRUE(module.Load(JAVAD_PLUGIN_PATH, host, manager)) << module.Error();
    ASSERT_NE(module.Factory(), nullptr);
    EXPECT_EQ(manager.Registrations(OrboInterMan::JAVAD_FACTORY), 1);
    module.Unload();
    EXPECT_EQ(manager.Registrations(OrboInterMan::JAVAD_FACTORY), 0);
    EXPECT_EQ(manager.Outstanding(), 0);
}

}  // namespace
