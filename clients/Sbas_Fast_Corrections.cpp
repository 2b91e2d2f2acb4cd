#include "clients/Sbas_Fast_Corrections.h"

namespace {

// DO-229 message types and their fields, by message bit number.
constexpr int TYPE_MASK = 1;
constexpr int TYPE_FIRST_FAST = 2;
constexpr int TYPE_LAST_FAST = 5;
constexpr int TYPE_DEGRADATION = 7;
constexpr int TYPE_MIXED = 24;

// Mask bit k is message bit 14 + k; these ranges of the 210 mask bits are read, and the mask
// bit number is the satellite number.
constexpr int MASK_BIT_OFFSET = 14;
struct Mask_Range {
    int first, last;
};
constexpr Mask_Range MASK_RANGES[] = {{1, 32}, {38, 61}, {120, 138}};
constexpr int MASK_IODP_BIT = 225;

constexpr int FAST_IODP_BIT = 17;
constexpr int FAST_CORRECTION_BIT = 19;
constexpr int FAST_UDREI_BIT = 175;
constexpr int FAST_SLOTS_PER_MESSAGE = 13;

constexpr int DEGRADATION_IODP_BIT = 19;
constexpr int DEGRADATION_BIT = 23;

constexpr int MIXED_CORRECTION_BIT = 15;
constexpr int MIXED_UDREI_BIT = 87;
constexpr int MIXED_IODP_BIT = 111;
constexpr int MIXED_BLOCK_BIT = 113;
constexpr int MIXED_CORRECTIONS_PER_MESSAGE = 6;

constexpr int IODP_BITS = 2;
constexpr int CORRECTION_BITS = 12;
constexpr int INDICATOR_BITS = 4;

int Field(const Sbas_Message& message, int first, int count) {
    return static_cast<int>(message.Bits(first, count));
}

}  // namespace

Sbas_Fast_Corrections::Sbas_Fast_Corrections() {
    fast_corrections_.fill(NOT_SET);
    prn_.fill(NOT_SET);
    udrei_.fill(NOT_SET);
    degradation_.fill(NOT_SET);
    times_.fill(-1.0);
}

double Sbas_Fast_Corrections::Correction_Metres(int raw) {
    int value = raw & 0xFFF;
    if (value & 0x800) value -= 0x1000;
    return value * 0.125;
}

int Sbas_Fast_Corrections::Apply(const Sbas_Message& message) {
    const int type = message.Type();
    if (type == TYPE_MASK)
        Mask(message);
    else if (type >= TYPE_FIRST_FAST && type <= TYPE_LAST_FAST)
        Fast_Corrections(message, type);
    else if (type == TYPE_DEGRADATION)
        Degradation_Factors(message);
    else if (type == TYPE_MIXED)
        Mixed_Corrections(message);
    return type;
}

void Sbas_Fast_Corrections::Mask(const Sbas_Message& message) {
    int slot = 0;
    for (const Mask_Range& range : MASK_RANGES)
        for (int satellite = range.first; satellite <= range.last && slot < SLOTS; ++satellite)
            if (message.Bits(MASK_BIT_OFFSET + satellite, 1)) prn_[slot++] = satellite;
    // The list ends with the new mask: a slot left from a longer mask would otherwise pair
    // the corrections of the new one with a satellite that is no longer in it.
    for (; slot < SLOTS; ++slot) prn_[slot] = NOT_SET;

    const int iodp = Field(message, MASK_IODP_BIT, IODP_BITS);
    if (iodp != iodp_) udrei_.fill(NOT_SET);
    iodp_ = iodp;
}

void Sbas_Fast_Corrections::Fast_Corrections(const Sbas_Message& message, int type) {
    if (Field(message, FAST_IODP_BIT, IODP_BITS) != iodp_) return;
    const int block = type - TYPE_FIRST_FAST;
    times_[block] = message.Time();
    Store_Corrections(message, FAST_SLOTS_PER_MESSAGE * block, FAST_SLOTS_PER_MESSAGE,
                      FAST_CORRECTION_BIT, FAST_UDREI_BIT);
}

void Sbas_Fast_Corrections::Degradation_Factors(const Sbas_Message& message) {
    if (Field(message, DEGRADATION_IODP_BIT, IODP_BITS) != iodp_) return;
    for (int slot = 0; slot < SLOTS; ++slot)
        degradation_[slot] =
            Field(message, DEGRADATION_BIT + INDICATOR_BITS * slot, INDICATOR_BITS);
}

// RTCA DO-229, Appendix A, A.4.4.8 (type 24, mixed fast / long-term corrections; ICAO Annex 10
// Vol. I, App. B calls the block ID the fast correction type identifier): block ID b names the
// fast-correction message type b + 2, and the six corrections are those of the first six mask
// slots of that message's block, 13 b .. 13 b + 5; the block's other slots keep what the last
// type b + 2 message gave them. Either message sets the block's time, so a slot ages from the
// last message that carried it.
void Sbas_Fast_Corrections::Mixed_Corrections(const Sbas_Message& message) {
    if (Field(message, MIXED_IODP_BIT, IODP_BITS) != iodp_) return;
    const int block = Field(message, MIXED_BLOCK_BIT, 2);
    Store_Corrections(message, FAST_SLOTS_PER_MESSAGE * block, MIXED_CORRECTIONS_PER_MESSAGE,
                      MIXED_CORRECTION_BIT, MIXED_UDREI_BIT);
    times_[block] = message.Time();
}

void Sbas_Fast_Corrections::Store_Corrections(const Sbas_Message& message, int first_slot,
                                              int count, int first_correction_bit,
                                              int first_udrei_bit) {
    for (int k = 0; k < count && first_slot + k < SLOTS; ++k) {
        fast_corrections_[first_slot + k] =
            Field(message, first_correction_bit + CORRECTION_BITS * k, CORRECTION_BITS);
        udrei_[first_slot + k] =
            Field(message, first_udrei_bit + INDICATOR_BITS * k, INDICATOR_BITS);
    }
}
