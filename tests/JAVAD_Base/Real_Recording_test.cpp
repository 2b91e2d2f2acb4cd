// The recording of a real receiver (2015-07-23, 1 Hz, GPS and GLONASS) decoded end to end.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Greis_Rig.h"

using namespace greis_test;

namespace {

class Real_Recording : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Read_Recording(bytes)); }
    std::vector<uint8_t> bytes;
    // The recording's weeks are counted modulo 1024: place them by its own date.
    Fixed_Clock clock{Midnight(2015, 7, 23) + 43200.0};
};

}  // namespace

TEST_F(Real_Recording, DecodesWithoutChecksumErrorsAndLosesNoRecord) {
    Greis_Rig rig;
    rig.Feed(bytes, 4096);
    EXPECT_EQ(rig.source.Bytes_Consumed(), bytes.size());
    EXPECT_EQ(rig.reports.Count_Message(2006), 0u);
    std::map<int, size_t> by_message;
    for (const auto& r : rig.reports.All()) ++by_message[r.message];
    for (const auto& [message, count] : by_message)
        RecordProperty("message_" + std::to_string(message), std::to_string(count));

    // Navigation data arrives with full weeks.
    EXPECT_FALSE(rig.clients.eph.records.empty());
    for (const auto& e : rig.clients.eph.records) EXPECT_EQ(e.week, 1854);
    EXPECT_FALSE(rig.clients.alm.records.empty());
    EXPECT_FALSE(rig.clients.utc.records.empty());
    EXPECT_FALSE(rig.clients.iono.records.empty());
    for (const auto& u : rig.clients.utc.records) EXPECT_EQ(u.dt_ls, 17);

    rig.decoder.Init_Data();  // gives the open epoch back
    EXPECT_EQ(Records_Out(rig.decoder), 0u);
}

TEST_F(Real_Recording, GlonassNavigationIsRefusedBySize) {
    Greis_Rig rig;
    rig.Feed(bytes);
    // "NA" and "NE" rows have no repeated part: a longer body is refused with 2004.
    std::set<std::string> refused;
    for (const auto& r : rig.reports.With_Message(2004)) refused.insert(Report_String(r, 0));
    EXPECT_EQ(refused, (std::set<std::string>{"GLO Almanac", "GLO Ephemeris"}))
        << rig.reports.Dump();
    EXPECT_EQ(rig.reports.Count_Message(2003), 0u);
    EXPECT_EQ(rig.reports.Count_Message(2004), 108u + 77u);
    EXPECT_TRUE(rig.clients.glo_eph.records.empty());
}

TEST_F(Real_Recording, EveryEpochIsIncompleteForWantOfTheCaSnr) {
    Greis_Rig rig;
    rig.Feed(bytes);
    EXPECT_EQ(rig.Epochs(), 0u);
    const auto incomplete = rig.reports.With_Message(2008);
    // Each epoch's "~~" comes before its "RD": the first has no date yet and opens nothing,
    // and the last is still open when the stream ends.
    size_t time_without_date = 0;
    for (const auto& r : rig.reports.With_Message(2010))
        time_without_date += Report_String(r, 0) == "Receiver Time";
    EXPECT_EQ(time_without_date, 1u);
    EXPECT_EQ(incomplete.size(), 267u - 2u);
    for (const auto& r : incomplete) EXPECT_EQ(Report_String(r, 6), "CA -SNR");
}

TEST_F(Real_Recording, TruncatedAndDamagedCopiesDecodeWithoutLoss) {
    for (size_t cut : {size_t{1}, size_t{5}, bytes.size() / 3, bytes.size() - 7}) {
        Greis_Rig rig;
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        for (size_t i = 17; i < part.size(); i += 997) part[i] ^= 0x21;
        rig.Feed(part, 1 + cut % 13);
        rig.decoder.Init_Data();
        EXPECT_EQ(Records_Out(rig.decoder), 0u) << cut;
    }
}
