// The observation epoch record.
#include <gtest/gtest.h>

#include "kernel/EPO_DATA.h"

namespace {

TEST(Epoch, NeverStoredValuesReadMinusOne) {
    EPO_DATA epoch;
    EXPECT_EQ(epoch.ReadDoubleObs(OBS_CODE_CA, 0), -1.0);
    EXPECT_EQ(epoch.ReadFloatObs(OBS_SNR_L1, 3), -1.0f);
    EXPECT_EQ(epoch.ReadUint8Obs(OBS_SAT_NUMBER, 0), -1);
    EXPECT_EQ(epoch.ReadDoubleEpo(EPO_DOUBLE4), -1.0);
    EXPECT_EQ(epoch.ReadUint8Epo(EPO_SAT_COUNT), -1);
    // Out of range reads the same and stores nothing.
    epoch.StoreDoubleObs(OBS_CODE_CA, 1.0, EPO_DATA::MAX_SATS);
    epoch.StoreDoubleObs(OBS_END_OF_LIST, 1.0, 0);
    epoch.StoreDoubleEpo(EPO_DATA::EPO_TYPES, 1.0);
    EXPECT_EQ(epoch.ReadDoubleObs(OBS_CODE_CA, EPO_DATA::MAX_SATS), -1.0);
    EXPECT_EQ(epoch.ReadDoubleObs(OBS_CODE_CA, -1), -1.0);
    EXPECT_EQ(epoch.ReadDoubleEpo(-1), -1.0);
    EXPECT_FALSE(epoch.Holds(OBS_CODE_CA));
}

TEST(Epoch, StoredValuesReadBackByType) {
    EPO_DATA epoch;
    epoch.StoreDoubleObs(OBS_PHASE_L1, 123456789.125, 2);
    epoch.StoreFloatObs(OBS_SNR_CA, 45.5f, 2);
    epoch.StoreUint8Obs(OBS_QUALITY_L2, 255, 2);
    epoch.StoreUint8Epo(EPO_BYTE6, 7);
    epoch.StoreGPSTime(Gps_Time(1854, 345600.5));
    EXPECT_EQ(epoch.ReadDoubleObs(OBS_PHASE_L1, 2), 123456789.125);
    EXPECT_EQ(epoch.ReadFloatObs(OBS_SNR_CA, 2), 45.5f);
    EXPECT_EQ(epoch.ReadUint8Obs(OBS_QUALITY_L2, 2), 255);
    EXPECT_EQ(epoch.ReadUint8Epo(EPO_BYTE6), 7);
    EXPECT_EQ(epoch.ReadDoubleEpo(EPO_TIME), 1854 * 604800.0 + 345600.5);
    EXPECT_EQ(epoch.ReadGPSTime().gps_week, 1854);
    EXPECT_EQ(epoch.ReadDoubleObs(OBS_PHASE_L1, 1), -1.0);
}

TEST(Epoch, RemoveEpoIndexShiftsTheFollowingSatellitesAndCountsOneLess) {
    EPO_DATA epoch;
    for (int i = 0; i < 3; ++i)
        epoch.StoreUint8Obs(OBS_SAT_NUMBER, static_cast<uint8_t>(10 + i), i);
    epoch.StoreDoubleObs(OBS_CODE_L2, 2.5e7, 2);
    epoch.StoreUint8Epo(EPO_SAT_COUNT, 3);
    epoch.RemoveEpoIndex(1);
    EXPECT_EQ(epoch.ReadUint8Obs(OBS_SAT_NUMBER, 0), 10);
    EXPECT_EQ(epoch.ReadUint8Obs(OBS_SAT_NUMBER, 1), 12);
    EXPECT_EQ(epoch.ReadDoubleObs(OBS_CODE_L2, 1), 2.5e7);
    EXPECT_EQ(epoch.ReadUint8Obs(OBS_SAT_NUMBER, 2), -1);
    EXPECT_EQ(epoch.ReadUint8Epo(EPO_SAT_COUNT), 2);
    // The last index and indexes out of range.
    epoch.RemoveEpoIndex(EPO_DATA::MAX_SATS - 1);
    epoch.RemoveEpoIndex(-1);
    epoch.RemoveEpoIndex(EPO_DATA::MAX_SATS);
    EXPECT_EQ(epoch.ReadUint8Epo(EPO_SAT_COUNT), 1);
    EXPECT_EQ(epoch.ReadUint8Obs(OBS_SAT_NUMBER, 1), 12);
}

TEST(Epoch, RemoveEpoIndexLeavesAnUnstoredCountUnstored) {
    EPO_DATA epoch;
    epoch.StoreUint8Obs(OBS_SAT_NUMBER, 5, 0);
    epoch.RemoveEpoIndex(0);
    EXPECT_EQ(epoch.ReadUint8Epo(EPO_SAT_COUNT), -1);
    EXPECT_EQ(epoch.ReadUint8Obs(OBS_SAT_NUMBER, 0), -1);
}

TEST(Epoch, WhichTypesAreHeldFollowsStoresRemovalsAndClear) {
    EPO_DATA epoch;
    EXPECT_EQ(epoch.Held_Types(), 0u);
    epoch.StoreDoubleObs(OBS_CODE_L2, 2.2e7, 5);
    epoch.StoreFloatObs(OBS_DOPPLER_CA, -5.0f, 3);
    epoch.StoreFloatObs(OBS_DOPPLER_CA, -6.0f, 7);
    EXPECT_EQ(epoch.Held_Types(), (uint64_t{1} << OBS_CODE_L2) | (uint64_t{1} << OBS_DOPPLER_CA));
    // Removing the only holder of a type forgets the type; a type still held elsewhere stays.
    epoch.RemoveEpoIndex(5);
    EXPECT_FALSE(epoch.Holds(OBS_CODE_L2));
    EXPECT_TRUE(epoch.is_ava_obs(OBS_DOPPLER_CA, OBS_END_OF_LIST));
    epoch.RemoveEpoIndex(3);
    EXPECT_EQ(epoch.ReadFloatObs(OBS_DOPPLER_CA, 5), -6.0f);  // index 7 moved down twice
    EXPECT_EQ(epoch.ReadFloatObs(OBS_DOPPLER_CA, 6), -1.0f);
    epoch.RemoveEpoIndex(5);
    EXPECT_EQ(epoch.Held_Types(), 0u);
    // The highest index moves nothing and empties itself.
    epoch.StoreUint8Obs(OBS_SNR_CA, 40, EPO_DATA::MAX_SATS - 1);
    epoch.RemoveEpoIndex(EPO_DATA::MAX_SATS - 1);
    EXPECT_FALSE(epoch.Holds(OBS_SNR_CA, EPO_DATA::MAX_SATS - 1));
    epoch.StoreUint8Obs(OBS_SNR_CA, 40, 0);
    epoch.Clear();
    EXPECT_FALSE(epoch.Holds(OBS_SNR_CA));
    EXPECT_FALSE(epoch.Holds(-1));
    EXPECT_FALSE(epoch.Holds(OBS_END_OF_LIST));
}

TEST(Epoch, IsAvaObsLooksAtTheTypesBeforeTheTerminator) {
    EPO_DATA epoch;
    EXPECT_FALSE(epoch.is_ava_obs(OBS_CODE_CA, OBS_CODE_L1, OBS_END_OF_LIST));
    epoch.StoreDoubleObs(OBS_CODE_L1, 2.1e7, 5);
    EXPECT_TRUE(epoch.is_ava_obs(OBS_CODE_CA, OBS_CODE_L1, OBS_END_OF_LIST));
    EXPECT_TRUE(epoch.is_ava_obs(OBS_CODE_L1, 37));
    EXPECT_FALSE(epoch.is_ava_obs(OBS_CODE_CA, OBS_END_OF_LIST, OBS_CODE_L1));
    EXPECT_FALSE(epoch.is_ava_obs(OBS_END_OF_LIST));
    epoch.Clear();
    EXPECT_FALSE(epoch.is_ava_obs(OBS_CODE_L1, OBS_END_OF_LIST));
}

}  // namespace
