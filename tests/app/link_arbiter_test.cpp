/*
 * Tests LinkArbiter, which lets one owner at a time hold the serial line. The fixture maps COM1 to
 * a pseudo-terminal and COM2 to a path that does not exist, through the TCCOMM_PORTS variable. It
 * gives the tester and monitor ports the number 1, so both contend for the same line. The tests
 * check three things: a failed open leaves the line free, the holder shuts out other owners, and
 * both CloseFor and Release hand the line back.
 */
#include "app/link_arbiter.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "serial/com_port.h"
#include "serial/exceptions.h"
#include "sim/pty_line.h"

namespace {
class Arbiter : public testing::Test {
protected:
    void SetUp() override {
        // The mapping must be in place before any port opens, and the last argument overwrites any
        // value left over. TearDown removes it so later tests do not see this line.
        setenv("TCCOMM_PORTS", ("1=" + line.SlavePath() + ",2=/dev/tccomm-missing").c_str(), 1);
        tester.SetComNumber(1);
        monitor.SetComNumber(1);
    }
    void TearDown() override { unsetenv("TCCOMM_PORTS"); }

    PtyLine line;
    LinkArbiter arbiter;
    TComPort tester, monitor;
};
}  // namespace

TEST_F(Arbiter, GrantsTheLineOnlyOnceTheOpenSucceeds) {
    tester.SetComNumber(2);
    // COM2's path does not exist, so the open throws EBadId and OpenFor passes the exception on.
    EXPECT_THROW(arbiter.OpenFor(OwnerTester, tester), EBadId);
    EXPECT_EQ(arbiter.PortOwner(), OwnerFree);  // a failed open leaves the line free

    tester.SetComNumber(1);
    EXPECT_TRUE(arbiter.OpenFor(OwnerTester, tester));
    EXPECT_EQ(arbiter.PortOwner(), OwnerTester);
    EXPECT_TRUE(arbiter.Admits(OwnerTester));
    EXPECT_FALSE(arbiter.Admits(OwnerMonitor));
    // A second owner is refused, and its port is not opened behind the holder's back.
    EXPECT_FALSE(arbiter.OpenFor(OwnerMonitor, monitor));
    EXPECT_FALSE(monitor.Open());
}

TEST_F(Arbiter, EveryClosePathGivesTheLineBack) {
    ASSERT_TRUE(arbiter.OpenFor(OwnerTester, tester));
    arbiter.CloseFor(OwnerMonitor, monitor);  // not the holder: nothing changes
    EXPECT_EQ(arbiter.PortOwner(), OwnerTester);
    arbiter.CloseFor(OwnerTester, tester);
    EXPECT_EQ(arbiter.PortOwner(), OwnerFree);
    EXPECT_FALSE(tester.Open());

    ASSERT_TRUE(arbiter.OpenFor(OwnerMonitor, monitor));
    arbiter.Release(OwnerMonitor);
    EXPECT_TRUE(arbiter.Free());
}
