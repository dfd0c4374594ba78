/*
 * Checks the text given for a port error: the COM name, the device path in parentheses when one is
 * known, and the exception's message, with the holding program and process added only for an
 * already-open device. A pseudo-terminal supplies a real device path, and a DeviceHolder keeps it
 * open so there is a holder to name. PortGoneText builds the same label before MsgDeviceGone.
 */
#include "app/port_error.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app/link_state.h"
#include "app/message_strings.h"
#include "serial/error_codes.h"
#include "serial/exceptions.h"
#include "sim/pty_line.h"
#include "tests/support/device_holder.h"

TEST(PortError, NamesThePortAndItsDeviceAndWhoElseHoldsIt) {
    PtyLine line;
    LinkState state;
    state.ComPath[3] = line.SlavePath();
    const std::string label = "COM3 (" + line.SlavePath() + "): ";
    DeviceHolder other(line.SlavePath());
    ASSERT_TRUE(other.Holding());
    const std::string heldBy = " (in use by another program: " + DeviceHolder::Program() + ", process " +
                               std::to_string(other.Pid()) + ")";
    struct Case {
        std::exception_ptr error;
        std::string text;
    } cases[] = {
        {std::make_exception_ptr(EAlreadyOpen(secAlreadyOpen)), label + "ie_Open - device already open" + heldBy},
        {std::make_exception_ptr(EBadId(secBadId)), label + "ie_BadId - Specified comport doesn't exist"},
        {std::make_exception_ptr(std::runtime_error("Fatal time out")), label + "Fatal time out"},
    };
    // Each error is rethrown and caught as std::exception, so the text is built from the base type
    // alone. EBadId gets no holder suffix even though the device is held.
    for (const Case& c : cases) {
        try {
            std::rethrow_exception(c.error);
        } catch (const std::exception& e) {
            EXPECT_EQ(PortErrorText(state, 3, e), c.text);
        }
    }
    // A port that nobody else holds is only said to be open.
    EXPECT_EQ(PortErrorText(state, 4, EAlreadyOpen(secAlreadyOpen)), "COM4: ie_Open - device already open");
    EXPECT_EQ(PortGoneText(state, 3), label + MsgDeviceGone);
}
