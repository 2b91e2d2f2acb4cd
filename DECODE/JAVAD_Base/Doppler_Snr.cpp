// Doppler and signal-to-noise records.
#include "JAVAD_Base/Observable_Fields.h"

using namespace greis;

namespace {

constexpr double DOPPLER_UNIT = 0.0001;  // Hz

}  // namespace

bool JAVAD_Base::Doppler(ObsDataTypes type) {
    For_Each_Slot(4, [&](uint32_t, int slot, const unsigned char* element) {
        const uint32_t bits = Field_U32(element);
        // The receiver counts the Doppler with the opposite sign.
        const double hertz =
            bits == NO_VALUE_I32 ? 0.0 : -(static_cast<int32_t>(bits) * DOPPLER_UNIT);
        Store_Float(open_epoch, slot, type, static_cast<float>(hertz));
    });
    return true;
}

bool JAVAD_Base::Energy_Potential(ObsDataTypes type) {
    For_Each_Slot(1, [&](uint32_t, int slot, const unsigned char* element) {
        const uint8_t db_hz = element[0];
        Store_Float(open_epoch, slot, type, db_hz == NO_VALUE_U8 ? 0.0f : db_hz);
    });
    return true;
}

bool JAVAD_Base::CA_Doppler() {
    return Doppler(OBS_DOPPLER_CA);
}
bool JAVAD_Base::L1P_Doppler() {
    return Doppler(OBS_DOPPLER_L1);
}
bool JAVAD_Base::L2P_Doppler() {
    return Doppler(OBS_DOPPLER_L2);
}

bool JAVAD_Base::CA_Energy_Potential() {
    // The L1 and L2 values stand in for the C/A value until their own records arrive.
    Energy_Potential(OBS_SNR_L1);
    Energy_Potential(OBS_SNR_L2);
    return Energy_Potential(OBS_SNR_CA);
}
bool JAVAD_Base::L1P_Energy_Potential() {
    // Accepted but not decoded: the C/A value stands for L1.
    return true;
}
bool JAVAD_Base::L2P_Energy_Potential() {
    return Energy_Potential(OBS_SNR_L2);
}
