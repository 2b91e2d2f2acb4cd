// The SBAS fast-correction state: the mask and its IODP, fast corrections of types 2 to 5 and
// 24, degradation factors of type 7, the types that change nothing, and what is handed to a
// block. Messages come from the DO-229 field layout (Sbas_Message_Writer).
#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <vector>

#include "Sbas_Message_Writer.h"
#include "clients/Sbas_Fast_Corrections.h"

using namespace sbas_test;

namespace {

constexpr int NOT_SET = Sbas_Fast_Corrections::NOT_SET;

int Apply(Sbas_Fast_Corrections& state, const WAAS_Data& record) {
    return state.Apply(Sbas_Message(record));
}

// Satellites 1 .. n of the first mask range.
std::vector<int> First_Satellites(int n) {
    std::vector<int> satellites(n);
    std::iota(satellites.begin(), satellites.end(), 1);
    return satellites;
}

// Fast corrections whose slot k of the message carries correction base + k and UDREI k % 16.
Fast_Corrections Numbered(int iodp, int base) {
    Fast_Corrections f;
    f.iodp = iodp;
    for (int k = 0; k < 13; ++k) {
        f.corrections[k] = base + k;
        f.udrei[k] = k % 16;
    }
    return f;
}

// Keeps every Add; the age of a slot's correction is what the test sets.
struct Recording_Block {
    struct Added {
        int prn, udrei;
        double metres;
        int degradation;
        bool operator==(const Added&) const = default;
    };
    void Add(int prn, int udrei, double metres, int degradation) {
        added.push_back({prn, udrei, metres, degradation});
    }
    double GetCorrectionAge(int slot) const {
        const auto it = ages.find(slot);
        return it == ages.end() ? 0.0 : it->second;
    }
    std::vector<Added> added;
    std::map<int, double> ages;
};

bool Same_State(const Sbas_Fast_Corrections& a, const Sbas_Fast_Corrections& b) {
    return a.Iodp() == b.Iodp() && a.Prn() == b.Prn() && a.Udrei() == b.Udrei() &&
           a.Fast_Corrections() == b.Fast_Corrections() && a.Degradation() == b.Degradation() &&
           a.Correction_Times() == b.Correction_Times();
}

}  // namespace

TEST(Sbas_Message, ReadsTheReceiptFieldsBigEndianAndBitsFromTheType) {
    const WAAS_Data record = Sbas_Message_Writer(26, 0x01020304, 0x0708, 135)
                                 .Field(15, 12, 0xABC)
                                 .Field(Sbas_Message::LAST_BIT, 1, 1)
                                 .Record();
    const Sbas_Message message(record);
    EXPECT_EQ(message.Time_Of_Week(), 0x01020304u);
    EXPECT_EQ(message.Week(), 0x0708u);
    EXPECT_EQ(message.Satellite(), 135);
    EXPECT_EQ(message.Type(), 26);
    EXPECT_EQ(record.bytes[7] >> 2, 26);
    EXPECT_EQ(message.Bits(9, 6), 26u);
    EXPECT_EQ(message.Bits(15, 12), 0xABCu);
    EXPECT_DOUBLE_EQ(message.Time(), 0x0708 * 604800.0 + 0x01020304);
    EXPECT_EQ(message.Bits(Sbas_Message::LAST_BIT, 1), 1u);
    // Nothing outside the record is read.
    EXPECT_EQ(message.Bits(Sbas_Message::LAST_BIT, 8), 0x80u);
    EXPECT_EQ(message.Bits(1, 8), 0u);
}

TEST(Sbas_Fast_Corrections, StartsWithNothing) {
    Sbas_Fast_Corrections state;
    EXPECT_EQ(state.Iodp(), NOT_SET);
    for (int slot = 0; slot < Sbas_Fast_Corrections::SLOTS; ++slot) {
        EXPECT_EQ(state.Prn()[slot], NOT_SET);
        EXPECT_EQ(state.Udrei()[slot], NOT_SET);
        EXPECT_EQ(state.Fast_Corrections()[slot], NOT_SET);
        EXPECT_EQ(state.Degradation()[slot], NOT_SET);
    }
    for (double t : state.Correction_Times()) EXPECT_EQ(t, -1.0);
}

