#include "app/port_setup.h"

#include "app/comm_settings.h"
#include "serial/com_port.h"

void ApplyCommSettings(TCustomComPort& Port, const CommSettings& Settings) {
    Port.SetComNumber(static_cast<uint16_t>(Settings.ComPortNumber));
    Port.SetBaud(Settings.BaudRate);
    Port.SetDataBits(static_cast<uint16_t>(Settings.DataBits));
    Port.SetStopBits(static_cast<uint16_t>(Settings.StopBits));
    switch (Settings.ParityCode) {
    case 0: Port.SetParity(pNone); break;
    case 1: Port.SetParity(pEven); break;
    case 2: Port.SetParity(pOdd); break;
    default: break;
    }
}
