#include "support/Recording_Clients.h"

#include "DECODER/GPS_GLONASS_Decoder.h"

int Recording_Clients::Connect_All(Decoder& decoder) {
    int taken = 0;
    for (Object_Client* c : All()) taken += decoder.Connect(c) ? 1 : 0;
    return taken;
}

size_t Records_Out(Decoder& decoder) {
    if (auto* both = dynamic_cast<GPS_GLONASS_Decoder*>(&decoder)) return both->Records_In_Use();
    return decoder.Records_In_Use();
}
