#include "kernel/EPO_DATA.h"

#include <cstring>

void EPO_DATA::Clear() {
    std::memset(stored_, 0, sizeof stored_);
    epo_stored_ = 0;
    gps_time_ = Gps_Time();
}

void EPO_DATA::StoreDoubleEpo(int type, double value) {
    if (type < 0 || type >= EPO_TYPES) return;
    epo_[type] = value;
    epo_stored_ = static_cast<uint16_t>(epo_stored_ | (1u << type));
}

void EPO_DATA::StoreUint8Epo(int type, uint8_t value) {
    StoreDoubleEpo(type, value);
}

double EPO_DATA::ReadDoubleEpo(int type) const {
    if (type < 0 || type >= EPO_TYPES || !(epo_stored_ & (1u << type))) return -1.0;
    return epo_[type];
}

int EPO_DATA::ReadUint8Epo(int type) const {
    const double v = ReadDoubleEpo(type);
    return v < 0.0 ? -1 : static_cast<int>(v);
}

void EPO_DATA::StoreGPSTime(const Gps_Time& t) {
    gps_time_ = t;
    StoreDoubleEpo(EPO_TIME, t.secondsSinceGPS());
}

Gps_Time EPO_DATA::ReadGPSTime() const {
    return gps_time_;
}

void EPO_DATA::RemoveEpoIndex(int sat) {
    if (sat < 0 || sat >= MAX_SATS) return;
    // Slots above the last one holding a value hold nothing: moving them down changes nothing.
    int used = MAX_SATS;
    while (used > sat + 1 && stored_[used - 1] == 0) --used;
    const size_t moved = static_cast<size_t>(used - 1 - sat);
    if (moved) {
        for (auto& by_sat : obs_)
            std::memmove(&by_sat[sat], &by_sat[sat + 1], moved * sizeof by_sat[0]);
        std::memmove(&stored_[sat], &stored_[sat + 1], moved * sizeof stored_[0]);
    }
    stored_[used - 1] = 0;
    const int count = ReadUint8Epo(EPO_SAT_COUNT);
    if (count > 0) StoreUint8Epo(EPO_SAT_COUNT, static_cast<uint8_t>(count - 1));
}
