#include "DECODER/GLONASS_Decoder.h"

GLONASS_Decoder::GLONASS_Decoder(const char* name, Decoder_Number number, unsigned size)
    : Object(name),
      Client_Server(name),
      Type_Code_Phase(name),
      String_Byte_Server(name, COMMAND_QUEUE_SIZE),
      Decoder(name, number, size),
      Glo_Eph_Server(name) {}

bool GLONASS_Decoder::IsInheritedFrom(const char* name) const {
    return Glo_Eph_Server::IsInheritedFrom(name) || Decoder::IsInheritedFrom(name) ||
           Same_Class_Name(name, Name);
}

bool GLONASS_Decoder::IsValid() const {
    return Client_Server::IsValid() && Decoder::IsValid();
}

void GLONASS_Decoder::Disconnect() {
    Decoder::Disconnect();
    Glo_Eph_Server::Disconnect();
}

void GLONASS_Decoder::Reset_Data() {
    Decoder::Reset_Data();
    Glo_Eph_Server::Reset_Data();
}

bool GLONASS_Decoder::Connect(Object_Client* client) {
    if (!client) return false;
    bool connected = false;
    if (Offer_Servers(*client, {{static_cast<Glo_Eph_Server*>(this), PROBE_GLO_EPH}}, connected))
        return connected;
    return Decoder::Connect(client);
}

bool GLONASS_Decoder::Send(Byte_Server& server, CL_Mesg code) {
    if (Is_One_Of(code, {10, 20, 30, 50, 140, 150, CL_RESET}))
        Pass_On_To({static_cast<Glo_Eph_Server*>(this)}, code);
    return Decoder::Send(server, code);
}
