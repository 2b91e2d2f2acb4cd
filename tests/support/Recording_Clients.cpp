#include "support/Recording_Clients.h"

#include "DECODER/GPS_GLONASS_Decoder.h"

int Recording_Clients::Connect_All(Decoder& decoder) {
    Object_Client* all[] = {&obs,   &eph,  &pos,     &alm, &utc, &voltage,
                            &event, &iono, &glo_eph, &met, &waas};
    int taken = 0;
    for (Object_Client* c : all) taken += decoder.Connect(c) ? 1 : 0;
    return taken;
}

size_t Records_Out(Decoder& decoder) {
    size_t out = static_cast<Obs_Server&>(decoder).Records_Out() +
                 static_cast<Alm_Server&>(decoder).Records_Out() +
                 static_cast<Pos_Server&>(decoder).Records_Out() +
                 static_cast<IONO_Server&>(decoder).Records_Out() +
                 static_cast<UTC_Server&>(decoder).Records_Out() +
                 static_cast<Event_Server&>(decoder).Records_Out() +
                 static_cast<Met_Server&>(decoder).Records_Out() +
                 static_cast<WAAS_Server&>(decoder).Records_Out() +
                 static_cast<Voltage_Server&>(decoder).Records_Out();
    if (auto* both = dynamic_cast<GPS_GLONASS_Decoder*>(&decoder)) {
        out += static_cast<Eph_Server&>(*both).Records_Out() +
               static_cast<Glo_Eph_Server&>(*both).Records_Out();
    }
    return out;
}
