/*
 * Converts between the packed settings word and its fields, and from the word into the decoded
 * values of CommSettings.
 */
#include "app/comm_settings.h"

#include <iterator>

namespace {
constexpr int kBaudRates[] = {2400, 4800, 9600, 19200, 38400};
constexpr int32_t kFramingBit = 1 << 7;
}  // namespace

// Code 0x322 unpacks to one stop bit, 8 data bits, no parity, baud index 2 (9600), ASCII, COM 3.
SettingsFields UnpackProtocolCode(int32_t Code) {
    SettingsFields f;
    f.StopBit = Code & 0x01;
    f.DataLen = (Code >> 1) & 0x01;
    f.Parity = (Code >> 2) & 0x03;
    f.BaudIndex = (Code >> 4) & 0x07;
    f.Format = (Code & kFramingBit) ? CommMode::Rtu : CommMode::Ascii;
    f.ComPort = Code >> 8;
    return f;
}

int32_t PackProtocolCode(const SettingsFields& F) {
    // The port is not masked; the fields above 0x322 pack back to 3*256 + 2*16 + 2 = 802 = 0x322.
    return F.ComPort * 256 + (F.BaudIndex & 0x07) * 16 + (F.Parity & 0x03) * 4 + (F.DataLen & 0x01) * 2 +
           (F.StopBit & 0x01) + (F.Format == CommMode::Rtu ? kFramingBit : 0);
}

std::optional<int> BaudRateOf(int BaudIndex) {
    if (BaudIndex < 0 || BaudIndex >= static_cast<int>(std::size(kBaudRates))) return std::nullopt;
    return kBaudRates[BaudIndex];
}

std::optional<int> FirstPresentPort(const ComPresence& Present) {
    for (int n = 1; n <= MaxComPort; ++n)
        if (Present[n]) return n;
    return std::nullopt;
}

int32_t DefaultProtocolCode(const ComPresence& Present) {
    SettingsFields fields;
    // With no port present, 13 (one past the choosable ports) is stored, so no real port is
    // selected.
    fields.ComPort = FirstPresentPort(Present).value_or(MaxComPort + 1);
    return PackProtocolCode(fields);
}

void DecodeProtocolCode(CommSettings& settings) {
    const SettingsFields f = UnpackProtocolCode(settings.ProtocolCode);
    settings.StopBits = f.StopBit + 1;
    settings.DataBits = f.DataLen + 7;
    settings.ParityCode = f.Parity;
    // An index of 5 to 7 gives no rate, so the earlier BaudRate stays in force.
    if (const auto baud = BaudRateOf(f.BaudIndex)) settings.BaudRate = *baud;
    settings.CommMode = f.Format;
    settings.ComPortNumber = f.ComPort;
}
