// The observation records of current firmware for the observation model: which family and
// signal slot each identifier carries, and the decoding of one element of each family. GREIS
// names a record by the family and the slot character ('C' 1 2 3 5 l): the family letter first
// for the full values ("RC", "R3"), the slot first for the relative ones ("3r", "3p", "3d",
// "3E"), with the C/A slot written "c" in the lower-case families ("rc", "cp", "cc").
#include <array>
#include <cmath>
#include <cstring>

#include "JAVAD_Base/Framing_Bytes.h"
#include "JAVAD_Base/Observable_Fields.h"
#include "JAVAD_Base/Signal_Epoch.h"

namespace greis {

namespace {

using signals::Signal_Observation;
using signals::Slot;

constexpr double RELATIVE_CODE_UNIT = 1e-11;                   // s
constexpr double RELATIVE_CODE_OFFSET = 2e-7;                  // s
constexpr double RELATIVE_PHASE_UNIT = 1.0 / 1099511627776.0;  // 2^-40 s
constexpr double DOPPLER_UNIT = 1e-4;                          // Hz
constexpr double SMOOTHING_UNIT = 1e-11;                       // s
constexpr float QUARTER_DB_HZ = 0.25f;

constexpr int8_t NO_ELEVATION = 127;
constexpr uint16_t NO_TRACKING = 0xFFFF;

constexpr char SLOT_CHARS[signals::SLOT_COUNT] = {'C', '1', '2', '3', '5', 'l'};

// The identifiers of each family: the first character and the second for each slot, with
// '*' standing for the slot character (lower case 'c' for the C/A slot where the family is
// lower case).
struct Family_Pattern {
    Signal_Family family;
    char first, second;  // '*': the slot character
    bool lower_case_ca;
};
constexpr std::array<Family_Pattern, 11> FAMILIES = {{
    {Signal_Family::Code, 'R', '*', false},
    {Signal_Family::Code_Int, 'r', '*', true},
    {Signal_Family::Code_Relative, '*', 'r', true},
    {Signal_Family::Phase, 'P', '*', false},
    {Signal_Family::Phase_Relative, '*', 'p', true},
    {Signal_Family::Doppler, 'D', '*', false},
    {Signal_Family::Doppler_Relative, '*', 'd', true},
    {Signal_Family::Smoothing, 'C', '*', false},
    {Signal_Family::Smoothing_Int, 'c', '*', true},
    {Signal_Family::Snr, 'E', '*', false},
    {Signal_Family::Snr_Quarter, '*', 'E', false},
}};

constexpr int ID_RANGE = 128;
using Kind_Table = std::array<Signal_Record_Kind, ID_RANGE * ID_RANGE>;

constexpr Kind_Table Make_Kinds() {
    Kind_Table kinds{};
    for (const Family_Pattern& f : FAMILIES)
        for (int s = 0; s < signals::SLOT_COUNT; ++s) {
            const char slot = (s == 0 && f.lower_case_ca) ? 'c' : SLOT_CHARS[s];
            // The relative families have no C/A form but "cp" and the quarter SNR "CE".
            if (s == 0 && f.first == '*' && f.family != Signal_Family::Phase_Relative &&
                f.family != Signal_Family::Snr_Quarter)
                continue;
            const char first = f.first == '*' ? slot : f.first;
            const char second = f.second == '*' ? slot : f.second;
            kinds[static_cast<size_t>(first * ID_RANGE + second)] = {f.family,
                                                                     static_cast<Slot>(s)};
        }
    auto put = [&](char a, char b, Signal_Family family) {
        kinds[static_cast<size_t>(a * ID_RANGE + b)] = {family, Slot::CA};
    };
    put('S', 'I', Signal_Family::Index);
    put('N', 'N', Signal_Family::Glonass_Numbers);
    put('E', 'L', Signal_Family::Elevation);
    put('A', 'Z', Signal_Family::Azimuth);
    put('T', 'C', Signal_Family::Tracking_Time);
    return kinds;
}
constexpr Kind_Table KINDS = Make_Kinds();

// Bytes of one element of a family; 0: from the record's length (the smoothing records).
uint32_t Element_Size(Signal_Family family) {
    switch (family) {
        case Signal_Family::Code:
        case Signal_Family::Phase:
            return 8;
        case Signal_Family::Code_Int:
        case Signal_Family::Phase_Relative:
        case Signal_Family::Doppler:
            return 4;
        case Signal_Family::Code_Relative:
        case Signal_Family::Doppler_Relative:
        case Signal_Family::Smoothing_Int:
        case Signal_Family::Tracking_Time:
            return 2;
        case Signal_Family::Smoothing:
            return 0;
        default:
            return 1;
    }
}

}  // namespace

Signal_Record_Kind Signal_Record_Of(unsigned char first, unsigned char second) {
    if (first >= ID_RANGE || second >= ID_RANGE) return {};
    return KINDS[static_cast<size_t>(first * ID_RANGE + second)];
}

void Signal_Epoch_Assembler::Record(const Signal_Record_Kind& kind, const unsigned char* body,
                                    uint32_t length) {
    // Nobody takes the epochs: their values are not collected (the index comes again with
    // every epoch).
    if (kind.family == Signal_Family::None || !server_.Client()) return;
    switch (kind.family) {
        case Signal_Family::Index:
            return Index(body, length);
        case Signal_Family::Glonass_Numbers:
            return Glonass_Numbers(body, length);
        default:
            break;
    }
    if (!open_ || entry_count_ == 0) return;
    uint32_t size = Element_Size(kind.family);
    // The smoothing records of current firmware are longer per satellite than the exact variants'
    // (a double of seconds instead of a float): their size follows from the index.
    if (size == 0) {
        if (length % entry_count_ != 0) return;
        size = length / entry_count_;
        if (size != 6 && size != 10) return;
    }
    uint32_t count = Element_Sets(length, size);
    if (count > entry_count_) count = entry_count_;
    values_cleared_ = false;
    if (kind.family == Signal_Family::Tracking_Time) return Tracking_Time(body, count);
    Store(kind, body, count, size);
}

void Signal_Epoch_Assembler::Index(const unsigned char* body, uint32_t length) {
    const uint32_t count = length < MAX_ENTRIES ? length : MAX_ENTRIES;
    if (index_reusable_ && count == entry_count_ &&
        std::memcmp(body, index_bytes_.data(), count) == 0) {
        // The same satellites: what the index says of them stands; the GLONASS slots come
        // again with the numbers record.
        const bool cleared = values_cleared_;
        for (uint32_t e = 0; e < count; ++e) {
            Entry& entry = entries_[e];
            if (cleared)
                entry.elevation = entry.azimuth = 0.0f;
            else
                Clear_Entry_Values(entry);
        }
        for (uint32_t g = 0; g < glonass_count_; ++g) entries_[glonass_entries_[g]].id.number = 0;
        values_cleared_ = true;
        return;
    }
    glonass_count_ = 0;
    for (uint32_t e = 0; e < count; ++e) {
        Entry& entry = entries_[e];
        entry = Entry{};
        entry.index = body[e];
        const auto id = signals::Satellite_Of_Index(body[e]);
        entry.known = id.has_value();
        if (!id) continue;
        entry.id = *id;
        if (id->system == signals::System::GLONASS)
            glonass_entries_[glonass_count_++] = static_cast<uint8_t>(e);
        for (size_t slot = 0; slot < signals::SLOT_COUNT; ++slot) {
            const int row = signals::Signal_Index(id->system, static_cast<Slot>(slot));
            entry.rows[slot] = static_cast<uint8_t>(row);
            entry.carriers[slot] =
                signals::Carrier_Frequency(signals::Signal(row), id->glonass_channel);
        }
        if (const auto scale = signals::Integer_Code(id->system)) {
            entry.code_unit = Code_Unit(id->system);
            entry.code_offset = scale->offset;
        }
    }
    std::memcpy(index_bytes_.data(), body, count);
    entry_count_ = count;
    values_cleared_ = true;
    index_reusable_ = true;
}

void Signal_Epoch_Assembler::Glonass_Numbers(const unsigned char* body, uint32_t length) {
    // One number per GLONASS entry, in the order of the index; 255: the slot is unknown, and
    // only that satellite stays without a name.
    for (uint32_t n = 0; n < glonass_count_; ++n)
        entries_[glonass_entries_[n]].id.number =
            n < length && body[n] != NO_VALUE_U8 ? body[n] : 0;
}

void Signal_Epoch_Assembler::Tracking_Time(const unsigned char* body, uint32_t count) {
    for (uint32_t e = 0; e < count; ++e) {
        Entry& entry = entries_[e];
        const uint16_t time = Field_U16(body + 2 * e);
        uint16_t& last = last_tracking_[entry.index];
        if (time == NO_TRACKING) {
            entry.lock = signals::Lock::Unknown;
        } else {
            // The tracking time restarts with the lock.
            const bool lost = time == 0 || (last != NO_TRACKING && time < last);
            entry.lock = lost ? signals::Lock::Lost : signals::Lock::Kept;
        }
        last = time;
    }
}

void Signal_Epoch_Assembler::Store(const Signal_Record_Kind& kind, const unsigned char* body,
                                   uint32_t count, uint32_t size) {
    const auto slot = static_cast<size_t>(signals::Index_Of(kind.slot));
    const auto slot_bit = static_cast<uint8_t>(1u << slot);
    // The family is chosen once per record, and its loop over the entries runs inline.
    const auto each = [&](auto&& store) {
        for (uint32_t e = 0; e < count; ++e)
            store(entries_[e], entries_[e].slots[slot], body + e * size);
    };
    // A value of the entry's slot: present, and relative or not.
    const auto set = [slot_bit](Entry& entry, Pending& p, uint8_t bit, bool relative) {
        p.value.present |= bit;
        if (relative)
            p.relative |= bit;
        else
            p.relative &= static_cast<uint8_t>(~bit);
        entry.slots_held |= slot_bit;
    };
    switch (kind.family) {
        case Signal_Family::Elevation:
            return each([](Entry& entry, Pending&, const unsigned char* element) {
                const auto degrees = static_cast<int8_t>(element[0]);
                if (degrees == NO_ELEVATION) return;
                entry.elevation = degrees;
                entry.has_direction = true;
            });
        case Signal_Family::Azimuth:
            // Half degrees; an azimuth without an elevation is no direction.
            return each([](Entry& entry, Pending&, const unsigned char* element) {
                if (element[0] != NO_VALUE_U8) entry.azimuth = 2.0f * element[0];
            });
        case Signal_Family::Code:
            return each([&](Entry& entry, Pending& p, const unsigned char* element) {
                const uint64_t bits = Field_U64(element);
                const double seconds = Bits_F64(bits);
                if (bits == NO_VALUE_F64 || !std::isfinite(seconds)) return;
                p.value.code = seconds * SPEED_OF_LIGHT;
                set(entry, p, Signal_Observation::CODE, false);
            });
        case Signal_Family::Code_Int:
            return each([&](Entry& entry, Pending& p, const unsigned char* element) {
                const uint32_t bits = Field_U32(element);
                if (bits == NO_VALUE_I32 || entry.code_unit == 0.0) return;
                p.value.code = (static_cast<int32_t>(bits) * entry.code_unit + entry.code_offset) *
                               SPEED_OF_LIGHT;
                set(entry, p, Signal_Observation::CODE, false);
            });
        case Signal_Family::Code_Relative:
            return each([&](Entry& entry, Pending& p, const unsigned char* element) {
                const uint16_t bits = Field_U16(element);
                if (bits == NO_VALUE_I16) return;
                p.value.code =
                    static_cast<int16_t>(bits) * RELATIVE_CODE_UNIT + RELATIVE_CODE_OFFSET;
                set(entry, p, Signal_Observation::CODE, true);
            });
        case Signal_Family::Phase:
            return each([&](Entry& entry, Pending& p, const unsigned char* element) {
                const uint64_t bits = Field_U64(element);
                const double cycles = Bits_F64(bits);
                if (bits == NO_VALUE_F64 || !std::isfinite(cycles)) return;
                p.value.phase = cycles;
                set(entry, p, Signal_Observation::PHASE, false);
            });
        case Signal_Family::Phase_Relative:
            return each([&](Entry& entry, Pending& p, const unsigned char* element) {
                const uint32_t bits = Field_U32(element);
                if (bits == NO_VALUE_I32) return;
                p.value.phase = static_cast<int32_t>(bits) * RELATIVE_PHASE_UNIT;
                set(entry, p, Signal_Observation::PHASE, true);
            });
        case Signal_Family::Doppler:
            return each([&](Entry& entry, Pending& p, const unsigned char* element) {
                const uint32_t bits = Field_U32(element);
                if (bits == NO_VALUE_I32) return;
                // The receiver counts the Doppler with the opposite sign.
                p.value.doppler = -(static_cast<int32_t>(bits) * DOPPLER_UNIT);
                set(entry, p, Signal_Observation::DOPPLER, false);
            });
        case Signal_Family::Doppler_Relative:
            return each([&](Entry& entry, Pending& p, const unsigned char* element) {
                const uint16_t bits = Field_U16(element);
                if (bits == NO_VALUE_I16) return;
                p.value.doppler = static_cast<int16_t>(bits) * DOPPLER_UNIT;
                set(entry, p, Signal_Observation::DOPPLER, true);
            });
        case Signal_Family::Smoothing:
            return each([&](Entry& entry, Pending& p, const unsigned char* element) {
                const double seconds =
                    size == 10 ? Bits_F64(Field_U64(element)) : Bits_F32(Field_U32(element));
                if (!std::isfinite(seconds)) return;
                p.value.smoothing = static_cast<float>(seconds * SPEED_OF_LIGHT);
                set(entry, p, Signal_Observation::SMOOTHING, false);
            });
        case Signal_Family::Smoothing_Int:
            return each([&](Entry& entry, Pending& p, const unsigned char* element) {
                const uint16_t bits = Field_U16(element);
                if (bits == NO_VALUE_I16) return;
                p.value.smoothing = static_cast<float>(static_cast<int16_t>(bits) * SMOOTHING_UNIT *
                                                       SPEED_OF_LIGHT);
                set(entry, p, Signal_Observation::SMOOTHING, false);
            });
        case Signal_Family::Snr:
        case Signal_Family::Snr_Quarter: {
            const float unit = kind.family == Signal_Family::Snr_Quarter ? QUARTER_DB_HZ : 1.0f;
            return each([&](Entry& entry, Pending& p, const unsigned char* element) {
                if (element[0] == NO_VALUE_U8) return;
                p.value.snr = element[0] * unit;
                set(entry, p, Signal_Observation::SNR, false);
            });
        }
        default:
            return;
    }
}

}  // namespace greis
