#pragma once
// One exchange of the recorder with a device: the read request of its
// process value, the checks of the reply, and the text of a failure. No
// widgets, no state.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/comm_settings.h"

// Reads the two registers from 0x4700 of Station.
std::vector<uint8_t> RecorderRequest(CommMode Mode, uint8_t Station);
// The reply time-out in ticks: ASCII its own 15; RTU 3 below 9600 baud, else 2.
int RecorderReplyTicksFor(CommMode Mode, int BaudRate);

struct RecorderReply {
    int Code = 0;   // a recorder code (tools_constants.h) or the device's exception code
    int Value = 0;  // the process value in tenths, with Code 0
};

// Port1Result and the reply as the router collected it, for a request to
// Station. Each frame is checked whole by its own kind, the checksum
// first: a time-out is 15; a bad frame, another station, function or byte
// count is 30; a checksum that does not hold 32; an exception reply gives
// its code (one the recorder has no text for: 255); a process value whose
// high byte is 0x80 (input or device fault) 33.
RecorderReply CheckRecorderReply(CommMode Mode, uint8_t Station, int Port1Result, std::span<const uint8_t> Raw);

// "DEVICE " + the device number (1-10) + " " + the text of Code.
std::string RecorderErrorText(int Device, int Code);
