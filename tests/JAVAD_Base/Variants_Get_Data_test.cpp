// The record sets each variant switches on, at the intervals derived from the sample interval.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JAVAD_Base/Command_Channel_Fixture.h"

namespace {

std::string Full_Output(const std::string& date, const std::string& interval) {
    return "em,,/msg/jps/{RT,RD:" + date +
           ",SI,NN,rc,r1,r2,pc,p1,p2,DC,D1,D2,EC,E2,EL,AZ,PO,TC,ET,JP:3600,MF:3600,PM:3600,UO,IO,"
           "GE,NE,GA,NA}:" +
           interval;
}

std::string Reduced_Output(const std::string& date, const std::string& interval) {
    return "em,,/msg/jps/{RT,RD:" + date +
           ",SI,NN,rc,r1,r2,pc,p1,p2,EC,E2,TC,ET,JP:3600,MF:3600,PM:3600,UO,IO,GE,NE,GA,NA}:" +
           interval;
}

struct Output_Case {
    bool slow;  // JAVAD_9600
    unsigned long milliseconds;
    const char* date_interval;
    const char* interval;
};

struct Outcome {
    bool result;
    std::vector<std::string> texts;
    unsigned long slept_ms;
    std::vector<unsigned long> times;  // of the lines, on the virtual clock
    double sample_interval;
};

template <class Variant>
Outcome Set_Rate(unsigned long milliseconds) {
    Command_Channel<Variant> c;
    const bool result = c.decoder.Set_SampleRate(milliseconds);
    return {result, Command_Texts(c.writer.Lines()), c.decoder.slept_ms.load(),
            c.writer.event_times, c.decoder.sample_interval};
}

class Variant_Output : public ::testing::TestWithParam<Output_Case> {};

TEST_P(Variant_Output, Switches_Output_Off_Then_Its_Records_On) {
    const Output_Case& c = GetParam();
    const Outcome out =
        c.slow ? Set_Rate<Test_JAVAD_9600>(c.milliseconds) : Set_Rate<Test_JAVAD>(c.milliseconds);
    EXPECT_TRUE(out.result);
    EXPECT_DOUBLE_EQ(out.sample_interval, c.milliseconds * 0.001);
    const std::string enable = c.slow ? Reduced_Output(c.date_interval, c.interval)
                                      : Full_Output(c.date_interval, c.interval);
    EXPECT_EQ(out.texts, (std::vector<std::string>{"dm,,/msg/jps", enable}));
    EXPECT_EQ(out.slept_ms, c.slow ? 50u : 0u);
    // The slow line's wait comes before both commands.
    EXPECT_EQ(out.times, std::vector<unsigned long>(2, out.slept_ms));
}

// The date record runs at five intervals, at most every 10 s, never faster than the others.
INSTANTIATE_TEST_SUITE_P(Intervals, Variant_Output,
                         ::testing::Values(Output_Case{false, 100, "0.5", "0.1"},
                                           Output_Case{false, 1000, "5.0", "1.0"},
                                           Output_Case{false, 2000, "10.0", "2.0"},
                                           Output_Case{false, 5000, "10.0", "5.0"},
                                           Output_Case{false, 20000, "20.0", "20.0"},
                                           Output_Case{false, 30000, "30.0", "30.0"},
                                           Output_Case{true, 200, "1.0", "0.2"},
                                           Output_Case{true, 1000, "5.0", "1.0"},
                                           Output_Case{true, 20000, "20.0", "20.0"}));

template <class Variant>
void Expect_Nothing_Without_Interval() {
    Command_Channel<Variant> c;
    EXPECT_FALSE(c.decoder.Get_Data());
    ASSERT_TRUE(c.decoder.Set_SampleRate(1000));
    c.writer.Clear();
    const unsigned long slept = c.decoder.slept_ms.load();
    EXPECT_FALSE(c.decoder.Set_SampleRate(0));
    EXPECT_EQ(c.decoder.sample_interval, 0.0);
    EXPECT_TRUE(c.writer.bytes.empty());
    EXPECT_EQ(c.decoder.slept_ms.load(), slept);
}

TEST(Variant_Output, Nothing_Is_Sent_Before_An_Interval_Is_Set) {
    Expect_Nothing_Without_Interval<Test_JAVAD>();
    Expect_Nothing_Without_Interval<Test_JAVAD_9600>();
}

template <class Variant>
void Expect_True_Whatever_The_Sends() {
    Report_Capture quiet;
    Variant unconnected;
    EXPECT_TRUE(unconnected.Set_SampleRate(1000));
    // Both lines were attempted: each got as far as its leading line feed.
    EXPECT_EQ(unconnected.Queued(), 2u);
}

TEST(Variant_Output, Succeeds_Whatever_The_Sends_Returned) {
    Expect_True_Whatever_The_Sends<Test_JAVAD>();
    Expect_True_Whatever_The_Sends<Test_JAVAD_9600>();
}

}  // namespace
