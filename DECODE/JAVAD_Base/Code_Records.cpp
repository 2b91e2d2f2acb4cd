// Code (pseudorange) records of the three signals in every encoding: full, integer, delta to
// the C/A code, and the smoothing corrections of a code already stored.
#include <optional>

#include "JAVAD_Base/Observable_Fields.h"

using namespace greis;

namespace {

constexpr double INT_CODE_UNIT = 1e-11;    // s
constexpr double INT_CODE_OFFSET = 0.075;  // s; the integer code counts from here
constexpr double INT_DELTA_OFFSET = 2e-7;  // s; the integer delta counts from here
// One unit of 1e-11 s in metres, written out: the product of the two doubles above differs
// from it in the last bit.
constexpr double INT_CORRECTION_METRES = 0.00299792458;

// Pseudoranges in seconds of the "RC" and "rc" elements; none for the no-value pattern.
std::optional<double> Full_Code(const unsigned char* element) {
    const uint64_t bits = Field_U64(element);
    if (bits == NO_VALUE_F64) return std::nullopt;
    return Bits_F64(bits);
}
std::optional<double> Int_Code(const unsigned char* element) {
    const uint32_t bits = Field_U32(element);
    if (bits == NO_VALUE_I32) return std::nullopt;
    return static_cast<int32_t>(bits) * INT_CODE_UNIT + INT_CODE_OFFSET;
}

void Add_Correction(EPO_DATA* epoch, int slot, ObsDataTypes type, uint8_t quality, double metres) {
    // A code without value stays without one: the correction of nothing is no code.
    if (!epoch || quality == QUALITY_NO_VALUE || !epoch->Holds(type, slot)) return;
    epoch->StoreDoubleObs(type, epoch->ReadDoubleObs(type, slot) + metres, slot);
}

}  // namespace

EPO_DATA* JAVAD_Base::Code_Epoch() const {
    // A signals-only epoch keeps only the marks of the codes missing: a loss of lock waits for
    // a value.
    return signals_only_epoch ? nullptr : open_epoch;
}

bool JAVAD_Base::Code(ObsDataTypes type) {
    EPO_DATA* const epoch = Code_Epoch();
    For_Each_Slot(8, [&](uint32_t entry, int slot, const unsigned char* element) {
        const auto seconds = Full_Code(element);
        if (!seconds) return No_Value(entry, slot, type);
        Store_Double(epoch, slot, type, *seconds * SPEED_OF_LIGHT);
    });
    return true;
}

bool JAVAD_Base::Code_Int(ObsDataTypes type) {
    EPO_DATA* const epoch = Code_Epoch();
    For_Each_Slot(4, [&](uint32_t entry, int slot, const unsigned char* element) {
        const auto seconds = Int_Code(element);
        if (seconds) return Store_Double(epoch, slot, type, *seconds * SPEED_OF_LIGHT);
        No_Value(entry, slot, type);
        // Without the C/A code the receiver has nothing to measure the others against.
        if (type == OBS_CODE_CA)
            for (uint8_t& mark : quality[entry]) mark = QUALITY_NO_VALUE;
    });
    return true;
}

bool JAVAD_Base::Code_Delta(ObsDataTypes type) {
    EPO_DATA* const epoch = Code_Epoch();
    For_Each_Slot(4, [&](uint32_t entry, int slot, const unsigned char* element) {
        const auto seconds = Float_Delta_Seconds(element, ca_code[entry]);
        if (!seconds) return No_Value(entry, slot, type);
        Store_Double(epoch, slot, type, *seconds * SPEED_OF_LIGHT);
    });
    return true;
}

