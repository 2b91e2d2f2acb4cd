/*
 * Pins down the arithmetic and the "known" rules of the small value types under the decoders. The
 * Gps_Time tests follow seconds as they carry into a 16-bit week, the Type_Code_Phase tests tie
 * constructor arguments and setters to single bits of one word, and the Position tests check that
 * a value can be read only after a valid one was set. The SymMat tests work on a packed lower
 * triangle whose storage belongs to the caller. Most expected values are exact, since the inputs
 * were chosen to have exact results in double.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "DECODER/Type_Code_Phase.h"
#include "Gps_Time.h"
#include "Position.h"

namespace {

// --- Gps_Time ---

TEST(Gps_Time, FromSecondsSinceTheEpochAndBack) {
    // Two weeks are 1209600 s, so week 2 remains with 3.5 s left over.
    const Gps_Time t(1209600.0 + 3.5);
    EXPECT_EQ(t.gps_week, 2);
    EXPECT_EQ(t.gps_second, 3.5);
    EXPECT_EQ(t.secondsSinceGPS(), 1209603.5);
    // A whole number of weeks whose product with 1/604800 falls a hair short.
    const Gps_Time w(2000.0 * 604800.0);
    EXPECT_EQ(w.gps_week, 2000);
    EXPECT_EQ(w.gps_second, 0.0);
    // The remainder keeps the sign of t; the week is cut to 16 bits.
    const Gps_Time before(-604801.0);
    // -604801 s is minus one week and minus one second; week -1 cut to 16 bits reads 65535.
    EXPECT_EQ(before.gps_second, -1.0);
    EXPECT_EQ(before.gps_week, 65535);
    EXPECT_EQ(Gps_Time(65536.0 * 604800.0 + 2.0).gps_week, 0);
}

// One move in time with the expected result, which must come out the same from the binary and the
// in-place operators.
struct Shift_Case {
    const char* name;
    Gps_Time start;
    double seconds;  // added (negative: taken away)
    unsigned short week;
    double second;
};

class Gps_Time_Shift : public ::testing::TestWithParam<Shift_Case> {};

TEST_P(Gps_Time_Shift, MovesWholeWeeks) {
    const Shift_Case& c = GetParam();
    const Gps_Time start = c.start;
    // A negative shift is turned into a subtraction of its positive amount, so the same table
    // covers operator+ and operator-.
    const Gps_Time sum = c.seconds >= 0 ? start + c.seconds : start - (-c.seconds);
    EXPECT_EQ(sum.gps_week, c.week);
    EXPECT_EQ(sum.gps_second, c.second);
    EXPECT_EQ(start.gps_week, c.start.gps_week);  // the operand is unchanged
    // Works on a copy, as the parameter is const and the in-place operators change their left
    // side.
    Gps_Time in_place = c.start;
    if (c.seconds >= 0)
        in_place += c.seconds;
    else
        in_place -= -c.seconds;
    EXPECT_EQ(in_place.gps_week, c.week);
    EXPECT_EQ(in_place.gps_second, c.second);
}

// For back_over_two_weeks, 0.5 - 604801 gives -604800.5 s; one added week still leaves -0.5, so a
// second is needed, which ends at 604799.5 s in week 98. For past_week_65535_wraps, 604800.5 s
// carries one week, and 65536 wraps to 0.
INSTANTIATE_TEST_SUITE_P(
    Gps_Time, Gps_Time_Shift,
    ::testing::Values(Shift_Case{"forward_over_week", Gps_Time(100, 604799.0), 2.0, 101, 1.0},
                      Shift_Case{"back_over_two_weeks", Gps_Time(100, 0.5), -604801.0, 98,
                                 604799.5},
                      Shift_Case{"below_week_zero_wraps", Gps_Time(0, 0.0), -1.0, 65535, 604799.0},
                      Shift_Case{"past_week_65535_wraps", Gps_Time(65535, 604799.5), 1.0, 0, 0.5},
                      Shift_Case{"within_week", Gps_Time(7, 10.0), 5.25, 7, 15.25}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Gps_Time, DifferenceIsSignedAcrossWeeks) {
    // One week back is -604800 s, and the seconds differ by 10 - 5, which gives -604795.
    EXPECT_EQ(Gps_Time(5, 10.0) - Gps_Time(6, 5.0), -604795.0);
    EXPECT_EQ(Gps_Time(6, 5.0) - Gps_Time(5, 10.0), 604795.0);
}

TEST(Gps_Time, ComparisonsUseTheDifference) {
    // The end of week 10 and the start of week 11 are the same instant written in two ways. The
    // constructor keeps 604800.0 as given, so comparing the fields one by one would call a and b
    // different.
    const Gps_Time a(10, 604800.0), b(11, 0.0), c(11, 0.5);
    EXPECT_EQ(a == b, 1);
    EXPECT_EQ(a != b, 0);
    EXPECT_EQ(a <= b, 1);
    EXPECT_EQ(a >= b, 1);
    EXPECT_EQ(a < b, 0);
    EXPECT_EQ(b < c, 1);
    EXPECT_EQ(c > b, 1);
    EXPECT_EQ(c <= b, 0);
}

// Converting NaN or infinity to an integer is undefined in C++, so no week count may be derived
// from such seconds. The week stays at 42, or at 0 for a time built from NaN alone.
TEST(Gps_Time, ValuesThatAreNoNumberLeaveTheWeekAlone) {
    Gps_Time t(42, 10.0);
    t += std::nan("");
    EXPECT_EQ(t.gps_week, 42);
    EXPECT_TRUE(std::isnan(t.gps_second));
    Gps_Time far(42, 0.0);
    far += HUGE_VAL;
    EXPECT_EQ(far.gps_week, 42);
    EXPECT_EQ(Gps_Time(std::nan("")).gps_week, 0);
}

TEST(Gps_Time, WeekSecondConstructorDoesNotNormalise) {
    Gps_Time t(3, 700000.0);
    EXPECT_EQ(t.gps_second, 700000.0);
    // Norm carries the surplus: 700000 - 604800 leaves 95200 s in week 4.
    t.Norm();
    EXPECT_EQ(t.gps_week, 4);
    EXPECT_EQ(t.gps_second, 700000.0 - 604800.0);
}

// --- Type_Code_Phase ---

TEST(Type_Code_Phase, EmptyTableAnswersNothing) {
    // Construct returns a raw pointer that the caller must delete, hence the unique_ptr. With a
    // name alone, the flags default to false and the interval to 0.
    std::unique_ptr<Type_Code_Phase> table(Type_Code_Phase::Construct("empty"));
    ASSERT_NE(table, nullptr);
    const Type_Code_Phase& t = *table;
    EXPECT_EQ(t.Get_Code_Phase_Value().bits, 0u);
    EXPECT_EQ(t.has_min_inter(), 0u);
    for (bool b : {t.has_CA_Code(), t.has_P1_Code(), t.has_P2_Code(), t.has_CA_Phase(),
                   t.has_P1_Phase(), t.has_P2_Phase(), t.has_CA_Doppler(), t.has_RTCM(),
                   t.has_Met(), t.GPS(), t.GLONASS(), t.Generates_RTCM()})
        EXPECT_FALSE(b);
    EXPECT_TRUE(t.IsValid());
    EXPECT_TRUE(t.IsInheritedFrom("Code_Phase"));
    EXPECT_TRUE(t.IsInheritedFrom("Object"));
    EXPECT_FALSE(t.IsInheritedFrom("Decoder Basisklasse"));
}

TEST(Type_Code_Phase, ReceiverTableAndDopplerSetter) {
    std::unique_ptr<Type_Code_Phase> t(
        Type_Code_Phase::Construct("javad", true, true, true, true, true, true, false, false, false,
                                   false, false, true, true, false, 100));
    ASSERT_NE(t, nullptr);
    // The first six flags give 0x77, and the twelfth and thirteenth add 0x20000 and 0x40000. The
    // interval of 100 is kept outside this word.
    EXPECT_EQ(t->Get_Code_Phase_Value().bits, 0x60077u);
    EXPECT_EQ(t->has_min_inter(), 100u);
    t->P2_Doppler(true);
    // Setting P2_Doppler adds just 0x400; clearing it must bring back the earlier word exactly.
    EXPECT_EQ(t->Get_Code_Phase_Value().bits, 0x60477u);
    t->P2_Doppler(false);
    EXPECT_EQ(t->Get_Code_Phase_Value().bits, 0x60077u);
    EXPECT_EQ(t->has_min_inter(), 100u);
}

TEST(Type_Code_Phase, EachBoolLandsInItsOwnBit) {
    // Masks in the order of the constructor arguments. The bits are not contiguous: 0x8 and 0x80,
    // for example, belong to no argument.
    const uint32_t masks[14] = {0x1,   0x2,   0x4,    0x10,   0x20,    0x40,    0x100,
                                0x200, 0x400, 0x4000, 0x8000, 0x20000, 0x40000, 0x80000};
    for (int i = 0; i < 14; ++i) {
        bool b[14] = {};
        // With a single flag set, two swapped arguments would show up as a wrong mask; the
        // compiler can't notice them, as all are bool.
        b[i] = true;
        std::unique_ptr<Type_Code_Phase> t(
            Type_Code_Phase::Construct("one", b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8],
                                       b[9], b[10], b[11], b[12], b[13], 0));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Get_Code_Phase_Value().bits, masks[i]) << "argument " << i;
    }
}

TEST(Type_Code_Phase, SettersTouchOnlyTheirBit) {
    using Setter = void (Type_Code_Phase::*)(bool);
    // Pairs each setter with its bit. Starting from an empty table, the whole word must equal the
    // mask after true and 0 after false, so a stray bit would be seen.
    const struct {
        Setter set;
        uint32_t mask;
    } setters[] = {{&Type_Code_Phase::CA_Code, 0x1},      {&Type_Code_Phase::P1_Code, 0x2},
                   {&Type_Code_Phase::P2_Code, 0x4},      {&Type_Code_Phase::CA_Phase, 0x10},
                   {&Type_Code_Phase::P1_Phase, 0x20},    {&Type_Code_Phase::P2_Phase, 0x40},
                   {&Type_Code_Phase::CA_Doppler, 0x100}, {&Type_Code_Phase::P1_Doppler, 0x200},
                   {&Type_Code_Phase::P2_Doppler, 0x400}};
    for (const auto& s : setters) {
        std::unique_ptr<Type_Code_Phase> t(Type_Code_Phase::Construct("set"));
        ASSERT_NE(t, nullptr);
        ((*t).*s.set)(true);
        EXPECT_EQ(t->Get_Code_Phase_Value().bits, s.mask);
        ((*t).*s.set)(false);
        EXPECT_EQ(t->Get_Code_Phase_Value().bits, 0u);
    }
}

// --- Position and SymMat ---

TEST(Position, FreshRecordKnowsNothing) {
    const Position p;
    // The 7.0 values and FIXED_SOL below are markers: if a failed read wrote to its output, the
    // later checks on v and t would see it.
    double x = 7.0, y = 7.0, z = 7.0, v = 7.0;
    double xyz[3];
    char label[9];
    Position::Solution_Type t = Position::FIXED_SOL;
    EXPECT_EQ(p.Read_WGS(x, y, z), 0);
    EXPECT_EQ(p.Read_WGS(xyz), 0);
    EXPECT_EQ(p.Read_Clock_Err(v), 0);
    EXPECT_EQ(p.Read_Clock_Drift(v), 0);
    EXPECT_EQ(p.Read_Time(v), 0);
    EXPECT_EQ(p.Read_Point_Number(label), 0);
    EXPECT_EQ(p.Read_Solution(t), 0);
    EXPECT_EQ(v, 7.0);
    EXPECT_EQ(t, Position::FIXED_SOL);
    EXPECT_STREQ(Position::Get_Solution_Name(p.Get_Solution()), "UNKNOWN");
    // A record counts as static until told otherwise, without any known bit being set for it.
    EXPECT_EQ(p.IsStatic(), 1);
    EXPECT_EQ(p.known_bits, 0u);
}

TEST(Position, SolutionTypeAndNames) {
    Position::Solution_Type t = Position::NO_SOLUTION;
    EXPECT_EQ(Position(Position::FIXED_SOL).Read_Solution(t), 1);
    EXPECT_EQ(t, Position::FIXED_SOL);
    const Position unknown(Position::UNKNOWN);
    // The solution bit is set even for UNKNOWN, so the bit alone doesn't tell that a solution can
    // be read; Read_Solution still returns 0.
    EXPECT_NE(unknown.known_bits & Position::SOLUTION_BIT, 0u);
    EXPECT_EQ(unknown.Read_Solution(t), 0);
    // Names exist for 0 to 10, and values on either side fall back to "UNKNOWN" instead of
    // indexing past the table.
    EXPECT_STREQ(Position::Get_Solution_Name(11), "UNKNOWN");
    EXPECT_STREQ(Position::Get_Solution_Name(-1), "UNKNOWN");
    EXPECT_STREQ(Position::Get_Solution_Name(0), "NO_SOLUTION");
    EXPECT_STREQ(Position::Get_Solution_Name(10), "POSITION_KNOWN");
}

TEST(Position, KnownBitsOfEachValue) {
    Position p;
    p.Set_WGS(1.0, 2.0, 3.0);
    p.Set_Clock_Err(0.5);
    p.Set_Clock_Drift(-0.25);
    p.Set_Point_Number("ABCDEFGHIJKL");
    p.SetKinematic();
    // Five setters leave five bits, and the exact comparison shows that no other bit came along.
    EXPECT_EQ(p.known_bits, 0x1u | 0x2u | 0x8u | 0x10u | 0x40u);
    double x, y, z, e, dr;
    ASSERT_EQ(p.Read_WGS(x, y, z), 1);
    EXPECT_EQ(z, 3.0);
    ASSERT_EQ(p.Read_Clock_Err(e), 1);
    EXPECT_EQ(e, 0.5);
    ASSERT_EQ(p.Read_Clock_Drift(dr), 1);
    EXPECT_EQ(dr, -0.25);
    // Eight characters and the terminator: the twelve-character label set above is cut to
    // "ABCDEFGH".
    char label[9];
    ASSERT_EQ(p.Read_Point_Number(label), 1);
    EXPECT_STREQ(label, "ABCDEFGH");
    EXPECT_EQ(p.IsKinematic(), 1);
    p.SetStatic();
    EXPECT_EQ(p.IsStatic(), 1);
    // A null label is ignored and the stored one stays.
    p.Set_Point_Number(nullptr);
    EXPECT_STREQ(p.point_id, "ABCDEFGH");
}

TEST(Position, TimeIsSetOnlyFromValidValues) {
    Position p;
    double t = -1.0;
    // Four times that must be refused: zero seconds, NaN, week 0 and a negative second of the
    // week. Read_Time would succeed if one of them got through.
    p.Set_Time(0.0);
    p.Set_Time(std::nan(""));
    p.Set_Time(0, 5.0);
    p.Set_Time(1500, -1.0);
    EXPECT_EQ(p.Read_Time(t), 0);
    // Second 0.0 is valid when the week is not zero; 1500 weeks of 604800 s make 907200000 s.
    p.Set_Time(1500, 0.0);
    ASSERT_EQ(p.Read_Time(t), 1);
    EXPECT_EQ(t, 907200000.0);
    EXPECT_NE(p.known_bits & Position::TIME_BIT, 0u);
}

TEST(SymMat, LowerTriangleIndexAndIdentity) {
    // Dimension 3 needs 3 * 4 / 2 = 6 packed values. The matrix points into this array, so the
    // array must outlive its use.
    double storage[6] = {};
    SymMat m;
    EXPECT_EQ(m.dim(), 0);
    EXPECT_EQ(m.mat_data, nullptr);
    m.setDim(3);
    m.setData(storage);
    // Row 2 starts after 1 + 2 values, so (2, 1) is index 3 + 1 = 4. The mirrored (1, 2) must
    // reach the same element, and a single index addresses the diagonal.
    EXPECT_EQ(&m(2, 1), &storage[4]);
    EXPECT_EQ(&m(1, 2), &storage[4]);
    EXPECT_EQ(&m(2), &storage[5]);
    EXPECT_EQ(&m(2, 2), &storage[5]);
    m.unit();
    const double x[3] = {1.5, -2.0, 4.0};
    double y[3] = {};
    m.mult(x, y);
    // Comparing bytes demands that the identity returns x bit for bit, with no rounding.
    EXPECT_EQ(std::memcmp(x, y, sizeof x), 0);
}

TEST(SymMat, MultUsesTheFullSymmetricMatrix) {
    const double packed[6] = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0};  // rows {1}, {2,3}, {4,5,6}
    double storage[6];
    SymMat m;
    m.setDim(3);
    m.setData(storage);
    m.setFromVector(packed);
    m.scale(2.0);
    const double x[3] = {1.0, 1.0, 1.0};
    // Left uninitialised: mult must assign its results and not add to what y holds.
    double y[3];
    m.mult(x, y);
    // Full matrix [[1,2,4],[2,3,5],[4,5,6]] times 2, row sums.
    EXPECT_EQ(y[0], 14.0);
    EXPECT_EQ(y[1], 20.0);
    EXPECT_EQ(y[2], 30.0);
    double out[6];
    m.storeVector(out);
    // The scaling was done in the stored values, so the last element reads 6 * 2 = 12.
    EXPECT_EQ(out[5], 12.0);
    m.zero();
    EXPECT_EQ(storage[3], 0.0);
}

}  // namespace
