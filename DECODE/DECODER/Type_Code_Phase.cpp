#include "DECODER/Type_Code_Phase.h"

#include <new>

Type_Code_Phase::Type_Code_Phase(const char* name) : Object(name) {}

Type_Code_Phase::Type_Code_Phase(const char* name, bool ca_code, bool p1_code, bool p2_code,
                                 bool ca_phase, bool p1_phase, bool p2_phase, bool ca_doppler,
                                 bool p1_doppler, bool p2_doppler, bool rtcm, bool met, bool gps,
                                 bool glonass, bool generates_rtcm, unsigned long interval)
    : Object(name), shortest_interval(interval) {
    const struct {
        bool on;
        uint32_t bit;
    } flags[] = {{ca_code, BIT_CA_CODE},
                 {p1_code, BIT_P1_CODE},
                 {p2_code, BIT_P2_CODE},
                 {ca_phase, BIT_CA_PHASE},
                 {p1_phase, BIT_P1_PHASE},
                 {p2_phase, BIT_P2_PHASE},
                 {ca_doppler, BIT_CA_DOPPLER},
                 {p1_doppler, BIT_P1_DOPPLER},
                 {p2_doppler, BIT_P2_DOPPLER},
                 {rtcm, BIT_RTCM},
                 {met, BIT_MET},
                 {gps, BIT_GPS},
                 {glonass, BIT_GLONASS},
                 {generates_rtcm, BIT_GENERATES_RTCM}};
    for (const auto& f : flags) Put(f.bit, f.on);
}

namespace {
// The factories make a free-standing table; the subclass only opens the constructors.
struct Free_Type_Code_Phase : Type_Code_Phase {
    using Type_Code_Phase::Type_Code_Phase;
};
}  // namespace

Type_Code_Phase* Type_Code_Phase::Construct(const char* name) {
    return new (std::nothrow) Free_Type_Code_Phase(name);
}

Type_Code_Phase* Type_Code_Phase::Construct(const char* name, bool ca_code, bool p1_code,
                                            bool p2_code, bool ca_phase, bool p1_phase,
                                            bool p2_phase, bool ca_doppler, bool p1_doppler,
                                            bool p2_doppler, bool rtcm, bool met, bool gps,
                                            bool glonass, bool generates_rtcm,
                                            unsigned long shortest_interval) {
    return new (std::nothrow) Free_Type_Code_Phase(
        name, ca_code, p1_code, p2_code, ca_phase, p1_phase, p2_phase, ca_doppler, p1_doppler,
        p2_doppler, rtcm, met, gps, glonass, generates_rtcm, shortest_interval);
}

bool Type_Code_Phase::IsInheritedFrom(const char* name) const {
    return Same_Class_Name(name, Name) || Object::IsInheritedFrom(name);
}
