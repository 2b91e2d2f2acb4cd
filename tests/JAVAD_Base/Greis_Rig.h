// A JAVAD decoder fed from memory with a recording client of every kind and the reports
// captured, and the real receiver recording: the common set-up of the GREIS decoder tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "JAVAD_Base/Week1024.h"
#include "kernel/Memory_Byte_Server.h"
#include "kernel/mTime.h"
#include "sim/GreisWriter.h"
#include "support/Recording_Clients.h"
#include "support/Report_Capture.h"
#include "support/Test_Javad.h"

namespace greis_test {

inline GreisBody Date_Body(int year, int month, int day) {
    return GreisBody()
        .u16(static_cast<uint16_t>(year))
        .u8(static_cast<uint8_t>(month))
        .u8(static_cast<uint8_t>(day))
        .zeros(3);
}
inline GreisBody Ms_Body(uint32_t ms) {
    return GreisBody().u32(ms);
}
inline GreisBody Gps_Time_Body(uint32_t ms_of_week, uint16_t week) {
    return GreisBody().u32(ms_of_week).u16(week);
}
inline std::vector<uint8_t> Bytes(const GreisBody& body) {
    return body.data();
}

// GPS seconds of a date at midnight (the receiver's day start).
inline double Midnight(int year, int month, int day) {
    return static_cast<double>(mTime(year, month, day, 0, 0, 0.0).get_roguetime());
}

// Puts the computer's clock at a fixed GPS time and the week state back to its start for the
// life of the object.
class Fixed_Clock {
  public:
    explicit Fixed_Clock(long double gps_seconds)
        : previous_(mTime::Set_Clock([gps_seconds] { return gps_seconds; })) {
        Set_Week1024_State(0);
    }
    ~Fixed_Clock() {
        mTime::Set_Clock(previous_);
        Set_Week1024_State(0);
    }
    Fixed_Clock(const Fixed_Clock&) = delete;
    Fixed_Clock& operator=(const Fixed_Clock&) = delete;

  private:
    mTime::Clock previous_;
};

// The whole recording of a real receiver on 2015-07-23 (1 Hz, GPS and GLONASS). Fails the test
// when it cannot be read whole; call it through ASSERT_NO_FATAL_FAILURE.
inline void Read_Recording(std::vector<uint8_t>& bytes) {
    const std::string path = std::string(GREIS_TEST_DATA_DIR) + "/receiver-2015-07-23.jps";
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << "recording not found: " << path;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 435654u);
}

struct Greis_Rig {
    Report_Capture reports;
    Test_JAVAD decoder;
    Recording_Clients clients;
    Memory_Byte_Server source;

    Greis_Rig() {
        clients.Connect_All(decoder);
        source.Connect(&decoder);
    }
    // Feeds the bytes chunk bytes at a time (0: all at once).
    void Feed(const std::vector<uint8_t>& bytes, size_t chunk = 0) {
        source.Load(bytes);
        source.Run(chunk);
    }
    void Feed(const GreisWriter& writer, size_t chunk = 0) { Feed(writer.Bytes(), chunk); }
    // The input ends (after the bytes fed so far).
    void End() { source.End(); }
    size_t Epochs() const { return clients.obs.records.size(); }
    // The times of the epochs delivered, in order.
    std::vector<double> Epoch_Times() const {
        std::vector<double> times;
        for (const auto& e : clients.obs.records) times.push_back(e.ReadDoubleEpo(EPO_TIME));
        return times;
    }
};

}  // namespace greis_test
