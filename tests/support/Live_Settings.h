// One set of live-receiver settings that the tools' tests give on the command line, and the
// "set" commands a receiver must then get after its start-up, in this order.
#pragma once

#include <string>
#include <vector>

#include "sim/Receiver_Command_Channel.h"

namespace live_settings {

// The options, as separate arguments.
inline const std::vector<std::string> ARGUMENTS = {"--elevation-mask",
                                                   "15",
                                                   "--reference-position",
                                                   "4027893.9,307045.6,4919475.1",
                                                   "--lock-out",
                                                   "G05,7",
                                                   "--lock-out",
                                                   "12",
                                                   "--command",
                                                   "set,/par/test/raw,7"};

// The same as one text for a shell.
inline std::string Argument_Text() {
    std::string text;
    for (const std::string& a : ARGUMENTS) text += a + " ";
    return text;
}

inline const std::vector<std::string> EXPECTED = {
    "/par/out/elm/cur/term=15",
    "/par/pos/elm=15",
    "/par/raw/elm=15",
    "/par/out/elm/cur/log=15",
    "/par/ref/pos/xyz={ 4027893.9000,  307045.6000, 4919475.1000}",
    "/par/pos/clk/fixpos=on",
    "/par/lock/gps/sat/5=on",
    "/par/lock/gps/sat/7=on",
    "/par/lock/gps/sat/12=on",
    "/par/test/raw=7",
};

// The settings among a receiver's command lines (not the start-up's closed loops off), as
// "parameter=value".
inline std::vector<std::string> Settings_In(const std::vector<sim::Receiver_Command>& commands) {
    std::vector<std::string> settings;
    for (const auto& command : commands)
        if (command.Verb() == "set" && command.parameter.rfind("/par/raw/clp", 0) != 0)
            settings.push_back(command.parameter + "=" + command.value);
    return settings;
}

}  // namespace live_settings
