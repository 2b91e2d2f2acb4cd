// The observables of a real receiver's recording: every value where physics puts it, and the
// carrier phase, its turn counting and the Doppler telling the same story from epoch to epoch.
#include <gtest/gtest.h>

#include <cmath>

#include "Greis_Rig.h"

using namespace greis_test;

namespace {

constexpr double C = 299792458.0;
constexpr double L1_PER_MS = 1575420.0;  // GPS L1 cycles in a millisecond

TEST(Observables_Recording, ValuesAreSaneAndPhaseFollowsDoppler) {
    std::vector<uint8_t> bytes;
    ASSERT_NO_FATAL_FAILURE(Read_Recording(bytes));
    Fixed_Clock clock{Midnight(2015, 7, 23) + 43200.0};
    Greis_Rig rig;
    // This firmware sends no "EC": the epochs are complete without it.
    rig.decoder.required_flags &= ~static_cast<uint32_t>(JAVAD_Base::FLAG_CA_SNR);
    rig.Feed(bytes, 4096);
    EXPECT_EQ(rig.reports.Count_Message(2009), 0u);
    const auto& epochs = rig.clients.obs.records;
    ASSERT_GT(epochs.size(), 250u) << rig.reports.Dump();

    size_t compared = 0;
    for (size_t n = 0; n < epochs.size(); ++n) {
        const EPO_DATA& epoch = epochs[n];
        const int count = epoch.ReadUint8Epo(EPO_SAT_COUNT);
        ASSERT_GE(count, 12) << n;
        ASSERT_LE(count, 24) << n;
        for (int s = 0; s < count; ++s) {
            if (epoch.ReadUint8Obs(OBS_QUALITY_CA, s) == 255) continue;
            const double code = epoch.ReadDoubleObs(OBS_CODE_CA, s);
            EXPECT_GT(code, 1.85e7) << n << " " << s;
            EXPECT_LT(code, 2.65e7) << n << " " << s;
            const double elevation = epoch.ReadDoubleObs(OBS_ELEVATION, s);
            EXPECT_TRUE(elevation >= -5.0 && elevation <= 90.0) << elevation;
            if (epoch.ReadUint8Obs(OBS_QUALITY_L1, s) != 255) {
                EXPECT_NEAR(epoch.ReadDoubleObs(OBS_CODE_L1, s), code, 30.0) << n << " " << s;
            }
        }
        if (n == 0) continue;
        // The same GPS satellite in the epoch delivered before: the C/A phase moved against the
        // Doppler (the phase counts like the range, the Doppler with the other sign), plus the
        // carrier of any whole milliseconds that the receiver clock jumped, which the code shows.
        const EPO_DATA& before = epochs[n - 1];
        const double interval = epoch.ReadDoubleEpo(EPO_TIME) - before.ReadDoubleEpo(EPO_TIME);
        ASSERT_GT(interval, 0.0);
        for (int s = 0; s < count; ++s) {
            const int number = epoch.ReadUint8Obs(OBS_SAT_NUMBER, s);
            if (number > 37) continue;
            for (int b = 0; b < before.ReadUint8Epo(EPO_SAT_COUNT); ++b) {
                if (before.ReadUint8Obs(OBS_SAT_NUMBER, b) != number) continue;
                if (epoch.ReadUint8Obs(OBS_QUALITY_CA, s) != 0 ||
                    before.ReadUint8Obs(OBS_QUALITY_CA, b) == 255)
                    break;
                const double moved =
                    epoch.ReadDoubleObs(OBS_PHASE_CA, s) - before.ReadDoubleObs(OBS_PHASE_CA, b);
                const double doppler = 0.5 * (epoch.ReadFloatObs(OBS_DOPPLER_CA, s) +
                                              before.ReadFloatObs(OBS_DOPPLER_CA, b));
                const double jump_ms = std::round(
                    (epoch.ReadDoubleObs(OBS_CODE_CA, s) - before.ReadDoubleObs(OBS_CODE_CA, b)) /
                    (C * 0.001));
                EXPECT_NEAR(moved, -doppler * interval + jump_ms * L1_PER_MS, interval)
                    << n << " satellite " << number;
                ++compared;
                break;
            }
        }
    }
    EXPECT_GT(compared, 50u);
    RecordProperty(
        "ms_jump_reports",
        static_cast<int>(
            rig.reports.With_Format("%d ms jump on %u of %u sats detected at %s.").size()));
    rig.decoder.Init_Data();
}

}  // namespace
