// "PO", "PV" and the records accepted without effect: refusals, the delivered position, and a
// position decoded from the stream after a time record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Greis_Rig.h"
#include "Navigation_Bodies.h"

using namespace greis_test;

namespace {

// 2015-07-23 01:00:01.5 GPS time (a function: the calendar conversions are not usable during
// static initialisation).
double Epoch() {
    return Midnight(2015, 7, 23) + 3601.5;
}
// Each coordinate has a different size, so a swap of two axes would show in the comparison.
constexpr double X = 3769741.2, Y = 902460.7, Z = 5038166.4;

// Both records take the same inputs and share one builder signature, which lets each test run on
// either; only the error code for an early position differs.
struct Position_Kind {
    const char* id;
    GreisBody (*body)(double, double, double, uint8_t);
    int early_code;  // error code of a position before GPS week 900
};
const Position_Kind PO{"PO", Po_Body, 40};
const Position_Kind PV{"PV", Pv_Body, 64};

void PrintTo(const Position_Kind& k, std::ostream* os) {
    *os << k.id;
}

class Position_Record : public ::testing::TestWithParam<Position_Kind> {
  protected:
    // Starts from a state in which a position is accepted. Each test then breaks one condition, so
    // the report it gets can have only that cause.
    Position_Record() {
        rig.decoder.receiver_time = Epoch();
        // Without this bit the position would be dropped with report 2008 before the other checks
        // are reached.
        rig.decoder.epoch_flags |= 0x2u;  // the receiver-time bit
    }
    bool Handle(uint8_t solution) {
        return rig.decoder.Handle(GetParam().id, Bytes(GetParam().body(X, Y, Z, solution)));
    }
    // The one report, its source, status and code checked; nothing delivered, nothing held.
    const kernel::Report Single_Report(int message, int status, int code) {
        EXPECT_TRUE(rig.clients.pos.records.empty());
        EXPECT_EQ(Records_Out(rig.decoder), 0u);
        const auto found = rig.reports.With_Message(message);
        EXPECT_EQ(found.size(), 1u) << rig.reports.Dump();
        // The size check above does not stop the function, so this return keeps it from reading an
        // empty list. The caller's own check on the argument count then fails cleanly.
        if (found.empty()) return {};
        EXPECT_EQ(found[0].status, status);
        EXPECT_EQ(found[0].code, code);
        EXPECT_EQ(found[0].source, "DECODE\\JAVAD_Base");
        return found[0];
    }
    // The arguments run day, month, year, hour, minute, seconds. The assertion leaves only this
    // helper, so a caller that reads a seventh argument must check the count itself.
    void Expect_Epoch_Date(const kernel::Report& r) {
        ASSERT_GE(r.args.size(), 6u);
        EXPECT_EQ(Report_Int(r, 0), 23);
        EXPECT_EQ(Report_Int(r, 1), 7);
        EXPECT_EQ(Report_Int(r, 2), 2015);
        EXPECT_EQ(Report_Int(r, 3), 1);
        EXPECT_EQ(Report_Int(r, 4), 0);
        EXPECT_NEAR(Report_Double(r, 5), 1.5, 1e-6);
    }
    Greis_Rig rig;
};

}  // namespace

TEST_P(Position_Record, BeforeAnyTimeRecordIsDroppedListingTheEndTimeRecord) {
    // Takes back the time bit that the fixture set. The receiver time is written afterwards so
    // that the report has a known date to print.
    rig.decoder.Init_Data();
    rig.decoder.receiver_time = Epoch();
    // A dropped position still counts as handled, so the answer is true; only the report tells of
    // the loss.
    EXPECT_TRUE(Handle(1));
    const auto r = Single_Report(2008, 3, 47);
    Expect_Epoch_Date(r);
    ASSERT_EQ(r.args.size(), 7u);
    EXPECT_EQ(Report_String(r, 6), "End Time");
}

TEST_P(Position_Record, BeforeGpsWeek900IsDroppedWithItsLongName) {
    // 1000 s falls in week 0, far below the limit of 900 * 604800 = 544320000 s.
    rig.decoder.receiver_time = 1000.0;
    EXPECT_TRUE(Handle(1));
    const auto r = Single_Report(2010, 3, GetParam().early_code);
    ASSERT_EQ(r.args.size(), 1u);
    EXPECT_EQ(Report_String(r, 0), JAVAD_Base::Find_Command(GetParam().id)->long_name);
}

TEST_P(Position_Record, WithoutSolutionGivesItsRecordBack) {
    // Solution 0 means no position. The check that no record is held shows that nothing taken from
    // the server is kept on this path.
    EXPECT_TRUE(Handle(0));
    const auto r = Single_Report(2011, 3, 64);
    Expect_Epoch_Date(r);
    EXPECT_EQ(r.args.size(), 6u);
}

