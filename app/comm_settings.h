#pragma once
// The packed PC line settings word, its fields and its decoded settings. The
// bit layout lives in comm_settings.cpp only: everything else goes through
// SettingsFields.
//
// ProtocolCode bits: 0 stop bits (0 one, 1 two); 1 data bits (0 seven, 1 eight);
// 2-3 parity (0 none, 1 even, 2 odd); 4-6 baud index (2400, 4800, 9600, 19200,
// 38400); 7 framing (0 Modbus ASCII, 1 Modbus RTU); 8 and up the COM port number.
#include <array>
#include <cstdint>
#include <optional>

// The line framing: Modbus ASCII or Modbus RTU.
enum class CommMode : uint8_t { Ascii, Rtu };

// COM port numbers that can be chosen: 1 to 12 (index 0 unused).
constexpr int MaxComPort = 12;
// true where that COM port is present.
using ComPresence = std::array<bool, MaxComPort + 1>;

// The fields of the settings word, one per choice of the settings window.
struct SettingsFields {
    int ComPort = 0;
    // 0-4: 2400, 4800, 9600, 19200, 38400 baud. The word can hold 5-7 too,
    // which keep the baud rate in force.
    int BaudIndex = 2;
    // 0 none, 1 even, 2 odd. The word can hold 3 too, which keeps the
    // parity in force.
    int Parity = 1;
    int DataLen = 0;  // 0: 7 data bits, 1: 8
    int StopBit = 0;  // 0: one stop bit, 1: two
    CommMode Format = CommMode::Ascii;
    bool operator==(const SettingsFields&) const = default;
};

// The fields of a word, and the word of the fields. Fields outside the
// ranges the word can hold are cut to their bits.
SettingsFields UnpackProtocolCode(int32_t Code);
int32_t PackProtocolCode(const SettingsFields& Fields);

// The baud rate of an index, or nothing for the indexes 5-7.
std::optional<int> BaudRateOf(int BaudIndex);

// The lowest COM port present, or nothing when there is none.
std::optional<int> FirstPresentPort(const ComPresence& Present);

// The default word: the first port present (13 when there is none), 9600
// baud, 7 data bits, even parity, 1 stop bit, ASCII.
int32_t DefaultProtocolCode(const ComPresence& Present);

struct CommSettings {
    // The default line format, COM port 0: 9600 baud, 7 data bits, even parity,
    // 1 stop bit, ASCII.
    int32_t ProtocolCode = PackProtocolCode(SettingsFields{});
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
