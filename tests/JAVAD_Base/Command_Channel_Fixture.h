// A decoder whose command queue writes into a capturing port writer, which stamps every line
// with the decoder's virtual clock; its reports captured; and a reading of the captured lines
// as the receiver would parse them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/Receiver_Command_Channel.h"
#include "support/Capture_Writer.h"
#include "support/Report_Capture.h"
#include "support/Test_Javad.h"

template <class Decoder_Type>
struct Command_Channel {
    Command_Channel() {
        decoder.Connect(static_cast<Byte_Client*>(&writer));
        writer.clock = [this] { return decoder.slept_ms.load(); };
    }
    // The decoder's last command goes out while it is being destroyed: no clock to read then.
    ~Command_Channel() { writer.clock = nullptr; }

    Report_Capture reports;
    // Declared before the decoder: its destructor still sends the command that stops output.
    Capture_Writer writer;
    Decoder_Type decoder;
};

// The command texts of the captured lines (a query as "print,<name>"), each line checked for
// its identifier form and checksum.
inline std::vector<std::string> Command_Texts(const std::vector<std::string>& lines) {
    std::vector<std::string> texts;
    for (const std::string& line : lines) {
        const sim::Receiver_Command command = sim::Receiver_Command_Channel::Parse(line);
        EXPECT_EQ(command.kind, sim::Receiver_Command::Kind::Identified) << line;
        EXPECT_TRUE(command.has_checksum && command.checksum_ok) << line;
        texts.push_back(command.text);
    }
    return texts;
}
