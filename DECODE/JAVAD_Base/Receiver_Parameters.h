// Names of the receiver parameters the decoder queries with "print": the receiver echoes the
// name as the identifier of its reply, by which the reply handlers recognise the value.
#pragma once

namespace receiver_parameter {

constexpr const char* RECEIVER_ID = "/par/rcvid";
constexpr const char* MODEL = "/par/rcv/model";
constexpr const char* BOARD_VERSION = "/par/rcv/ver/board";
constexpr const char* MAIN_VERSION = "/par/rcv/ver/main";
constexpr const char* BOOT_VERSION = "/par/rcv/ver/boot";
constexpr const char* HARDWARE_VERSION = "/par/rcv/ver/hw";
constexpr const char* MODEM_VERSION = "/par/rcv/ver/modem";
constexpr const char* UPTIME = "/par/rcv/uptime";
constexpr const char* REFERENCE_POSITION = "/par/ref/pos/xyz";

}  // namespace receiver_parameter
