/*
 * Builds a port's message label, adding its path only for numbers within 1 to MaxComPort.
 */
#include "app/link_state.h"

std::string PortLabel(const LinkState& State, int ComPort) {
    std::string label = "COM" + std::to_string(ComPort);
    if (ComPort >= 1 && ComPort <= MaxComPort && !State.ComPath[ComPort].empty())
        label += " (" + State.ComPath[ComPort] + ")";
    return label;
}
