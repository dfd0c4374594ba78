#include "app/port_error.h"

#include <stdexcept>
#include <string>

#include "app/link_state.h"
#include "platform/exception_display.h"

void ShowPortError(const LinkState& State, int ComPort, const std::exception& Error) {
    ShowException(std::runtime_error(PortLabel(State, ComPort) + ": " + Error.what()));
}
