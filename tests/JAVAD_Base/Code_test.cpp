// Code records in every encoding: values, no-value patterns and the quality marks they leave.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "Observable_Rig.h"

using namespace observable_test;

namespace {

constexpr double CA_SECONDS = 0.0712345;  // the C/A code that the delta records refer to

// Body of a one-satellite RC record that sets the reference for the deltas.
GreisBody Full_CA() {
    return GreisBody().f64(CA_SECONDS);
}

// One record under test, with the signal it writes, the expected code in metres and the marks left
// behind.
struct Code_Case {
    const char* name;
    std::vector<std::pair<const char*, GreisBody>> before;  // records of the epoch before it
    const char* id;
    GreisBody element;
    int type;
    double metres;  // NaN: a not-a-number that is no no-value pattern is kept as it is
    // Marks in the order C/A, L1, L2, so R1 without a value gives {0, NV, 0}.
    std::array<int, 3> quality;
};

// GoogleTest finds this by its name and argument types, and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(const Code_Case& c, std::ostream* os) {
    *os << c.name;
}

class Code_Records : public Observable_Rig, public ::testing::WithParamInterface<Code_Case> {};

TEST_P(Code_Records, StoreMetresOrMarkTheSignal) {
    const Code_Case& c = GetParam();
    // A single satellite, so each record body holds exactly one element.
    Index({5});
    // Earlier records pass through the same handler, so a delta or correction finds the state that
    // a real sequence would leave.
    for (const auto& [id, body] : c.before) ASSERT_TRUE(Handle(id, body)) << id;
    EXPECT_TRUE(Handle(c.id, c.element));
    // NaN compares false with everything, so EXPECT_NEAR could not confirm it.
    if (std::isnan(c.metres))
        EXPECT_TRUE(std::isnan(Double(c.type)));
    else
        EXPECT_NEAR(Double(c.type), c.metres, 1e-6);
    EXPECT_EQ(Quality(), c.quality);
    // An element without a value is ordinary data: the record is still handled, and nothing is
    // reported.
    EXPECT_EQ(reports.Count(), 0u) << reports.Dump();
}

constexpr std::array<int, 3> GOOD = {0, 0, 0};
constexpr int NV = 255;

// Integer codes count in 1e-11 s from an offset of 0.075 s: -1234567 gives 0.07498765433 s, then
// times C. Short deltas have an offset of 2e-7 s, so -3000 adds 1.7e-7 s to the C/A code. The
// widest integer pattern in rc marks all three signals, while RC marks C/A alone. A delta with no
// C/A code to refer to counts as having no value, but a correction without a value leaves the
// stored code and its mark as they were.
INSTANTIATE_TEST_SUITE_P(
    Encodings, Code_Records,
    ::testing::Values(
        Code_Case{"RC", {}, "RC", Full_CA(), OBS_CODE_CA, CA_SECONDS* C, GOOD},
        Code_Case{"RCNoValue",
                  {},
                  "RC",
                  GreisBody().u64(0x7FF8000000000000ull),
                  OBS_CODE_CA,
                  0.0,
                  {NV, 0, 0}},
        Code_Case{"RCOtherNaNIsAValue",
                  {},
                  "RC",
                  GreisBody().u64(0xFFF8000000000000ull),
                  OBS_CODE_CA,
                  NAN,
                  GOOD},
        Code_Case{"R2", {}, "R2", GreisBody().f64(0.0712), OBS_CODE_L2, 0.0712 * C, GOOD},
        Code_Case{"R1NoValue",
                  {},
                  "R1",
                  GreisBody().u64(0x7FF8000000000000ull),
                  OBS_CODE_L1,
                  0.0,
                  {0, NV, 0}},
        Code_Case{"rc",
                  {},
                  "rc",
                  GreisBody().i32(-1234567),
                  OBS_CODE_CA,
                  (-1234567e-11 + 0.075) * C,
                  GOOD},
        Code_Case{"rcNoValueMarksAllSignals",
                  {},
                  "rc",
                  GreisBody().u32(0x7FFFFFFF),
                  OBS_CODE_CA,
                  0.0,
                  {NV, NV, NV}},
        Code_Case{
            "r1", {}, "r1", GreisBody().i32(7654321), OBS_CODE_L1, (7654321e-11 + 0.075) * C, GOOD},
        Code_Case{"r2NoValue", {}, "r2", GreisBody().u32(0x7FFFFFFF), OBS_CODE_L2, 0.0, {0, 0, NV}},
        Code_Case{"1R",
                  {{"RC", Full_CA()}},
                  "1R",
                  GreisBody().f32(2.5e-8f),
                  OBS_CODE_L1,
                  (static_cast<double>(2.5e-8f) + CA_SECONDS) * C,
                  GOOD},
        Code_Case{"2RNoValue",
                  {{"RC", Full_CA()}},
                  "2R",
                  GreisBody().u32(0x7FC00000),
                  OBS_CODE_L2,
                  0.0,
                  {0, 0, NV}},
        Code_Case{
            "1RWithoutCACode", {}, "1R", GreisBody().f32(2.5e-8f), OBS_CODE_L1, 0.0, {0, NV, 0}},
        Code_Case{"1r",
                  {{"RC", Full_CA()}},
                  "1r",
                  GreisBody().i16(-3000),
                  OBS_CODE_L1,
                  (-3000e-11 + 2e-7 + CA_SECONDS) * C,
                  GOOD},
        Code_Case{"2rAfterIntCA",
                  {{"rc", GreisBody().i32(-1234567)}},
                  "2r",
                  GreisBody().i16(4000),
                  OBS_CODE_L2,
                  (4000e-11 + 2e-7 + (-1234567e-11 + 0.075)) * C,
                  GOOD},
        Code_Case{"2rNoValue",
                  {{"RC", Full_CA()}},
                  "2r",
                  GreisBody().u16(0x7FFF),
                  OBS_CODE_L2,
                  0.0,
                  {0, 0, NV}},
        Code_Case{"CC",
                  {{"RC", Full_CA()}},
                  "CC",
                  GreisBody().f32(-1.5e-9f).u16(0xABCD),
                  OBS_CODE_CA,
                  CA_SECONDS* C + static_cast<double>(-1.5e-9f) * C,
                  GOOD},
        Code_Case{"C2OnACodeWithoutValue",
                  {{"R2", GreisBody().u64(0x7FF8000000000000ull)}},
                  "C2",
                  GreisBody().f32(-1.5e-9f).u16(0),
                  OBS_CODE_L2,
                  0.0,
                  {0, 0, NV}},
        Code_Case{"cc",
                  {{"RC", Full_CA()}},
                  "cc",
                  GreisBody().i16(-250),
                  OBS_CODE_CA,
                  CA_SECONDS* C - 250 * 0.00299792458,
                  GOOD},
        Code_Case{"c1NoValueLeavesTheCode",
                  {{"R1", GreisBody().f64(0.0712)}},
                  "c1",
                  GreisBody().u16(0x7FFF),
                  OBS_CODE_L1,
                  0.0712 * C,
                  GOOD}));

