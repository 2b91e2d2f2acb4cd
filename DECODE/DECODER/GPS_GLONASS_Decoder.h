// Adds GPS and GLONASS ephemeris delivery to Decoder; the base of the GREIS decoder.
#pragma once

#include "DECODER/Decoder.h"

class GPS_GLONASS_Decoder : public Decoder, public Eph_Server, public Glo_Eph_Server {
  public:
    static constexpr const char* Name = "GPS and GLONASS Decoder";
    static const char* ClassName() { return Name; }

    bool IsInheritedFrom(const char* name) const override;
    bool IsValid() const override;
    void Disconnect() override;
    bool Connect(Object_Client* client) override;
    using Decoder::Connect;
    bool Send(Byte_Server& server, CL_Mesg code) override;
    void Reset_Data() override;
    // Decoder::Records_In_Use and the two ephemeris servers.
    size_t Records_In_Use() const;

  protected:
    GPS_GLONASS_Decoder(const char* name, Decoder_Number number, unsigned size);
};