TEST(Sbas_Fast_Corrections, CorrectionsAreTwelveBitTwosComplementInEighthsOfAMetre) {
    const std::vector<std::pair<int, double>> cases = {
        {0x000, 0.0}, {0x001, 0.125}, {0x7FF, 255.875}, {0x800, -256.0}, {0xFFF, -0.125}};
    for (const auto& [raw, metres] : cases)
        EXPECT_DOUBLE_EQ(Sbas_Fast_Corrections::Correction_Metres(raw), metres) << raw;
}

// Only mask bits 1-32, 38-61 and 120-138 are read; the mask bit number is the satellite.
TEST(Sbas_Fast_Corrections, MaskReadsItsThreeRangesInAscendingOrder) {
    Sbas_Fast_Corrections state;
    EXPECT_EQ(Apply(state, Mask({1, 5, 32, 33, 37, 38, 61, 62, 119, 120, 138, 139, 210}, 2)), 1);
    const std::vector<int> expected = {1, 5, 32, 38, 61, 120, 138};
    for (int slot = 0; slot < Sbas_Fast_Corrections::SLOTS; ++slot)
        EXPECT_EQ(state.Prn()[slot], slot < 7 ? expected[slot] : NOT_SET) << slot;
    EXPECT_EQ(state.Iodp(), 2);
}

TEST(Sbas_Fast_Corrections, MaskHoldsAtMostFiftyOneSatellites) {
    std::vector<int> every_read_bit;
    for (int k = 1; k <= 32; ++k) every_read_bit.push_back(k);
    for (int k = 38; k <= 61; ++k) every_read_bit.push_back(k);
    for (int k = 120; k <= 138; ++k) every_read_bit.push_back(k);
    ASSERT_EQ(every_read_bit.size(), 75u);

    Sbas_Fast_Corrections state;
    Apply(state, Mask(every_read_bit, 0));
    EXPECT_EQ(state.Prn()[31], 32);
    EXPECT_EQ(state.Prn()[32], 38);
    EXPECT_EQ(state.Prn()[50], 56);  // the 51st; 57 and on find no slot

    // Type 5 fills slots 39 .. 50; the 52nd value of a full mask has no slot.
    Apply(state, Fast(5, Numbered(0, 100)));
    EXPECT_EQ(state.Fast_Corrections()[39], 100);
    EXPECT_EQ(state.Fast_Corrections()[50], 111);
    Recording_Block block;
    state.Add_Usable(block);
    ASSERT_EQ(block.added.size(), 12u);
    EXPECT_EQ(block.added.back().prn, 56);
}

// A shorter mask ends the satellite list, so no satellite of an older, longer mask is given
// the corrections that the new mask's messages carry in its slots.
TEST(Sbas_Fast_Corrections, ShorterMaskLeavesNoSatelliteOfTheOlderOne) {
    Sbas_Fast_Corrections state;
    Apply(state, Mask(First_Satellites(20), 0));
    Apply(state, Mask(First_Satellites(10), 1));
    EXPECT_EQ(state.Prn()[9], 10);
    EXPECT_EQ(state.Prn()[10], NOT_SET);

    Apply(state, Fast(2, Numbered(1, 0)));
    Recording_Block block;
    state.Add_Usable(block);
    EXPECT_EQ(block.added.size(), 10u);
}

TEST(Sbas_Fast_Corrections, IodpChangeOfTheMaskInvalidatesEveryUdrei) {
    Sbas_Fast_Corrections state;
    Apply(state, Mask(First_Satellites(51), 1));
    for (int type = 2; type <= 5; ++type) Apply(state, Fast(type, Numbered(1, 0)));
    for (int slot = 0; slot < 51; ++slot) ASSERT_NE(state.Udrei()[slot], NOT_SET) << slot;

    // The same IODP keeps them.
    Apply(state, Mask(First_Satellites(51), 1));
    for (int slot = 0; slot < 51; ++slot) EXPECT_NE(state.Udrei()[slot], NOT_SET) << slot;

    Apply(state, Mask(First_Satellites(51), 3));
    EXPECT_EQ(state.Iodp(), 3);
    for (int slot = 0; slot < 51; ++slot) EXPECT_EQ(state.Udrei()[slot], NOT_SET) << slot;
    Recording_Block block;
    state.Add_Usable(block);
    EXPECT_TRUE(block.added.empty());

    // Corrections for the old mask are refused; fresh ones for the new mask are used.
    Apply(state, Fast(2, Numbered(1, 0)));
    state.Add_Usable(block);
    EXPECT_TRUE(block.added.empty());
    Apply(state, Fast(2, Numbered(3, 0)));
    state.Add_Usable(block);
    EXPECT_EQ(block.added.size(), 13u);
}

