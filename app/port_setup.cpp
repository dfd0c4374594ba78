/*
 * Copies decoded line settings onto a TCustomComPort and reads them back; UnreadOnLine builds the
 * callback that hands the port's present line to a LineDiscipline and returns its unread byte
 * count.
 */
#include "app/port_setup.h"

#include "app/comm_settings.h"
#include "app/line_discipline.h"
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

namespace {
CommSettings LineOfPort(const TCustomComPort& Port, CommMode Mode) {
    CommSettings line;
    line.ComPortNumber = Port.ComNumber();
    line.BaudRate = Port.Baud();
    line.DataBits = Port.DataBits();
    line.StopBits = Port.StopBits();
    // Parity maps back to the codes ApplyCommSettings takes; anything neither none nor odd reads
    // as 1.
    line.ParityCode = Port.Parity() == pNone ? 0 : Port.Parity() == pOdd ? 2 : 1;
    line.CommMode = Mode;
    return line;
}
}  // namespace

uint32_t UnreadOf(TCustomComPort& Port) { return Port.Open() ? Port.InBuffUsed() : 0; }

std::function<uint32_t()> UnreadOnLine(TCustomComPort& Port, LineDiscipline& Line, const CommSettings& Settings) {
    // Port, Line and Settings are held by reference and must outlive the callback; Settings' mode
    // is read at each call.
    return [&Port, &Line, &Settings] {
        Line.SetLine(LineOfPort(Port, Settings.CommMode));
        return UnreadOf(Port);
    };
}
