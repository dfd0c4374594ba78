// The main window's ports when the device behind one has gone: the tool
// that holds the line tells the user and ends its conversation, which
// closes the port, so the device is let go and comes back under its name.
#include <optional>

#include "app/link_arbiter.h"
#include "app/main_form.h"
#include "app/port_error.h"

namespace {
// The second port's tool that holds the line.
std::optional<Port1Tool> Port1ToolOf(int Owner) {
    switch (Owner) {
    case OwnerRecorder: return Port1Tool::Recorder;
    case OwnerFirmware: return Port1Tool::Firmware;
    case OwnerDeviceCopy: return Port1Tool::DeviceCopy;
    default: return std::nullopt;
    }
}
}  // namespace

void TMainForm::SetUpPortGone() {
    ComPortMain.SetOnDeviceGone([this](TCustomComPort&) { MainPortGone(); });
    ComPort1.SetOnDeviceGone([this](TCustomComPort&) { Port1Gone(); });
}

void TMainForm::MainPortGone() {
    if (arbiter_.PortOwner() == OwnerTester)
        TesterPortGone();
    else if (arbiter_.PortOwner() == OwnerDeviceProtocol && protocolPortGone_)
        protocolPortGone_();
}

void TMainForm::TesterPortGone() {
    if (state_.TerminalRepeat) StopRepeat();
    CloseTesterPort();
    ShowPortGone(state_, ComPortMain.ComNumber());
}

void TMainForm::Port1Gone() {
    if (const auto tool = Port1ToolOf(arbiter_.PortOwner())) port1_.PortGone(*tool);
}
