#include "app/comm_settings.h"

#include <iterator>

namespace {
constexpr int kBaudRates[] = {2400, 4800, 9600, 19200, 38400};
}  // namespace

void DecodeProtocolCode(CommSettings& settings) {
    const int32_t code = settings.ProtocolCode;
    settings.StopBits = (code & 0x01) + 1;
    settings.DataBits = ((code >> 1) & 0x01) + 7;
    settings.ParityCode = (code >> 2) & 0x03;
    const int baudIndex = (code >> 4) & 0x07;
    if (baudIndex < static_cast<int>(std::size(kBaudRates))) settings.BaudRate = kBaudRates[baudIndex];
    settings.CommMode = ((code >> 7) & 0x01) ? CommMode::Rtu : CommMode::Ascii;
    settings.ComPortNumber = code >> 8;
}

int32_t PackProtocolCode(int comPort, int baudIndex, int parity, int dataLen, int stopBit, int format) {
    return comPort * 256 + baudIndex * 16 + parity * 4 + dataLen * 2 + stopBit + format * 128;
}
