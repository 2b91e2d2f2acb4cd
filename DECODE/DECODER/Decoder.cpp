#include "DECODER/Decoder.h"

#include <cstring>

namespace {

// Codes of the receiver's byte server that a decoder reacts to beyond the byte pump.
constexpr unsigned CODE_IDLE = 40;
constexpr unsigned CODE_IDLE_2 = 200;

constexpr const char* UNKNOWN_TEXT = "UNKNOWN";

}  // namespace

Decoder::Decoder(const char* name, Decoder_Number number, unsigned size)
    : Object(name),
      Client_Server(name),
      Type_Code_Phase(name),
      String_Byte_Server(name, COMMAND_QUEUE_SIZE),
      Byte_Client(name),
      Obs_Server(name),
      Alm_Server(name),
      Pos_Server(name),
      IONO_Server(name),
      UTC_Server(name),
      Event_Server(name),
      Met_Server(name),
      WAAS_Server(name),
      Voltage_Server(name),
      Command_Server(name, size),
      decoder_number(number) {
    // A derived decoder's Reset_Data would touch bases not built yet.
    Decoder::Reset_Data();
}

Decoder::~Decoder() = default;

bool Decoder::Send(Byte_Server& server, CL_Mesg code) {
    switch (static_cast<unsigned>(code)) {
        case 10:
        case 20:
        case 50:
        case 140:
        case 150:
            Pass_On_To_Clients(code);
            break;
        case CL_RESET:
            // Through the server slot, so that a derived decoder resets its own state too.
            static_cast<Obs_Server*>(this)->Reset_Data();
            Pass_On_To_Clients(code);
            break;
        case CODE_IDLE:
        case CODE_IDLE_2:
            Idle();
            break;
        default:
            break;
    }
    return Byte_Client::Send(server, code);
}

void Decoder::Pass_On_To(std::initializer_list<Object_Server*> servers, CL_Mesg code) {
    if (!Client_Server::IsValid()) return;
    for (Object_Server* server : servers) server->Pass_On(code);
}

void Decoder::Pass_On_To_Clients(CL_Mesg code) {
    if (!Client_Server::IsValid()) return;
    Pass_On_To({static_cast<Obs_Server*>(this), static_cast<Pos_Server*>(this),
                static_cast<Alm_Server*>(this), static_cast<UTC_Server*>(this),
                static_cast<Event_Server*>(this), static_cast<IONO_Server*>(this),
                static_cast<Met_Server*>(this), static_cast<WAAS_Server*>(this),
                static_cast<Voltage_Server*>(this)},
               code);
    String_Byte_Server& queue = *this;
    if (queue.IsValid() && queue.Client()) queue.Client()->Send(queue, code);
}

bool Decoder::Offer_Servers(Object_Client& client, std::initializer_list<Server_Offer> offers,
                            bool& connected) {
    for (const Server_Offer& offer : offers) {
        if (client.Send(*offer.server, offer.probe)) {
            // The server's own Connect: the decoder's override would route the client again.
            connected = offer.server->Object_Server::Connect(&client);
            return true;
        }
    }
    return false;
}

bool Decoder::Connect(Object_Client* client) {
    if (!client) return false;
    bool connected = false;
    const bool accepted = Offer_Servers(*client,
                                        {{static_cast<Obs_Server*>(this), PROBE_OBS},
                                         {static_cast<Pos_Server*>(this), PROBE_POS},
                                         {static_cast<Alm_Server*>(this), PROBE_ALM},
                                         {static_cast<UTC_Server*>(this), PROBE_UTC},
                                         {static_cast<Event_Server*>(this), PROBE_EVENT},
                                         {static_cast<IONO_Server*>(this), PROBE_IONO},
                                         {static_cast<Met_Server*>(this), PROBE_MET},
                                         {static_cast<WAAS_Server*>(this), PROBE_WAAS},
                                         {static_cast<Voltage_Server*>(this), PROBE_VOLTAGE}},
                                        connected);
    return accepted && connected;
}

