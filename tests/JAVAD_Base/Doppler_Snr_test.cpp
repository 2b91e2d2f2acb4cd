// Doppler and signal-to-noise records.
#include <gtest/gtest.h>

#include "Observable_Rig.h"

using namespace observable_test;

namespace {

struct Doppler_Case {
    const char* id;
    uint32_t raw;
    int type;
    float hertz;
};

class Doppler : public Observable_Rig, public ::testing::WithParamInterface<Doppler_Case> {};

TEST_P(Doppler, IsStoredWithItsSignReversedAndNoQualityMark) {
    const Doppler_Case& c = GetParam();
    Index({5});
    EXPECT_TRUE(Handle(c.id, GreisBody().u32(c.raw)));
    EXPECT_EQ(Float(c.type), c.hertz);
    EXPECT_EQ(Quality(), (std::array{0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, Doppler,
    ::testing::Values(Doppler_Case{"DC", 12345678, OBS_DOPPLER_CA, -1234.5678f},
                      Doppler_Case{"D1", static_cast<uint32_t>(-250000), OBS_DOPPLER_L1, 25.0f},
                      Doppler_Case{"D2", 0x7FFFFFFF, OBS_DOPPLER_L2, 0.0f},
                      Doppler_Case{"DC", 0x80000000u, OBS_DOPPLER_CA, 214748.3648f}));

using Energy_Potential = Observable_Rig;

TEST_F(Energy_Potential, CAValueStandsForL1AndL2UntilL2Arrives) {
    Index({5, 12});
    EXPECT_TRUE(Handle("EC", GreisBody().u8(45).u8(255)));
    EXPECT_EQ(Float(OBS_SNR_L2, 0), 45.0f);
    EXPECT_TRUE(Handle("E1", GreisBody().u8(20).u8(21)));  // accepted, not decoded
    EXPECT_TRUE(Handle("E2", GreisBody().u8(255).u8(33)));
    EXPECT_EQ(Float(OBS_SNR_CA, 0), 45.0f);
    EXPECT_EQ(Float(OBS_SNR_L1, 0), 45.0f);
    EXPECT_EQ(Float(OBS_SNR_L2, 0), 0.0f);
    EXPECT_EQ(Float(OBS_SNR_CA, 1), 0.0f);
    EXPECT_EQ(Float(OBS_SNR_L1, 1), 0.0f);
    EXPECT_EQ(Float(OBS_SNR_L2, 1), 33.0f);
}

}  // namespace
