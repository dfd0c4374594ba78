/*
 * Puts the port on the boot loader's fixed line through four setter calls: baud first, then
 * parity, data bits and stop bits.
 */
#include "tools/firmware/boot_line.h"

#include "serial/com_port.h"

namespace {
constexpr int BootBaud = 38400;
constexpr int BootDataBits = 8;
constexpr int BootStopBits = 1;
}  // namespace

void SetBootLoaderLine(TCustomComPort& Port) {
    Port.SetBaud(BootBaud);
    Port.SetParity(pNone);
    Port.SetDataBits(BootDataBits);
    Port.SetStopBits(BootStopBits);
}
