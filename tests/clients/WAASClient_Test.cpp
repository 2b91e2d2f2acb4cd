// The SBAS client through its server: one WAASData block per message, with the message type,
// the SBAS satellite, the time, and the corrections usable after the message.
#include <gtest/gtest.h>

#include "Client_Host.h"
#include "Sbas_Message_Writer.h"
#include "clients/WAASClient.h"

using namespace sbas_test;

namespace {

class WAAS_Client_Test : public Client_On_Server<WAASClient, WAAS_Server> {
  protected:
    void Send(const WAAS_Data& message) {
        WAAS_Data* record = server.Malloc_WAAS();
        ASSERT_NE(record, nullptr);
        *record = message;
        server.Send_WAAS(record);
        EXPECT_EQ(server.Records_Out(), 0u);
        EXPECT_EQ(Pump(), 1u);
    }
    WAASData& Last() { return *Received<WAASData>().back(); }
};

Fast_Corrections Corrections(int iodp, std::initializer_list<int> values, int udrei = 3) {
    Fast_Corrections f;
    f.iodp = iodp;
    int k = 0;
    for (int v : values) f.corrections[k++] = v;
    f.udrei.fill(udrei);
    return f;
}

}  // namespace

TEST_F(WAAS_Client_Test, EveryMessageYieldsOneBlockWithTheUsableCorrections) {
    Send(Mask({2, 9, 31, 40, 122}, 1, {.time_of_week = 345600, .week = 2370, .satellite = 133}));
    EXPECT_EQ(Last().GetMessage(), 1);
    EXPECT_EQ(Last().GetCount(), 0);
    EXPECT_EQ(Last().SbasPrn(), 133);
    EXPECT_DOUBLE_EQ(Last().RSec(), 2370 * 604800.0 + 345600);

    Send(Fast(2, Corrections(1, {0xFFF, 0x7FF, 0x001, 0x800, 0x000}),
              {.time_of_week = 345606, .week = 2370, .satellite = 133}));
    WAASData& block = Last();
    EXPECT_EQ(block.GetMessage(), 2);
    ASSERT_EQ(block.GetCount(), 5);
    const int prns[] = {2, 9, 31, 40, 122};
    const double metres[] = {-0.125, 255.875, 0.125, -256.0, 0.0};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(block.GetPrn(k), prns[k]);
        EXPECT_EQ(block.GetUdrei(k), 3);
        EXPECT_DOUBLE_EQ(block.GetCorrection(k), metres[k]);
        EXPECT_EQ(block.GetDegradation(k), -1);
    }
    EXPECT_EQ(client.Fast_Corrections().Iodp(), 1);
}

TEST_F(WAAS_Client_Test, FastCorrectionsForAnotherMaskStillGiveABlockOfTheirType) {
    Send(Mask({1, 2, 3}, 2));
    Send(Fast(2, Corrections(1, {5, 6, 7})));
    EXPECT_EQ(Last().GetMessage(), 2);
    EXPECT_EQ(Last().GetCount(), 0);
}

TEST_F(WAAS_Client_Test, ANewMaskIodpStopsTheCorrectionsUntilFreshOnesCome) {
    Send(Mask({1, 2, 3}, 0));
    Send(Fast(2, Corrections(0, {5, 6, 7})));
    EXPECT_EQ(Last().GetCount(), 3);
    Send(Mask({1, 2, 3}, 1));
    EXPECT_EQ(Last().GetCount(), 0);
    Send(Null_Message());
    EXPECT_EQ(Last().GetMessage(), 63);
    EXPECT_EQ(Last().GetCount(), 0);
    Send(Fast(2, Corrections(1, {8, 9, 10})));
    ASSERT_EQ(Last().GetCount(), 3);
    EXPECT_DOUBLE_EQ(Last().GetCorrection(2), 1.25);
}

// The host's block ages a correction from the time of its fast-correction message.
TEST_F(WAAS_Client_Test, CorrectionsOlderThanTwoHundredSecondsAreAddedOnceMore) {
    Send(Mask({4, 5}, 3, {.time_of_week = 0}));
    Send(Fast(2, Corrections(3, {1, 2}), {.time_of_week = 1000}));
    EXPECT_EQ(Last().GetCount(), 2);
    Send(Null_Message({.time_of_week = 1200}));
    EXPECT_EQ(Last().GetCount(), 2);
    Send(Null_Message({.time_of_week = 1201}));
    EXPECT_EQ(Last().GetCount(), 2);
    Send(Null_Message({.time_of_week = 1202}));
    EXPECT_EQ(Last().GetCount(), 0);
    Send(Fast(2, Corrections(3, {1, 2}), {.time_of_week = 1203}));
    EXPECT_EQ(Last().GetCount(), 2);
}

TEST_F(WAAS_Client_Test, DegradationAndMixedCorrectionsReachTheBlock) {
    Send(Mask({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 2));
    std::array<int, 51> indicators{};
    for (int k = 0; k < 51; ++k) indicators[k] = k % 16;
    Send(Degradation(1, 2, indicators));
    Mixed_Corrections mixed;
    mixed.iodp = 2;
    mixed.block = 1;
    mixed.corrections = {16, 24, 0, 0, 0, 0};
    mixed.udrei = {7, 8, 9, 10, 11, 12};
    Send(Mixed(mixed));
    // Block 1 holds slots 13 .. 18 (those of type 3), of which the mask has two; slots 0 .. 12
    // have no corrections yet.
    WAASData& block = Last();
    EXPECT_EQ(block.GetMessage(), 24);
    ASSERT_EQ(block.GetCount(), 2);
    EXPECT_EQ(block.GetPrn(0), 14);
    EXPECT_EQ(block.GetUdrei(0), 7);
    EXPECT_DOUBLE_EQ(block.GetCorrection(0), 2.0);
    EXPECT_EQ(block.GetDegradation(0), 13);
    EXPECT_EQ(block.GetPrn(1), 15);
    EXPECT_DOUBLE_EQ(block.GetCorrection(1), 3.0);
    EXPECT_EQ(block.GetDegradation(1), 14);
}
