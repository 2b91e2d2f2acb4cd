// The vote on receiver clock jumps of whole milliseconds between two epochs' C/A codes.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Observable_Rig.h"

using namespace observable_test;

namespace {

constexpr const char* JUMP_FORMAT = "%d ms jump on %u of %u sats detected at %s.";
constexpr int SATS = 10;
constexpr double FEW_METRES = 3.0 / C;  // s

double Range(int sat) {
    return 0.065 + sat * 0.0007;
}

struct Jump_Case {
    const char* name;
    int jumped;  // satellites whose code moved by jump_ms; the others by a few metres
    int jump_ms;
    int previous;  // satellites of the first epoch (the others are new in the second)
    int expected_jump;
    std::optional<int> reported_count;  // the count in the report, when one is expected
};

void PrintTo(const Jump_Case& c, std::ostream* os) {
    *os << c.name;
}

GreisBody Codes(int count, const std::function<double(int)>& seconds) {
    GreisBody body;
    for (int s = 0; s < count; ++s) body.f64(seconds(s));
    return body;
}

class Clock_Jump : public Observable_Rig, public ::testing::WithParamInterface<Jump_Case> {};

TEST_P(Clock_Jump, IsTheMajorityOfTheDifferences) {
    const Jump_Case& c = GetParam();
    std::vector<uint8_t> indices(SATS);
    for (int s = 0; s < SATS; ++s) indices[s] = static_cast<uint8_t>(s + 1);

    Index(std::vector<uint8_t>(indices.begin(), indices.begin() + c.previous));
    ASSERT_TRUE(Handle("RC", Codes(c.previous, Range)));
    EXPECT_EQ(decoder.ms_jump, 0);  // nothing to compare with

    Next_Epoch(decoder.receiver_time + 1.0);
    Index(indices);
    ASSERT_TRUE(Handle("RC", Codes(SATS, [&](int s) {
                           return Range(s) + FEW_METRES + (s < c.jumped ? c.jump_ms * 0.001 : 0.0);
                       })));
    EXPECT_EQ(decoder.ms_jump, c.expected_jump);
    const auto report = reports.With_Format(JUMP_FORMAT);
    if (!c.reported_count) {
        EXPECT_TRUE(report.empty()) << reports.Dump();
    } else {
        ASSERT_EQ(report.size(), 1u) << reports.Dump();
        EXPECT_EQ(report[0].status, 2);
        EXPECT_EQ(report[0].code, 62);
        EXPECT_EQ(Report_Int(report[0], 0), c.expected_jump);
        EXPECT_EQ(Report_Int(report[0], 1), *c.reported_count);
        EXPECT_EQ(Report_Int(report[0], 2), SATS);
        EXPECT_EQ(Report_String(report[0], 3), rtime2str(decoder.receiver_time));
    }
    // The next vote compares with this epoch's codes only.
    for (int s = 0; s < SATS; ++s) EXPECT_EQ(decoder.last_ca_code[s + 1], decoder.ca_code[s]);
}

INSTANTIATE_TEST_SUITE_P(Votes, Clock_Jump,
                         ::testing::Values(Jump_Case{"AllJumped", SATS, 1, SATS, 1, std::nullopt},
                                           Jump_Case{"SixOfTen", 6, -1, SATS, -1, 6},
                                           Jump_Case{"FiveOfTenIsNoMajority", 5, 1, SATS, 0,
                                                     std::nullopt},
                                           Jump_Case{"NewSatelliteDoesNotVote", 5, 2, 9, 2, 5},
                                           Jump_Case{"NoneJumped", 0, 1, SATS, 0, std::nullopt}));

TEST_F(Observable_Rig, CodesWithoutValueAndOldSatellitesTakeNoPart) {
    Index({1, 2, 3, 4});
    ASSERT_TRUE(Handle("RC", Codes(4, Range)));
    Next_Epoch(decoder.receiver_time + 1.0);
    Index({1, 2, 3});
    ASSERT_TRUE(Handle("rc", GreisBody()
                                 .i32(static_cast<int32_t>(std::lround((Range(0) - 0.075) * 1e11)))
                                 .u32(0x7FFFFFFF)
                                 .u32(0x7FFFFFFF)));
    EXPECT_EQ(decoder.ms_jump, 0);
    EXPECT_EQ(decoder.ca_code[1], 0.0);
    EXPECT_EQ(decoder.last_ca_code[4], 0.0);  // only the satellites of the last record remain
    EXPECT_EQ(decoder.last_ca_code[2], 0.0);
    EXPECT_NEAR(decoder.last_ca_code[1], Range(0), 1e-11);
    EXPECT_EQ(reports.Count(), 0u) << reports.Dump();
}

}  // namespace
