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
    if (auto* both = dynamic_cast<GPS_GLONASS_Decoder*>(&decoder)) return both->Records_In_Use();
    return decoder.Records_In_Use();
}
