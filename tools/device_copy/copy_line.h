#pragma once
// The line the device copy talks on: the COM port of the PC settings, and
// the baud rate, data bits, parity, stop bits and framing chosen in the
// copy window's lists, by their item index. Widget-free.
#include <cstdint>

#include "app/comm_settings.h"
#include "serial/com_port.h"

// Item indexes of BaudDestSet ("9600", "19200", "38400", "4800", "2400"),
// LengthDestSet ("7 BITS", "8 BITS"), ParityDestSet ("ODD", "EVEN",
// "NONE"), StopDestSet ("1 STOP BIT", "2 STOP BITS") and ProtocolDestSet
// ("ASCII", "RTU").
struct CopyChoices {
    int Baud = 0;
    int Length = 0;
    int Parity = 0;
    int Stop = 0;
    int Protocol = 0;
    bool operator==(const CopyChoices&) const = default;
};

struct CopyLine {
    int32_t Baud = 9600;
    uint16_t DataBits = 7;
    TParity Parity = pOdd;
    uint16_t StopBits = 1;
    CommMode Mode = CommMode::Ascii;
    bool operator==(const CopyLine&) const = default;
};

// The line of the choices; an index outside its list counts as the first.
CopyLine LineOfChoices(const CopyChoices& Choices);
// The choices that stand for the PC settings: the window opens at them.
CopyChoices ChoicesOf(const CommSettings& Settings);

// Sets the line on Port, with the COM port number. Raises the layer's
// exception when the line refuses it.
void ApplyCopyLine(TCustomComPort& Port, int ComPort, const CopyLine& Line);
