// Full GPS weeks from weeks counted modulo 1024. One process-wide state, the last full week
// resolved, is shared by every decoder and by the time handlers.
#pragma once

unsigned long RemoveWeek1024AmbiguityFromWeek(unsigned long week);
unsigned long RemoveWeek1024AmbiguityFromSec(unsigned long seconds);
double RemoveWeek1024AmbiguityFromSec(double seconds);

// The week state (0 until the first short week is resolved). Setting it gives tools a
// reference time for old recordings and tests a known start.
unsigned long Get_Week1024_State();
void Set_Week1024_State(unsigned long week);
