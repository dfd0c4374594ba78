/*
 * Converts a scan format index to and from its digits, the settings word's fields and a decoded
 * line, and derives wire time and status text from it. The index is a mixed-radix number whose
 * digits DigitOf and WithDigit read and replace.
 */
#include "app/scan_format.h"

#include <cstdio>

namespace {
constexpr std::array<int, FormatDigitCount> kRadix{5, 3, 2, 2, 2};
// Each weight is the product of the radices before it: 1, 5, 5·3 = 15, 30, 60, and 60·2 = 120 is
// FormatCount.
constexpr std::array<int, FormatDigitCount> kWeight{1, 5, 15, 30, 60};
// The settings word's baud index of each baud digit, and back.
constexpr std::array<int, 5> kBaudIndexOfDigit{2, 3, 4, 1, 0};
// The inverse of the table above: baud index 2 is digit 0, and digit 0 is index 2.
constexpr std::array<int, 5> kBaudDigitOfIndex{4, 3, 0, 1, 2};
// Parity digits count odd, even, none; parity codes none, even, odd.
constexpr int kParityFlip = 2;
constexpr char kParityLetter[] = "OEN";

size_t At(FormatDigit Digit) { return static_cast<size_t>(Digit); }
}  // namespace

int RadixOf(FormatDigit Digit) { return kRadix[At(Digit)]; }

// Index 37: baud 37 % 5 = 2 (38400), parity 7 % 3 = 1 (even), data 2 % 2 = 0 (7 bits), stop 1 (2
// bits), framing 0 (ASCII).
int DigitOf(int Index, FormatDigit Digit) { return Index / kWeight[At(Digit)] % kRadix[At(Digit)]; }

int WithDigit(int Index, FormatDigit Digit, int Value) {
    // Adds the digit's change times its weight: WithDigit(37, Framing, 1) = 37 + 60 = 97.
    return Index + (Value - DigitOf(Index, Digit)) * kWeight[At(Digit)];
}

CommMode FramingOf(int Index) { return DigitOf(Index, FormatDigit::Framing) == 1 ? CommMode::Rtu : CommMode::Ascii; }

SettingsFields FieldsOf(int Index) {
    SettingsFields f;
    f.BaudIndex = kBaudIndexOfDigit[DigitOf(Index, FormatDigit::Baud)];
    f.Parity = kParityFlip - DigitOf(Index, FormatDigit::Parity);
    f.DataLen = DigitOf(Index, FormatDigit::DataBits);
    f.StopBit = DigitOf(Index, FormatDigit::StopBits);
    f.Format = FramingOf(Index);
    return f;
}

FormatDigits DigitsOf(const SettingsFields& Fields) {
    FormatDigits d;
    if (Fields.BaudIndex >= 0 && Fields.BaudIndex < 5) d[At(FormatDigit::Baud)] = kBaudDigitOfIndex[Fields.BaudIndex];
    if (Fields.Parity >= 0 && Fields.Parity <= kParityFlip) d[At(FormatDigit::Parity)] = kParityFlip - Fields.Parity;
    d[At(FormatDigit::DataBits)] = Fields.DataLen & 1;
    d[At(FormatDigit::StopBits)] = Fields.StopBit & 1;
    d[At(FormatDigit::Framing)] = Fields.Format == CommMode::Rtu ? 1 : 0;
    return d;
}

std::optional<int> IndexOf(const FormatDigits& Digits) {
    int index = 0;
    for (size_t i = 0; i < Digits.size(); ++i) {
        // Any unknown digit or one outside its radix makes the whole index unknown.
        if (!Digits[i] || *Digits[i] < 0 || *Digits[i] >= kRadix[i]) return std::nullopt;
        index += *Digits[i] * kWeight[i];
    }
    return index;
}

FormatDigits ControllerFraming(FormatDigits Digits) {
    constexpr int rtu = 1, eightBits = 1, sevenBits = 0, none = 2, oneStop = 0, twoStops = 1;
    auto& data = Digits[At(FormatDigit::DataBits)];
    const auto& parity = Digits[At(FormatDigit::Parity)];
    auto& stop = Digits[At(FormatDigit::StopBits)];
    // RTU forces 8 bits first, so the parity rule below sees the forced value: RTU, 7 bits, even
    // parity, 2 stops becomes 8 bits, 1 stop.
    if (Digits[At(FormatDigit::Framing)] == rtu) data = eightBits;
    if (data == eightBits && parity && *parity != none) stop = oneStop;
    if (data == sevenBits && parity == none) stop = twoStops;
    return Digits;
}

CommSettings LineOf(int Index, int ComPort) {
    SettingsFields fields = FieldsOf(Index);
    fields.ComPort = ComPort;
    CommSettings line;
    line.ProtocolCode = PackProtocolCode(fields);
    DecodeProtocolCode(line);
    return line;
}

int BitsPerCharacter(int Index) {
    const CommSettings line = LineOf(Index, 0);
    return 1 + line.DataBits + (line.ParityCode != 0 ? 1 : 0) + line.StopBits;
}

int WireMs(int Index, size_t Bytes) {
    const long bits = static_cast<long>(Bytes) * BitsPerCharacter(Index);
    const long baud = LineOf(Index, 0).BaudRate;
    // Rounds up: 8 bytes of 11 bits at 9600 baud give 88000 / 9600, returned as 10 ms.
    return static_cast<int>((bits * 1000 + baud - 1) / baud);
}

std::string ScanStatusText(int ComPort, int Index, bool RtuFirst) {
    const CommSettings line = LineOf(Index, ComPort);
    const char* framing = line.CommMode == CommMode::Ascii ? "ASCII" : RtuFirst ? "  RTU" : "RTU  ";
    char text[32];
    // ComPort % 100 keeps the port to two digits; the parity letter is picked by digit from O, E,
    // N.
    std::snprintf(text, sizeof text, "COM%02d,%5d,%d,%c,%d,%s", ComPort % 100, line.BaudRate, line.DataBits,
                  kParityLetter[DigitOf(Index, FormatDigit::Parity)], line.StopBits, framing);
    return text;
}
