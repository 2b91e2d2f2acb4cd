#include "DECODER/GPS_GLONASS_Decoder.h"

GPS_GLONASS_Decoder::GPS_GLONASS_Decoder(const char* name, Decoder_Number number, unsigned size)
    : Object(name),
      Client_Server(name),
      Type_Code_Phase(name),
      String_Byte_Server(name, COMMAND_QUEUE_SIZE),
      Decoder(name, number, size),
      Eph_Server(name),
      Glo_Eph_Server(name) {}

bool GPS_GLONASS_Decoder::IsInheritedFrom(const char* name) const {
    return Eph_Server::IsInheritedFrom(name) || Glo_Eph_Server::IsInheritedFrom(name) ||
           Decoder::IsInheritedFrom(name) || Same_Class_Name(name, Name);
}

bool GPS_GLONASS_Decoder::IsValid() const {
    return Client_Server::IsValid() && Decoder::IsValid();
}

void GPS_GLONASS_Decoder::Disconnect() {
    Decoder::Disconnect();
    Eph_Server::Disconnect();
    Glo_Eph_Server::Disconnect();
}

void GPS_GLONASS_Decoder::Reset_Data() {
    Decoder::Reset_Data();
    Eph_Server::Reset_Data();
    Glo_Eph_Server::Reset_Data();
}

bool GPS_GLONASS_Decoder::Connect(Object_Client* client) {
    if (!client) return false;
    bool connected = false;
    if (Offer_Servers(*client,
                      {{static_cast<Eph_Server*>(this), PROBE_EPH},
                       {static_cast<Glo_Eph_Server*>(this), PROBE_GLO_EPH}},
                      connected))
        return connected;
    return Decoder::Connect(client);
}

bool GPS_GLONASS_Decoder::Send(Byte_Server& server, CL_Mesg code) {
    // The ephemeris clients hear of a reset before Decoder::Send carries it out.
    if (Is_One_Of(code, {10, 20, 30, CL_RESET}))
        Pass_On_To({static_cast<Eph_Server*>(this), static_cast<Glo_Eph_Server*>(this)}, code);
    return Decoder::Send(server, code);
}

size_t GPS_GLONASS_Decoder::Records_In_Use() const {
    return Decoder::Records_In_Use() + static_cast<const Eph_Server&>(*this).Records_Out() +
           static_cast<const Glo_Eph_Server&>(*this).Records_Out();
}
