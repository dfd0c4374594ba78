/*
 * Builds the text of a port failure from the port's label and the exception's message, and shows
 * it by wrapping that text in a std::runtime_error for ShowException; only an ESerialException
 * with code secAlreadyOpen gets the program holding the device's lock appended.
 */
#include "app/port_error.h"

#include <stdexcept>

#include "app/link_state.h"
#include "app/message_strings.h"
#include "platform/exception_display.h"
#include "platform/lock_holder.h"
#include "serial/error_codes.h"
#include "serial/exceptions.h"

namespace {
// Who else holds the port's device, in the words of the message; empty when
// no other program's lock shows.
std::string HeldBy(const LinkState& State, int ComPort) {
    // A COM number outside 1 to MaxComPort is never used to index ComPath, and a port with no
    // device path has no lock to look up.
    if (ComPort < 1 || ComPort > MaxComPort || State.ComPath[ComPort].empty()) return {};
    const auto holder = OtherLockHolder(State.ComPath[ComPort]);
    if (!holder) return {};
    return MsgHeldByProgram + holder->Program + MsgProcessNumber + std::to_string(holder->Pid) + ")";
}

bool InUse(const std::exception& Error) {
    const auto* serial = dynamic_cast<const ESerialException*>(&Error);
    return serial && serial->ErrorCode == secAlreadyOpen;
}
}  // namespace

std::string PortErrorText(const LinkState& State, int ComPort, const std::exception& Error) {
    std::string text = PortLabel(State, ComPort) + ": " + Error.what();
    if (InUse(Error)) text += HeldBy(State, ComPort);
    return text;
}

void ShowPortError(const LinkState& State, int ComPort, const std::exception& Error) {
    // The composed text is wrapped so that ShowException shows it whole.
    ShowException(std::runtime_error(PortErrorText(State, ComPort, Error)));
}

std::string PortGoneText(const LinkState& State, int ComPort) {
    return PortLabel(State, ComPort) + ": " + MsgDeviceGone;
}

void ShowPortGone(const LinkState& State, int ComPort) {
    ShowException(std::runtime_error(PortGoneText(State, ComPort)));
}