TEST(Sbas_Fast_Corrections, EachFastTypeFillsItsThirteenSlots) {
    for (int type = 2; type <= 5; ++type) {
        SCOPED_TRACE(type);
        Sbas_Fast_Corrections state;
        Apply(state, Mask(First_Satellites(51), 2));
        EXPECT_EQ(Apply(state, Fast(type, Numbered(2, 0x7F0), {.time_of_week = 500, .week = 2000})),
                  type);
        const int first = 13 * (type - 2);
        const int stored = type == 5 ? 12 : 13;  // slot 51 does not exist
        for (int slot = 0; slot < 51; ++slot) {
            const bool in_message = slot >= first && slot < first + stored;
            EXPECT_EQ(state.Fast_Corrections()[slot], in_message ? 0x7F0 + slot - first : NOT_SET)
                << slot;
            EXPECT_EQ(state.Udrei()[slot], in_message ? (slot - first) % 16 : NOT_SET) << slot;
        }
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(state.Correction_Times()[k], k == type - 2 ? 2000 * 604800.0 + 500 : -1.0);
    }
}

TEST(Sbas_Fast_Corrections, MessagesForAnotherIodpChangeNothing) {
    Sbas_Fast_Corrections state;
    Apply(state, Mask(First_Satellites(30), 1));
    const Sbas_Fast_Corrections before = state;

    std::array<int, 51> indicators{};
    indicators.fill(9);
    Mixed_Corrections mixed;
    mixed.iodp = 2;
    mixed.udrei.fill(3);
    for (const WAAS_Data& record : {Fast(2, Numbered(0, 5)), Fast(3, Numbered(2, 5)),
                                    Degradation(3, 0, indicators), Mixed(mixed)}) {
        Apply(state, record);
        EXPECT_TRUE(Same_State(state, before)) << Sbas_Message(record).Type();
    }
    // Before any mask no IODP matches.
    Sbas_Fast_Corrections fresh;
    const Sbas_Fast_Corrections untouched = fresh;
    Apply(fresh, Fast(2, Numbered(0, 5)));
    EXPECT_TRUE(Same_State(fresh, untouched));
}

TEST(Sbas_Fast_Corrections, DegradationFactorsReplaceAllFiftyOne) {
    Sbas_Fast_Corrections state;
    Apply(state, Mask(First_Satellites(51), 0));
    std::array<int, 51> indicators{};
    for (int k = 0; k < 51; ++k) indicators[k] = (k * 7) % 16;
    EXPECT_EQ(Apply(state, Degradation(15, 0, indicators)), 7);
    for (int k = 0; k < 51; ++k) EXPECT_EQ(state.Degradation()[k], indicators[k]) << k;
}

// RTCA DO-229, A.4.4.8: the block ID of a type 24 message names the fast-correction message
// type block + 2, and its six corrections are the first six slots of that message's block.
TEST(Sbas_Fast_Corrections, MixedMessageFillsTheSixSlotsOfItsBlock) {
    struct Mixed_Case {
        int block, fast_type, first_slot, slots_of_fast_type;
    };
    constexpr Mixed_Case cases[] = {{0, 2, 0, 13}, {1, 3, 13, 13}, {2, 4, 26, 13}, {3, 5, 39, 12}};
    for (const Mixed_Case& c : cases) {
        SCOPED_TRACE(c.block);
        Sbas_Fast_Corrections state;
        Apply(state, Mask(First_Satellites(51), 1));
        Apply(state, Fast(c.fast_type, Numbered(1, 0x100), {.time_of_week = 60, .week = 1}));
        Mixed_Corrections mixed;
        mixed.iodp = 1;
        mixed.block = c.block;
        mixed.iodf = 3;
        for (int k = 0; k < 6; ++k) {
            mixed.corrections[k] = 0xF00 + k;
            mixed.udrei[k] = 10 + k;
        }
        // The long-term half is not read.
        mixed.long_term.first = {
            .mask_number = 1, .iode = 200, .dx = -3, .dy = 4, .dz = -5, .daf0 = -7};
        mixed.long_term.iodp = 1;
        EXPECT_EQ(Apply(state, Mixed(mixed, {.time_of_week = 77, .week = 1})), 24);
        for (int slot = 0; slot < 51; ++slot) {
            const int k = slot - c.first_slot;
            int correction = NOT_SET, udrei = NOT_SET;
            if (k >= 0 && k < 6) {
                correction = 0xF00 + k;
                udrei = 10 + k;
            } else if (k >= 6 && k < c.slots_of_fast_type) {  // as the type block + 2 left them
                correction = 0x100 + k;
                udrei = k;
            }
            EXPECT_EQ(state.Fast_Corrections()[slot], correction) << slot;
            EXPECT_EQ(state.Udrei()[slot], udrei) << slot;
        }
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(state.Correction_Times()[k], k == c.block ? 604800.0 + 77 : -1.0);
    }
}

