// Doppler and signal-to-noise records.
#include <initializer_list>

#include "JAVAD_Base/Observable_Fields.h"

using namespace greis;

namespace {

constexpr double DOPPLER_UNIT = 0.0001;  // Hz
// Today's firmware sends the signal-to-noise ratio in quarters of a dB-Hz.
constexpr float QUARTER_DB_HZ = 0.25f;

}  // namespace

template <bool quarters>
bool JAVAD_Base::Energy_Potential_Into(std::initializer_list<ObsDataTypes> types) {
    if (signals_only_epoch) return true;
    // One walk stores every type of a slot: the types differ, so the values are those of one
    // walk per type.
    EPO_DATA* const epoch = open_epoch;
    For_Each_Slot(1, [&](uint32_t, int slot, const unsigned char* element) {
        const uint8_t db_hz = element[0];
        float value = db_hz == NO_VALUE_U8 ? 0.0f : db_hz;
        if constexpr (quarters) value *= QUARTER_DB_HZ;
        for (ObsDataTypes type : types) Store_Float(epoch, slot, type, value);
    });
    return true;
}

bool JAVAD_Base::Doppler(ObsDataTypes type) {
    if (signals_only_epoch) return true;
    EPO_DATA* const epoch = open_epoch;
    For_Each_Slot(4, [&](uint32_t, int slot, const unsigned char* element) {
        const uint32_t bits = Field_U32(element);
        // The receiver counts the Doppler with the opposite sign.
        const double hertz =
            bits == NO_VALUE_I32 ? 0.0 : -(static_cast<int32_t>(bits) * DOPPLER_UNIT);
        Store_Float(epoch, slot, type, static_cast<float>(hertz));
    });
    return true;
}

bool JAVAD_Base::Energy_Potential(ObsDataTypes type) {
    return Energy_Potential_Into({type});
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
    return Energy_Potential_Into({OBS_SNR_L1, OBS_SNR_L2, OBS_SNR_CA});
}
bool JAVAD_Base::L1P_Energy_Potential() {
    // Accepted but not decoded: the C/A value stands for L1.
    return true;
}
bool JAVAD_Base::L2P_Energy_Potential() {
    return Energy_Potential(OBS_SNR_L2);
}

bool JAVAD_Base::CA_Energy_Potential_x4() {
    return Energy_Potential_Into<true>({OBS_SNR_L1, OBS_SNR_L2, OBS_SNR_CA});
}
bool JAVAD_Base::L2P_Energy_Potential_x4() {
    return Energy_Potential_Into<true>({OBS_SNR_L2});
}
