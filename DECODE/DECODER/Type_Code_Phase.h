// Which observables and services a receiver decoder delivers, and its shortest interval.
#pragma once

#include <cstdint>

#include "kernel/Object.h"

// The capability word: one bit per observable or service (see Type_Code_Phase).
struct Code_Phase_Value {
    uint32_t bits = 0;
    bool operator==(const Code_Phase_Value&) const = default;
};

class Type_Code_Phase : public virtual Object {
  public:
    static constexpr const char* Name = "Code_Phase";
    static const char* ClassName() { return Name; }

    enum Bit : uint32_t {
        BIT_CA_CODE = 0x1,
        BIT_P1_CODE = 0x2,
        BIT_P2_CODE = 0x4,
        BIT_CA_PHASE = 0x10,
        BIT_P1_PHASE = 0x20,
        BIT_P2_PHASE = 0x40,
        BIT_CA_DOPPLER = 0x100,
        BIT_P1_DOPPLER = 0x200,
        BIT_P2_DOPPLER = 0x400,
        BIT_RTCM = 0x4000,
        BIT_MET = 0x8000,
        BIT_GPS = 0x20000,
        BIT_GLONASS = 0x40000,
        BIT_GENERATES_RTCM = 0x80000,
    };

    static Type_Code_Phase* Construct(const char* name);
    static Type_Code_Phase* Construct(const char* name, bool ca_code, bool p1_code, bool p2_code,
                                      bool ca_phase, bool p1_phase, bool p2_phase, bool ca_doppler,
                                      bool p1_doppler, bool p2_doppler, bool rtcm, bool met,
                                      bool gps, bool glonass, bool generates_rtcm,
                                      unsigned long shortest_interval);

    bool has_CA_Code() const { return Has(BIT_CA_CODE); }
    bool has_P1_Code() const { return Has(BIT_P1_CODE); }
    bool has_P2_Code() const { return Has(BIT_P2_CODE); }
    bool has_CA_Phase() const { return Has(BIT_CA_PHASE); }
    bool has_P1_Phase() const { return Has(BIT_P1_PHASE); }
    bool has_P2_Phase() const { return Has(BIT_P2_PHASE); }
    bool has_CA_Doppler() const { return Has(BIT_CA_DOPPLER); }
    bool has_RTCM() const { return Has(BIT_RTCM); }
    bool has_Met() const { return Has(BIT_MET); }
    bool GPS() const { return Has(BIT_GPS); }
    bool GLONASS() const { return Has(BIT_GLONASS); }
    bool Generates_RTCM() const { return Has(BIT_GENERATES_RTCM); }

    void CA_Code(bool on) { Put(BIT_CA_CODE, on); }
    void P1_Code(bool on) { Put(BIT_P1_CODE, on); }
    void P2_Code(bool on) { Put(BIT_P2_CODE, on); }
    void CA_Phase(bool on) { Put(BIT_CA_PHASE, on); }
    void P1_Phase(bool on) { Put(BIT_P1_PHASE, on); }
    void P2_Phase(bool on) { Put(BIT_P2_PHASE, on); }
    void CA_Doppler(bool on) { Put(BIT_CA_DOPPLER, on); }
    void P1_Doppler(bool on) { Put(BIT_P1_DOPPLER, on); }
    void P2_Doppler(bool on) { Put(BIT_P2_DOPPLER, on); }

    unsigned long has_min_inter() const { return shortest_interval; }
    Code_Phase_Value Get_Code_Phase_Value() const { return capabilities; }

    bool IsValid() const override { return true; }
    bool IsInheritedFrom(const char* name) const override;

  protected:
    explicit Type_Code_Phase(const char* name);
    Type_Code_Phase(const char* name, bool ca_code, bool p1_code, bool p2_code, bool ca_phase,
                    bool p1_phase, bool p2_phase, bool ca_doppler, bool p1_doppler, bool p2_doppler,
                    bool rtcm, bool met, bool gps, bool glonass, bool generates_rtcm,
                    unsigned long shortest_interval);

  private:
    bool Has(uint32_t bit) const { return (capabilities.bits & bit) != 0; }
    void Put(uint32_t bit, bool on) {
        capabilities.bits = on ? (capabilities.bits | bit) : (capabilities.bits & ~bit);
    }

    Code_Phase_Value capabilities;
    unsigned long shortest_interval = 0;
};
