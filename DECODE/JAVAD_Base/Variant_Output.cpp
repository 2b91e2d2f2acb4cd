// The record sets each variant switches on. Every record runs at the sample interval except
// the receiver date, which is needed far less often, and three records sent once an hour.
#include <algorithm>

#include "JAVAD_Base/JAVAD.h"
#include "JAVAD_Base/JAVAD_9600.h"

namespace {

constexpr const char* FULL_OUTPUT =
    "em,,/msg/jps/{RT,RD:%.1f,SI,NN,rc,r1,r2,pc,p1,p2,DC,D1,D2,EC,E2,EL,AZ,PO,TC,ET,JP:3600,MF:"
    "3600,PM:3600,UO,IO,GE,NE,GA,NA}:%.1f";
// A slow line leaves out Doppler, elevation, azimuth and position.
constexpr const char* REDUCED_OUTPUT =
    "em,,/msg/jps/{RT,RD:%.1f,SI,NN,rc,r1,r2,pc,p1,p2,EC,E2,TC,ET,JP:3600,MF:3600,PM:3600,UO,IO,"
    "GE,NE,GA,NA}:%.1f";
// A slow line gets a moment to drain what it is still sending.
constexpr unsigned long SLOW_LINE_WAIT_MS = 50;

}  // namespace

bool JAVAD_Base::Switch_Output_On(const char* enable_format, unsigned long wait_ms) {
    const double interval = sample_interval;
    if (interval == 0.0) return false;
    if (wait_ms > 0) Sleep(wait_ms, 1);
    // Five intervals, but at most 10 s, and never more often than the other records.
    const double date_interval = std::min(std::max(interval, 10.0), 5.0 * interval);
    JAVAD_Base::Stop();
    SendString(enable_format, date_interval, interval);
    return true;
}

bool JAVAD::Get_Data() {
    return Switch_Output_On(FULL_OUTPUT, 0);
}

bool JAVAD_9600::Get_Data() {
    return Switch_Output_On(REDUCED_OUTPUT, SLOW_LINE_WAIT_MS);
}