bool Decoder::Connect(Byte_Client* client) {
    return String_Byte_Server::Connect(client);
}

void Decoder::Disconnect() {
    Obs_Server::Disconnect();
    Pos_Server::Disconnect();
    Alm_Server::Disconnect();
    UTC_Server::Disconnect();
    Voltage_Server::Disconnect();
    Event_Server::Disconnect();
    IONO_Server::Disconnect();
    Met_Server::Disconnect();
    WAAS_Server::Disconnect();
    String_Byte_Server::Disconnect();
}

void Decoder::Reset_Data() {
    Obs_Server::Reset_Data();
    Alm_Server::Reset_Data();
    Pos_Server::Reset_Data();
    IONO_Server::Reset_Data();
    UTC_Server::Reset_Data();
    Event_Server::Reset_Data();
    Met_Server::Reset_Data();
    WAAS_Server::Reset_Data();
    Voltage_Server::Reset_Data();
    leap_seconds = 0;
    leap_seconds_next = 0;
    leap_week = 0;
    leap_second_of_week = 0;
    epoch_time = Gps_Time(0, 0.0);
    std::memset(type_text, 0, sizeof type_text);
    std::memset(serial_text, 0, sizeof serial_text);
    std::memset(firmware_text, 0, sizeof firmware_text);
    Clear_Info();
}

void Decoder::Clear_Info() {
    std::strcpy(type_text, UNKNOWN_TEXT);
    std::strcpy(serial_text, UNKNOWN_TEXT);
    std::strcpy(firmware_text, UNKNOWN_TEXT);
}

bool Decoder::IsInheritedFrom(const char* name) const {
    if (Same_Class_Name(name, Name) || Byte_Client::IsInheritedFrom(name) ||
        Command_Server::IsInheritedFrom(name) || Type_Code_Phase::IsInheritedFrom(name))
        return true;
    for (const char* server :
         {Obs_Server::Name, Alm_Server::Name, Pos_Server::Name, IONO_Server::Name, UTC_Server::Name,
          Event_Server::Name, Met_Server::Name, WAAS_Server::Name, Voltage_Server::Name})
        if (Same_Class_Name(name, server)) return true;
    return false;
}

bool Decoder::IsValid() const {
    return Object::IsValid() && Type_Code_Phase::IsValid() && Client_Server::IsValid() &&
           String_Byte_Server::IsValid();
}

int Decoder::max_Sats() {
    return 0;
}
void Decoder::EnableWAAS(bool) {}
void Decoder::Idle() {}
int Decoder::Get_Receiver_ID() {
    return -1;
}
bool Decoder::ConfigMetInterface(const char*, const char*, int, unsigned long, unsigned char,
                                 unsigned char, unsigned char) {
    return false;
}
void Decoder::ConfigureTrackingModes(int, int, int, int, int) {}
bool Decoder::Get_Voltage() {
    return true;
}
void Decoder::EnablePhaseSmoothing(bool) {}
void Decoder::EnableClockSteering(bool) {}
void Decoder::EnableCodeSmoothing(bool) {}
bool Decoder::IsDualFrequency() {
    return true;
}
void Decoder::SetDualFrequency(bool) {}

size_t Decoder::Records_In_Use() const {
    return static_cast<const Obs_Server&>(*this).Records_Out() +
           static_cast<const Alm_Server&>(*this).Records_Out() +
           static_cast<const Pos_Server&>(*this).Records_Out() +
           static_cast<const IONO_Server&>(*this).Records_Out() +
           static_cast<const UTC_Server&>(*this).Records_Out() +
           static_cast<const Event_Server&>(*this).Records_Out() +
           static_cast<const Met_Server&>(*this).Records_Out() +
           static_cast<const WAAS_Server&>(*this).Records_Out() +
           static_cast<const Voltage_Server&>(*this).Records_Out();
}
