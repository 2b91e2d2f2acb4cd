// The command lines that reach the port writer, byte for byte, and the receiver operations.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "JAVAD_Base/Command_Channel_Fixture.h"

namespace {

using Channel = Command_Channel<Test_JAVAD>;

TEST(Command_Line, First_Identified_Command_Between_Line_Feeds) {
    Channel c;
    EXPECT_TRUE(c.decoder.Stop());
    EXPECT_EQ(c.writer.bytes, "\n%0001 dm,,/msg/jps%dm,,/msg/jps@fd\n");
    EXPECT_EQ(c.decoder.command_counter, 1u);
}

TEST(Command_Line, Parameter_Query_Names_Itself_And_Leaves_The_Counter) {
    Channel c;
    EXPECT_TRUE(JAVAD_Base_Test_Peer::PrintValue(c.decoder, "/par/rcvid"));
    EXPECT_EQ(c.writer.bytes, "\n%/par/rcvid%print,/par/rcvid@c5\n");
    EXPECT_EQ(c.decoder.command_counter, 0u);
    EXPECT_FALSE(JAVAD_Base_Test_Peer::PrintValue(c.decoder, nullptr));
}

TEST(Command_Line, Arguments_Are_Formatted_Into_Identifier_And_Command) {
    Channel c;
    EXPECT_TRUE(c.decoder.SendString("set,cur/term/rate,%lu", 115200UL));
    const auto lines = c.writer.Lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string& line = lines[0];
    EXPECT_EQ(line.substr(0, line.size() - 2),
              "%0001 set,cur/term/rate,115200%set,cur/term/rate,115200@");
    EXPECT_EQ(Command_Texts(c.writer.Lines()),
              std::vector<std::string>{"set,cur/term/rate,115200"});
}

TEST(Command_Line, Fails_Without_Format_Or_Port_Writer) {
    Channel c;
    EXPECT_FALSE(c.decoder.SendString(nullptr));
    EXPECT_EQ(c.writer.bytes, "");
    EXPECT_EQ(c.decoder.command_counter, 0u);

    Report_Capture quiet;
    Test_JAVAD unconnected;
    EXPECT_FALSE(unconnected.SendString("dm"));
    // Only the leading line feed was queued: the line stops at the failed flush.
    EXPECT_EQ(unconnected.Queued(), 1u);
}

struct Counter_Case {
    uint32_t counter_before;
    const char* identifier;
};

class Command_Counter : public ::testing::TestWithParam<Counter_Case> {};

TEST_P(Command_Counter, Written_As_Four_Hexadecimal_Digits_Modulo_10000) {
    Channel c;
    c.decoder.command_counter = GetParam().counter_before;
    c.decoder.Stop();
    ASSERT_EQ(c.writer.Lines().size(), 1u);
    EXPECT_EQ(c.writer.Lines()[0].substr(0, 19),
              std::string("%") + GetParam().identifier + " dm,,/msg/jps%");
    Command_Texts(c.writer.Lines());
}

INSTANTIATE_TEST_SUITE_P(Numbers, Command_Counter,
                         ::testing::Values(Counter_Case{0, "0001"}, Counter_Case{9, "000A"},
                                           Counter_Case{254, "00FF"}, Counter_Case{9998, "270F"},
                                           Counter_Case{9999, "0000"},
                                           Counter_Case{10009, "000A"}));

class Long_Command : public ::testing::TestWithParam<size_t> {};

TEST_P(Long_Command, Identifier_Is_Cut_To_51_Characters_Above_100) {
    Channel c;
    const size_t length = GetParam();
    std::string command = "set,/par/x,";
    while (command.size() < length) command += static_cast<char>('a' + command.size() % 26);
    ASSERT_TRUE(c.decoder.SendString("%s", command.c_str()));

    std::string identifier = "%0001 " + command + "%";
    if (identifier.size() > 100) identifier = identifier.substr(0, 50) + "%";
    const auto lines = c.writer.Lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string& line = lines[0];
    EXPECT_EQ(line.substr(0, line.size() - 3), identifier + command);
    EXPECT_EQ(identifier.size(), length >= 94 ? 51u : length + 7);
    Command_Texts(c.writer.Lines());
}

INSTANTIATE_TEST_SUITE_P(Lengths, Long_Command, ::testing::Values(20, 93, 94, 200, 2000));

struct Operation_Case {
    const char* name;
    std::function<bool(Test_JAVAD&)> run;
    std::vector<std::string> texts;
    bool result = true;
};

class Receiver_Operation : public ::testing::TestWithParam<Operation_Case> {};

TEST_P(Receiver_Operation, Sends_Its_Command_Texts_In_Order) {
    Channel c;
    EXPECT_EQ(GetParam().run(c.decoder), GetParam().result);
    EXPECT_EQ(Command_Texts(c.writer.Lines()), GetParam().texts);
}

const std::vector<std::string> RID_QUERIES = {
    "print,/par/rcvid",      "print,/par/rcv/ver/main",  "print,/par/rcv/ver/boot",
    "print,/par/rcv/ver/hw", "print,/par/rcv/ver/board", "print,/par/rcv/ver/modem",
    "print,/par/rcv/model",  "print,/par/rcv/uptime",    "print,/par/ref/pos/xyz"};

std::vector<std::string> Org_File_Data_Texts() {
    std::vector<std::string> texts = RID_QUERIES;
    texts.insert(texts.end(), {"dm,,/msg/jps/IO,/msg/jps/UO", "em,,/msg/jps/IO,/msg/jps/UO",
                               "dm,,/msg/jps/GE,/msg/jps/NE", "em,,/msg/jps/GE,/msg/jps/NE",
                               "dm,,/msg/jps/GA,/msg/jps/NA", "em,,/msg/jps/GA,/msg/jps/NA"});
    return texts;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Receiver_Operation,
    ::testing::Values(
        Operation_Case{"Stop", [](Test_JAVAD& d) { return d.Stop(); }, {"dm,,/msg/jps"}},
        Operation_Case{"Ephemeris",
                       [](Test_JAVAD& d) { return d.Get_Ephemeris(); },
                       {"dm,,/msg/jps/GE,/msg/jps/NE", "em,,/msg/jps/GE,/msg/jps/NE"}},
        Operation_Case{"Almanac",
                       [](Test_JAVAD& d) { return d.Get_Almanac(); },
                       {"dm,,/msg/jps/GA,/msg/jps/NA", "em,,/msg/jps/GA,/msg/jps/NA"}},
        Operation_Case{"UTC_IONO",
                       [](Test_JAVAD& d) { return d.Get_UTC_IONO(); },
                       {"dm,,/msg/jps/IO,/msg/jps/UO", "em,,/msg/jps/IO,/msg/jps/UO"}},
        Operation_Case{"Elevation",
                       [](Test_JAVAD& d) { return d.Receiver_Set_Elevation(15); },
                       {"set,/par/out/elm/cur/term,15", "set,/par/pos/elm,15",
                        "set,/par/raw/elm,15", "set,/par/out/elm/cur/log,15"}},
        Operation_Case{"Lock_Out",
                       [](Test_JAVAD& d) { return d.Receiver_Sat(5, true); },
                       {"set,/par/lock/gps/sat/5,on"}},
        Operation_Case{"Release_Satellite_0",
                       [](Test_JAVAD& d) { return d.Receiver_Sat(0, false); },
                       {"set,/par/lock/gps/sat/0,off"}},
        Operation_Case{"Lock_Out_32",
                       [](Test_JAVAD& d) { return d.Receiver_Sat(32, true); },
                       {"set,/par/lock/gps/sat/32,on"}},
        Operation_Case{"Satellite_33_Sends_Nothing",
                       [](Test_JAVAD& d) { return d.Receiver_Sat(33, true); },
                       {}},
        Operation_Case{"Reference_Position",
                       [](Test_JAVAD& d) { return d.Set_Pos(3782000.125, -902000.5, 5038000.0); },
                       {"set,/par/ref/pos/xyz,{ 3782000.1250, -902000.5000, 5038000.0000}",
                        "print,/par/ref/pos/xyz", "set,/par/pos/clk/fixpos,on"}},
        Operation_Case{"Small_Reference_Position_Is_Padded",
                       [](Test_JAVAD& d) { return d.Set_Pos(1.0, 2.0, 3.0); },
                       {"set,/par/ref/pos/xyz,{       1.0000,       2.0000,       3.0000}",
                        "print,/par/ref/pos/xyz", "set,/par/pos/clk/fixpos,on"}},
        Operation_Case{"Receiver_Identity", [](Test_JAVAD& d) { return d.Get_RID(); }, RID_QUERIES},
        Operation_Case{"Info",
                       [](Test_JAVAD& d) { return d.Get_Info(); },
                       {"print,/par/rcvid", "print,/par/rcv/model", "print,/par/rcv/ver/board",
                        "print,/par/rcv/ver/main"}},
        Operation_Case{"Info_Complete_Sends_Nothing",
                       [](Test_JAVAD& d) {
                           d.info_received = 15;
                           return d.Get_Info();
                       },
                       {}},
        Operation_Case{"Closed_Loops_Off",
                       [](Test_JAVAD& d) { return d.JAVAD_Base::Get_Data(); },
                       {"set,/par/raw/clp/loops,off", "set,/par/raw/clp/static,off"}},
        Operation_Case{"Rover_Keeps_Closed_Loops",
                       [](Test_JAVAD& d) {
                           d.UsedAsRover(true);
                           return d.JAVAD_Base::Get_Data();
                       },
                       {}},
        Operation_Case{"Org_File_Data", [](Test_JAVAD& d) { return d.Get_OrgFileData(); },
                       Org_File_Data_Texts()}),
    [](const ::testing::TestParamInfo<Operation_Case>& param_info) {
        return param_info.param.name;
    });

TEST(Receiver_Operation, Info_Clears_An_Incomplete_Identity) {
    Channel c;
    c.decoder.info_received = 0x5;
    EXPECT_TRUE(c.decoder.Get_Info());
    EXPECT_EQ(c.decoder.info_received.load(), 0u);
}

TEST(Receiver_Operation, Org_File_Data_Pauses_Between_Requests) {
    Channel c;
    EXPECT_TRUE(c.decoder.Get_OrgFileData());
    EXPECT_EQ(c.decoder.slept_ms.load(), 200u);
}

TEST(Receiver_Operation, Requests_Try_Every_Line_And_Fail_When_One_Fails) {
    Report_Capture quiet;
    Test_JAVAD unconnected;
    EXPECT_FALSE(unconnected.Get_Ephemeris());
    // Both lines were attempted: each got as far as its leading line feed.
    EXPECT_EQ(unconnected.Queued(), 2u);
    EXPECT_FALSE(unconnected.Get_RID());
    EXPECT_EQ(unconnected.Queued(), 11u);
    // These do not look at their sends.
    EXPECT_TRUE(unconnected.Receiver_Set_Elevation(10));
    EXPECT_EQ(unconnected.Queued(), 15u);
    EXPECT_TRUE(unconnected.Set_Pos(1.0, 2.0, 3.0));
    EXPECT_EQ(unconnected.Queued(), 18u);
    EXPECT_TRUE(unconnected.JAVAD_Base::Get_Data());
    EXPECT_EQ(unconnected.Queued(), 20u);
    EXPECT_TRUE(unconnected.Receiver_Sat(3, true));
    EXPECT_EQ(unconnected.Queued(), 21u);
}

TEST(Set_Speed, Unknown_Speed_Is_Refused_With_A_Report) {
    Channel c;
    c.writer.Set_Speed(9600);
    c.writer.Clear();
    EXPECT_FALSE(c.decoder.Set_Speed(14400));
    EXPECT_TRUE(c.writer.events.empty());
    const auto refused = c.reports.With_Message(415);
    ASSERT_EQ(refused.size(), 1u) << c.reports.Dump();
    EXPECT_EQ(refused[0].status, 4);
    EXPECT_EQ(refused[0].code, 48);
    EXPECT_EQ(Report_Int(refused[0], 0), 14400);
    EXPECT_EQ(Report_String(refused[0], 1), "JAVAD");
    EXPECT_EQ(Report_Int(refused[0], 2), 9600);
}

struct Speed_Case {
    unsigned long current;
    unsigned long wanted;
    unsigned long slept_ms;  // 50 between the two commands, then 300000 / current + 100
};

class Speed_Change : public ::testing::TestWithParam<Speed_Case> {};

TEST_P(Speed_Change, Sends_The_Rate_Twice_Then_Switches_The_Writer) {
    Channel c;
    if (GetParam().current) c.writer.Set_Speed(GetParam().current);
    c.writer.Clear();
    EXPECT_TRUE(c.decoder.Set_Speed(GetParam().wanted));
    const std::string rate = "set,cur/term/rate," + std::to_string(GetParam().wanted);
    EXPECT_EQ(Command_Texts(c.writer.Lines()), (std::vector<std::string>{rate, rate}));
    ASSERT_EQ(c.writer.events.size(), 3u);
    EXPECT_EQ(c.writer.events[2], "speed " + std::to_string(GetParam().wanted));
    EXPECT_EQ(c.decoder.Get_Speed(), GetParam().wanted);
    EXPECT_EQ(c.decoder.waits.load(), 2u);
    EXPECT_EQ(c.decoder.slept_ms.load(), GetParam().slept_ms);
    // 50 ms between the two commands; the rest of the wait before the writer switches.
    EXPECT_EQ(c.writer.event_times, (std::vector<unsigned long>{0, 50, GetParam().slept_ms}));
}

// A writer that does not know its speed (0) is waited for as if it ran at 4800 bit/s.
INSTANTIATE_TEST_SUITE_P(Speeds, Speed_Change,
                         ::testing::Values(Speed_Case{9600, 115200, 50 + 131},
                                           Speed_Case{115200, 9600, 50 + 102},
                                           Speed_Case{4800, 460800, 50 + 162},
                                           Speed_Case{0, 38400, 50 + 162}));

TEST(Set_Speed, Writer_Refusing_The_Speed_Fails_It) {
    Channel c;
    c.writer.refuse_speeds = true;
    EXPECT_FALSE(c.decoder.Set_Speed(19200));
    EXPECT_EQ(c.writer.Lines().size(), 2u);
}

TEST(Set_Speed, Rate_Command_Not_Sent_Keeps_The_Writer_Speed) {
    Channel c;
    c.writer.Set_Speed(9600);
    c.writer.Clear();
    c.writer.refuse_bytes = true;
    EXPECT_FALSE(c.decoder.Set_Speed(19200));
    EXPECT_TRUE(c.writer.events.empty());
    EXPECT_EQ(c.decoder.Get_Speed(), 9600u);
    EXPECT_EQ(c.decoder.slept_ms.load(), 0u);
}

TEST(Set_Speed, Without_Port_Writer_Sends_Nothing_And_Fails) {
    Report_Capture quiet;
    Test_JAVAD unconnected;
    EXPECT_FALSE(unconnected.Set_Speed(9600));
    EXPECT_EQ(unconnected.slept_ms.load(), 0u);
}

}  // namespace