bool JAVAD_Base::Code_Int_Delta(ObsDataTypes type) {
    EPO_DATA* const epoch = Code_Epoch();
    For_Each_Slot(2, [&](uint32_t entry, int slot, const unsigned char* element) {
        const uint16_t bits = Field_U16(element);
        const auto seconds =
            bits == NO_VALUE_I16
                ? std::nullopt
                : With_Reference(static_cast<int16_t>(bits) * INT_CODE_UNIT + INT_DELTA_OFFSET,
                                 ca_code[entry]);
        if (!seconds) return No_Value(entry, slot, type);
        Store_Double(epoch, slot, type, *seconds * SPEED_OF_LIGHT);
    });
    return true;
}

bool JAVAD_Base::Code_Smooth_Correction(ObsDataTypes type) {
    if (signals_only_epoch) return true;
    EPO_DATA* const epoch = open_epoch;
    // Element: the correction as a 4-byte float in seconds, then 2 bytes not used.
    For_Each_Slot(6, [&](uint32_t entry, int slot, const unsigned char* element) {
        Add_Correction(epoch, slot, type, quality[entry][Signal_Of(type)],
                       Bits_F32(Field_U32(element)) * SPEED_OF_LIGHT);
    });
    return true;
}

bool JAVAD_Base::Code_Int_Smooth_Correction(ObsDataTypes type) {
    if (signals_only_epoch) return true;
    EPO_DATA* const epoch = open_epoch;
    For_Each_Slot(2, [&](uint32_t entry, int slot, const unsigned char* element) {
        const uint16_t bits = Field_U16(element);
        if (bits == NO_VALUE_I16) return;
        Add_Correction(epoch, slot, type, quality[entry][Signal_Of(type)],
                       static_cast<int16_t>(bits) * INT_CORRECTION_METRES);
    });
    return true;
}

bool JAVAD_Base::CA_Code() {
    For_Each_Element(8, [&](uint32_t entry, const unsigned char* element) {
        ca_code[entry] = Full_Code(element).value_or(0.0);
    });
    CheckForMsJumps();
    return Code(OBS_CODE_CA);
}
bool JAVAD_Base::L1P_Code() {
    return Code(OBS_CODE_L1);
}
bool JAVAD_Base::L2P_Code() {
    return Code(OBS_CODE_L2);
}

bool JAVAD_Base::CA_Code_Int() {
    For_Each_Element(4, [&](uint32_t entry, const unsigned char* element) {
        ca_code[entry] = Int_Code(element).value_or(0.0);
    });
    CheckForMsJumps();
    return Code_Int(OBS_CODE_CA);
}
bool JAVAD_Base::L1P_Code_Int() {
    return Code_Int(OBS_CODE_L1);
}
bool JAVAD_Base::L2P_Code_Int() {
    return Code_Int(OBS_CODE_L2);
}

bool JAVAD_Base::L1P_Code_Delta() {
    return Code_Delta(OBS_CODE_L1);
}
bool JAVAD_Base::L2P_Code_Delta() {
    return Code_Delta(OBS_CODE_L2);
}
bool JAVAD_Base::L1P_Code_Int_Delta() {
    return Code_Int_Delta(OBS_CODE_L1);
}
bool JAVAD_Base::L2P_Code_Int_Delta() {
    return Code_Int_Delta(OBS_CODE_L2);
}

bool JAVAD_Base::CA_Code_Smooth_Correction() {
    return Code_Smooth_Correction(OBS_CODE_CA);
}
bool JAVAD_Base::L1P_Code_Smooth_Correction() {
    return Code_Smooth_Correction(OBS_CODE_L1);
}
bool JAVAD_Base::L2P_Code_Smooth_Correction() {
    return Code_Smooth_Correction(OBS_CODE_L2);
}
bool JAVAD_Base::CA_Code_Int_Smooth_Correction() {
    return Code_Int_Smooth_Correction(OBS_CODE_CA);
}
bool JAVAD_Base::L1P_Code_Int_Smooth_Correction() {
    return Code_Int_Smooth_Correction(OBS_CODE_L1);
}
bool JAVAD_Base::L2P_Code_Int_Smooth_Correction() {
    return Code_Int_Smooth_Correction(OBS_CODE_L2);
}
