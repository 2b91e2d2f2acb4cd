// One observation epoch: per satellite index a set of observation values addressed by
// ObsDataTypes, and epoch values addressed by EpoDataTypes. A value never stored reads as -1.
#pragma once

#include <cstdint>

#include "Gps_Time.h"

enum ObsDataTypes : int {
    OBS_BYTE0 = 0,
    OBS_ELEVATION = 1,
    OBS_AZIMUTH = 2,
    OBS_BYTE3 = 3,
    OBS_SAT_NUMBER = 4,
    OBS_QUALITY_CA = 5,
    OBS_QUALITY_L1 = 6,
    OBS_QUALITY_L2 = 7,
    OBS_CODE_CA = 15,
    OBS_CODE_L1 = 16,
    OBS_CODE_L2 = 17,
    OBS_PHASE_CA = 20,
    OBS_PHASE_L1 = 21,
    OBS_PHASE_L2 = 22,
    OBS_DOPPLER_CA = 25,
    OBS_DOPPLER_L1 = 26,
    OBS_DOPPLER_L2 = 27,
    OBS_SNR_CA = 30,
    OBS_SNR_L1 = 31,
    OBS_SNR_L2 = 32,
    OBS_BYTE35 = 35,
    OBS_CHANNEL = 36,
    OBS_END_OF_LIST = 37,
};

enum EpoDataTypes : int {
    EPO_TIME = 0,  // seconds since the GPS epoch, set by StoreGPSTime
    EPO_SAT_COUNT = 1,
    EPO_DOUBLE4 = 4,
    EPO_BYTE6 = 6,
    EPO_DOUBLE7 = 7,
    EPO_BYTE8 = 8,
};

class EPO_DATA {
  public:
    static constexpr int MAX_SATS = 64;
    static constexpr int OBS_TYPES = OBS_END_OF_LIST;
    static constexpr int EPO_TYPES = 9;

    EPO_DATA() { Clear(); }
    void Clear();

    // Out-of-range satellite indexes or types are ignored on store and read as -1.
    // Inline: the decoder stores and reads every observable through these.
    void StoreDoubleObs(int type, double value, int sat) {
        if (!Valid_Obs(type, sat)) return;
        obs_[type][sat] = value;
        stored_[sat] |= uint64_t{1} << type;
    }
    void StoreFloatObs(int type, float value, int sat) { StoreDoubleObs(type, value, sat); }
    void StoreUint8Obs(int type, uint8_t value, int sat) { StoreDoubleObs(type, value, sat); }
    double ReadDoubleObs(int type, int sat) const {
        return Holds(type, sat) ? obs_[type][sat] : -1.0;
    }
    float ReadFloatObs(int type, int sat) const {
        return static_cast<float>(ReadDoubleObs(type, sat));
    }
    // 0..255, or -1 when never stored.
    int ReadUint8Obs(int type, int sat) const {
        return Holds(type, sat) ? static_cast<int>(obs_[type][sat]) : -1;
    }

    void StoreDoubleEpo(int type, double value);
    void StoreUint8Epo(int type, uint8_t value);
    double ReadDoubleEpo(int type) const;
    int ReadUint8Epo(int type) const;

    void StoreGPSTime(const Gps_Time& t);
    Gps_Time ReadGPSTime() const;

    // Removes satellite index sat: the following satellites move down by one and the
    // satellite count (epoch value 1), when stored, decreases by one.
    void RemoveEpoIndex(int sat);

    // True when any satellite holds any of the listed observation types; the list ends with 37.
    template <class... Types>
    bool is_ava_obs(Types... types) const {
        for (int type : {static_cast<int>(types)...}) {
            if (type == OBS_END_OF_LIST) break;
            if (Holds(type)) return true;
        }
        return false;
    }

    // Bit t set when any satellite holds observation type t. Found when asked, so that the
    // stores, far more frequent, stay a single write.
    uint64_t Held_Types() const {
        uint64_t held = 0;
        for (uint64_t types : stored_) held |= types;
        return held;
    }
    // Any satellite holds this observation type.
    bool Holds(int type) const {
        return type >= 0 && type < OBS_TYPES && (Held_Types() & (uint64_t{1} << type));
    }
    bool Holds(int type, int sat) const {
        return Valid_Obs(type, sat) && (stored_[sat] & (uint64_t{1} << type));
    }
    // visit(sat, value) in satellite order for the satellites below count that hold type. The
    // type is checked once, not per satellite: epoch delivery judges every value through it.
    template <class Visit>
    void For_Each_Held(int type, int count, Visit&& visit) const {
        if (type < 0 || type >= OBS_TYPES) return;
        const uint64_t bit = uint64_t{1} << type;
        const int sats = count < MAX_SATS ? count : MAX_SATS;
        for (int sat = 0; sat < sats; ++sat)
            if (stored_[sat] & bit) visit(sat, obs_[type][sat]);
    }

  private:
    static bool Valid_Obs(int type, int sat) {
        return type >= 0 && type < OBS_TYPES && sat >= 0 && sat < MAX_SATS;
    }
    // By type, then satellite: a record of the receiver carries one type for every satellite,
    // and the delivery checks go through one type at a time, so both walk adjacent values.
    double obs_[OBS_TYPES][MAX_SATS];
    uint64_t stored_[MAX_SATS];
    double epo_[EPO_TYPES];
    uint16_t epo_stored_;
    Gps_Time gps_time_;
};