TEST_F(Observable_Rig, DeltaCodeUsesTheCACodeOfTheLastEpochThatHadOne) {
    Index({5});
    ASSERT_TRUE(Handle("RC", Full_CA()));
    // The new epoch gets no C/A record, yet the reference from the epoch before must survive the
    // change. The C/A mark stays 0 as well, since no record said that the code has no value.
    Next_Epoch(decoder.receiver_time + 1.0);
    EXPECT_TRUE(Handle("1R", GreisBody().f32(2.5e-8f)));
    EXPECT_NEAR(Double(OBS_CODE_L1), (static_cast<double>(2.5e-8f) + CA_SECONDS) * C, 1e-6);
    EXPECT_EQ(Quality(), GOOD);
}

TEST_F(Observable_Rig, IntegerCorrectionCountsInMetresOfTheRecord) {
    Index({5});
    ASSERT_TRUE(Handle("RC", GreisBody().f64(0.0)));  // a code of 0 s: the sum shows every bit
    EXPECT_TRUE(Handle("cc", GreisBody().i16(1)));
    // One count is 1e-11 s, or 0.00299792458 m. Added to a usual code of about 2.1e7 m, it would
    // be rounded to steps of some 4e-9 m, and this exact comparison would fail.
    EXPECT_EQ(Double(OBS_CODE_CA), 0.00299792458);
}

// Both records are accepted as handled, but a correction alone must not create a code: the epoch
// still holds nothing for L1 or L2.
TEST_F(Observable_Rig, CorrectionOfACodeNeverStoredStoresNothing) {
    Index({5});
    EXPECT_TRUE(Handle("C1", GreisBody().f32(1e-9f).u16(0)));
    EXPECT_TRUE(Handle("c2", GreisBody().i16(5)));
    EXPECT_FALSE(decoder.open_epoch->Holds(OBS_CODE_L1, 0));
    EXPECT_FALSE(decoder.open_epoch->Holds(OBS_CODE_L2, 0));
}

TEST_F(Observable_Rig, ElementsGoToTheSlotsOfTheirEntries) {
    // Entries 0 and 2 take slots 0 and 1, so the second element has to be skipped and the third
    // lands in slot 1. Slots and entries differ from there on.
    Index({5, 40, 12});  // entry 1 has no slot without a numbers record
    EXPECT_TRUE(Handle("RC", GreisBody().f64(0.071).f64(0.072).f64(0.073)));
    EXPECT_NEAR(Double(OBS_CODE_CA, 0), 0.071 * C, 1e-6);
    EXPECT_NEAR(Double(OBS_CODE_CA, 1), 0.073 * C, 1e-6);
    EXPECT_FALSE(decoder.open_epoch->Holds(OBS_CODE_CA, 2));
    // Entry 1 keeps its reference in seconds, exactly as sent, although its code was not stored in
    // the epoch.
    EXPECT_EQ(decoder.ca_code[1], 0.072);  // the reference of the deltas is kept per entry
}

// The framing never passes more elements than slots; the handlers hold to the arrays anyway.
TEST_F(Observable_Rig, MoreElementsThanSlotsStayWithinTheArrays) {
    std::vector<uint8_t> indices(24);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i + 1);
    Index(indices);
    // The ids share one decoder, so the later deltas and corrections meet the codes and references
    // left by the records before them.
    for (const char* id : {"RC", "rc", "1R", "1r", "CC", "cc", "PC", "pc", "CP", "cp", "DC", "EC",
                           "E2", "EL", "AZ", "TC"}) {
        // The table row gives the size of one element, which scales the body to 40 elements for
        // each encoding, against 24 index entries.
        const auto* row = JAVAD_Base::Find_Command(id);
        ASSERT_NE(row, nullptr) << id;
        // Calls the decoder's handler directly with the oversized body; it must return true and
        // use no more elements than its arrays can take.
        EXPECT_TRUE(decoder.Handle(id, std::vector<uint8_t>(row->element_size * 40, 0x11))) << id;
    }
}

}  // namespace
