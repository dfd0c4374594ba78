#pragma once
// The packed PC line settings word and its decoded fields.
//
// ProtocolCode bits: 0 stop bits (0 one, 1 two); 1 data bits (0 seven, 1 eight);
// 2-3 parity (0 none, 1 even, 2 odd); 4-6 baud index (2400, 4800, 9600, 19200,
// 38400); 7 framing (0 Modbus ASCII, 1 Modbus RTU); 8 and up the COM port number.
#include <cstdint>

// The line framing: Modbus ASCII or Modbus RTU.
enum class CommMode : uint8_t { Ascii = 0, Rtu = 1 };

struct CommSettings {
    // The default line format, COM port 0: 9600 baud, 7 data bits, even parity,
    // 1 stop bit, ASCII.
    int32_t ProtocolCode = 0x24;
    int ComPortNumber = 0;
    int BaudRate = 9600;
    int DataBits = 7;
    int StopBits = 1;
    int ParityCode = 1;
    ::CommMode CommMode = ::CommMode::Ascii;
};

// Recomputes the decoded fields from ProtocolCode. A baud index above 4 leaves
// BaudRate as it was.
void DecodeProtocolCode(CommSettings& settings);

// The settings word of the settings window's choices, each the index of the
// selected item: baud 0-4, parity 0-2, data length 0 (7 bits) or 1 (8 bits),
// stop bit 0 (one) or 1 (two), format 0 (ASCII) or 1 (RTU).
int32_t PackProtocolCode(int comPort, int baudIndex, int parity, int dataLen, int stopBit, int format);