TEST(Sbas_Fast_Corrections, IntegrityLongTermNullAndUnknownTypesChangeNothing) {
    Sbas_Fast_Corrections state;
    Apply(state, Mask(First_Satellites(40), 1));
    Apply(state, Fast(2, Numbered(1, 1)));
    const Sbas_Fast_Corrections before = state;

    std::array<int, 51> udrei{};
    udrei.fill(14);
    Long_Term_Half half;
    half.first = {.mask_number = 2, .iode = 9, .dx = 100, .dy = -100, .dz = 1, .daf0 = 511};
    half.second = {.mask_number = 3, .iode = 10, .dx = -1, .dy = 2, .dz = -3, .daf0 = -512};
    half.iodp = 1;
    const std::vector<std::pair<int, WAAS_Data>> cases = {
        {6, Integrity({1, 2, 3, 0}, udrei)},
        {25, Long_Term(half, half)},
        {63, Null_Message()},
        {0, Sbas_Message_Writer(0).Field(15, 12, 0xFFF).Record()},
        {9, Sbas_Message_Writer(9).Field(17, 2, 1).Record()},
    };
    for (const auto& [type, record] : cases) {
        EXPECT_EQ(Apply(state, record), type);
        EXPECT_TRUE(Same_State(state, before)) << type;
    }
}

TEST(Sbas_Fast_Corrections, UsableSlotsGoToTheBlockInMaskOrder) {
    Sbas_Fast_Corrections state;
    Apply(state, Mask({3, 7, 9, 40, 125}, 1));
    Fast_Corrections f;
    f.iodp = 1;
    f.corrections = {0xFFF, 0x7FF, 0x010, 0x800, 0x001};
    f.udrei = {4, 15, 0, 2, 1};
    Apply(state, Fast(2, f));
    std::array<int, 51> indicators{};
    indicators.fill(5);
    Apply(state, Degradation(0, 1, indicators));

    Recording_Block block;
    state.Add_Usable(block);
    const std::vector<Recording_Block::Added> expected = {{3, 4, -0.125, 5},
                                                          {7, 15, 255.875, 5},
                                                          {9, 0, 2.0, 5},
                                                          {40, 2, -256.0, 5},
                                                          {125, 1, 0.125, 5}};
    EXPECT_EQ(block.added, expected);
}

TEST(Sbas_Fast_Corrections, SlotsWithoutUdreiAreSkippedAndTheListEndsAtTheFirstFreeSlot) {
    Sbas_Fast_Corrections state;
    Apply(state, Mask(First_Satellites(20), 0));
    // Slots 13 .. 19 have no corrections yet.
    Apply(state, Fast(2, Numbered(0, 0)));
    Recording_Block block;
    state.Add_Usable(block);
    ASSERT_EQ(block.added.size(), 13u);
    EXPECT_EQ(block.added.back().prn, 13);
    EXPECT_EQ(block.added.front().degradation, NOT_SET);  // no type 7 yet
}

// A correction found older than 200 s is handed on once more, then not until renewed.
TEST(Sbas_Fast_Corrections, CorrectionOlderThanTwoHundredSecondsIsNotAddedAgain) {
    Sbas_Fast_Corrections state;
    Apply(state, Mask(First_Satellites(3), 0));
    Apply(state, Fast(2, Numbered(0, 0)));
    Recording_Block block;
    block.ages = {{0, 200.0}, {1, 200.5}};
    state.Add_Usable(block);
    EXPECT_EQ(block.added.size(), 3u);
    EXPECT_EQ(state.Udrei()[0], 0);
    EXPECT_EQ(state.Udrei()[1], NOT_SET);

    block.added.clear();
    state.Add_Usable(block);
    ASSERT_EQ(block.added.size(), 2u);
    EXPECT_EQ(block.added[1].prn, 3);

    Apply(state, Fast(2, Numbered(0, 0)));
    block.added.clear();
    block.ages.clear();
    state.Add_Usable(block);
    EXPECT_EQ(block.added.size(), 3u);
}
