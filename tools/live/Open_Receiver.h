// Opening the descriptor of a live receiver as the options say: a serial line at its speed, or
// a TCP connection within the connect timeout, which the stop flag (a signal's) ends at once.
#pragma once

#include <atomic>
#include <string>

#include "live/Input_Kind.h"

namespace live {

class Live_Options;

// The descriptor (the caller's), or -1 with errno (ETIMEDOUT at the timeout, ECANCELED by the
// flag) and the message for the user in *problem.
int Open_Receiver(const std::string& input, Input_Kind kind, const Live_Options& options,
                  const std::atomic<bool>& stop, std::string* problem);

}  // namespace live
