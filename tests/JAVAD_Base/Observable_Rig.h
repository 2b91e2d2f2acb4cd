// A decoder with an open epoch and its reports captured: the set-up of the observable record
// tests, which run the handlers directly on bodies built from values.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "kernel/mTime.h"
#include "sim/GreisWriter.h"
#include "support/Report_Capture.h"
#include "support/Test_Javad.h"

namespace observable_test {

constexpr double C = 299792458.0;  // m/s

// 2015-07-23 01:00:00 GPS time.
inline double Epoch_Time() {
    return static_cast<double>(mTime(2015, 7, 23, 1, 0, 0.0).get_roguetime());
}

class Observable_Rig : public ::testing::Test {
  protected:
    Observable_Rig() { Next_Epoch(Epoch_Time()); }

    // Closes nothing: gives the open epoch back and opens the next one at the given time.
    void Next_Epoch(double time) {
        if (decoder.open_epoch) decoder.Free_Obs(decoder.open_epoch);
        decoder.receiver_time = time;
        decoder.epoch_flags &= ~0x3ffff0u;
        decoder.Open_Epoch();
        ASSERT_NE(decoder.open_epoch, nullptr);
    }
    // The satellites of the epoch, each counted as seen in the last delivered epoch.
    void Index(const std::vector<uint8_t>& indices) {
        ASSERT_TRUE(decoder.Handle("SI", indices));
        for (uint8_t i : indices) decoder.last_seen[i] = decoder.receiver_time;
    }
    bool Handle(const char* id, const GreisBody& body) { return decoder.Handle(id, body.data()); }

    double Double(int type, int slot = 0) const {
        return decoder.open_epoch->ReadDoubleObs(type, slot);
    }
    float Float(int type, int slot = 0) const {
        return decoder.open_epoch->ReadFloatObs(type, slot);
    }
    int Byte(int type, int slot = 0) const { return decoder.open_epoch->ReadUint8Obs(type, slot); }
    std::array<int, 3> Quality(int entry = 0) const {
        return {decoder.quality[entry][0], decoder.quality[entry][1], decoder.quality[entry][2]};
    }

    Report_Capture reports;
    Test_JAVAD decoder;
};

}  // namespace observable_test