TEST_P(Position_Record, WithoutRecordFromTheServerFails) {
    Drained_Pool<Pos_Server, Position> drained(rig.decoder, &Pos_Server::Malloc_Pos,
                                               &Pos_Server::Free_Pos);
    // An empty server is a failure, unlike the dropped positions above, which answer true.
    EXPECT_FALSE(Handle(1));
    EXPECT_TRUE(rig.clients.pos.records.empty());
}

TEST_P(Position_Record, ShorterThanItsFieldsIsRefusedWithoutTakingARecord) {
    std::vector<uint8_t> body = Bytes(GetParam().body(X, Y, Z, 1));
    body.pop_back();
    EXPECT_FALSE(rig.decoder.Handle(GetParam().id, body));
    EXPECT_TRUE(rig.clients.pos.records.empty());
    EXPECT_EQ(Records_Out(rig.decoder), 0u);
}

// The receiver's solution kinds are kept; a kind it may add later is delivered as unknown.
TEST_P(Position_Record, DeliversCoordinatesTimeAndSolutionKind) {
    const std::vector<std::pair<uint8_t, Position::Solution_Type>> kinds = {
        {1, Position::SINGLE_POINT}, {2, Position::CODE},    {3, Position::FLOAT_SOL},
        {4, Position::FIXED_SOL},    {9, Position::UNKNOWN},
    };
    for (const auto& [byte, type] : kinds) {
        rig.clients.pos.records.clear();
        EXPECT_TRUE(Handle(byte));
        // The cast makes the byte print as a number; a uint8_t would be printed as a character.
        ASSERT_EQ(rig.clients.pos.records.size(), 1u) << int(byte);
        const Position& p = rig.clients.pos.records[0];
        double xyz[3] = {}, t = 0.0;
        ASSERT_EQ(p.Read_WGS(xyz), 1);
        EXPECT_EQ(xyz[0], X);
        EXPECT_EQ(xyz[1], Y);
        EXPECT_EQ(xyz[2], Z);
        ASSERT_EQ(p.Read_Time(t), 1);
        // Exact comparison is possible because the half second has an exact binary form.
        EXPECT_EQ(t, Epoch());
        EXPECT_EQ(p.Get_Solution(), type) << int(byte);
        // The solution is marked as known even for kind 9, whose value is UNKNOWN: the bit says
        // that the field was filled, not that the kind was recognised.
        EXPECT_TRUE(p.known_bits & Position::SOLUTION_BIT);
        double unset = 0.0;
        // The clock error is not filled by either record, so reading it must answer 0 instead of
        // giving a stale value.
        EXPECT_EQ(p.Read_Clock_Err(unset), 0);
    }
    EXPECT_EQ(rig.reports.Count(), 0u) << rig.reports.Dump();
    EXPECT_EQ(Records_Out(rig.decoder), 0u);
}

INSTANTIATE_TEST_SUITE_P(Both, Position_Record, ::testing::Values(PO, PV),
                         [](const auto& param_info) { return std::string(param_info.param.id); });

TEST(Position_Stream, PositionAfterATimeRecordCarriesThatTime) {
    Fixed_Clock clock(Midnight(2015, 7, 23));
    Greis_Rig rig;
    GreisWriter w;
    // The order matters: the date gives the day, then 3601500 ms gives 01:00:01.5 within it, and
    // the position takes the time that stands when it arrives.
    w.Record("RD", Date_Body(2015, 7, 23)).Record("~~", Ms_Body(3601500));
    w.Record("PO", Po_Body(X, Y, Z, 1));
    rig.Feed(w);
    ASSERT_EQ(rig.clients.pos.records.size(), 1u) << rig.reports.Dump();
    double t = 0.0;
    ASSERT_EQ(rig.clients.pos.records[0].Read_Time(t), 1);
    EXPECT_EQ(t, Epoch());
}

TEST(Accepted_Records, StatusDilutionAndClockOffsetsHaveNoEffect) {
    Greis_Rig rig;
    rig.decoder.receiver_time = Epoch();
    // Identifier and number of repeated elements.
    const std::vector<std::pair<const char*, size_t>> records = {
        {"SS", 0}, {"SS", 17}, {"DP", 1}, {"TO", 1}, {"DO", 1}};
    for (const auto& [id, count] : records) {
        const auto* row = JAVAD_Base::Find_Command(id);
        ASSERT_NE(row, nullptr) << id;
        // The size comes from the command table, so the body passes a length check whatever the
        // layout. "SS" is tried with no elements and with 17, and the filler bytes must not change
        // anything.
        const size_t size = row->fixed_size + row->element_size * count;
        EXPECT_TRUE(rig.decoder.Handle(id, std::vector<uint8_t>(size, 0xA5))) << id;
    }
    EXPECT_EQ(rig.reports.Count(), 0u) << rig.reports.Dump();
    EXPECT_EQ(Records_Out(rig.decoder), 0u);
    EXPECT_TRUE(rig.clients.pos.records.empty());
}
