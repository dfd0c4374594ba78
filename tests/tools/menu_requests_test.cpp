// What the menu editor asks of the monitor's engine, and when it may not.
#include "tools/menu/menu_requests.h"

#include <gtest/gtest.h>

namespace {
// One running, selected slot is all the requests need to find a device.
MonitorState Connected() {
    MonitorState s;
    s.SlotRunning[1] = true;
    s.RunningCount = 1;
    s.SelectedSlot = 1;
    return s;
}
}  // namespace

TEST(MenuRequests, TransfersStartWithTheirOwnCursorOneAtATime) {
    MonitorState s = Connected();
    s.WriteValue = 0x1234;
    // A load keeps its item in MenuItemNumber and leaves WriteValue alone.
    EXPECT_EQ(AskMenuLoad(s, 205).Outcome, MenuAsk::Started);
    EXPECT_TRUE(s.MenuLoadRequest);
    EXPECT_EQ(s.MenuItemNumber, 205);
    // The single write's value is not the transfer's.
    EXPECT_EQ(s.WriteValue, 0x1234);
    // While a load runs, Read All and Write All are busy and the cursor stays at 205.
    EXPECT_EQ(AskMenuReadAll(s).Outcome, MenuAsk::Busy);
    EXPECT_EQ(AskMenuWriteAll(s).Outcome, MenuAsk::Busy);
    EXPECT_EQ(s.MenuItemNumber, 205);

    s.MenuLoadRequest = false;
    s.MenuReadIndex = 40;
    // Read All restarts its index at 0 (from 40 here) and its cursor at P101.
    EXPECT_EQ(AskMenuReadAll(s).Outcome, MenuAsk::Started);
    EXPECT_EQ(s.MenuReadIndex, 0);
    EXPECT_EQ(s.MenuItemNumber, 101);
    EXPECT_EQ(AskMenuLoad(s, 301).Outcome, MenuAsk::Busy);
    EXPECT_EQ(s.MenuItemNumber, 101);
    // A single write goes beside it.
    EXPECT_EQ(AskMenuWrite(s, 0x112B, 2, 301).Outcome, MenuAsk::Started);
    EXPECT_EQ(s.WriteRegister, 0x112B);
    EXPECT_EQ(s.WriteValue, 0x2000 + 301);
    EXPECT_TRUE(s.WritePending);
    EXPECT_EQ(s.MenuItemNumber, 101);

    s.MenuReadAllRequest = false;
    // Nor beside a transfer of the buffer or of the ramp/soak programs.
    for (bool MonitorState::*other : {&MonitorState::UploadActive, &MonitorState::DownloadActive,
                                      &MonitorState::RampReadRequest, &MonitorState::RampWriteRequest}) {
        // Each of the four other transfers is set alone, and reset after its check, so each blocks
        // Write All and the load by itself.
        s.*other = true;
        EXPECT_EQ(AskMenuWriteAll(s).Outcome, MenuAsk::Busy);
        EXPECT_EQ(AskMenuLoad(s, 205).Outcome, MenuAsk::Busy);
        s.*other = false;
    }
    s.MenuWriteIndex = 7;
    // Write All restarts its index at 0 (from 7) and its cursor at P101.
    EXPECT_EQ(AskMenuWriteAll(s).Outcome, MenuAsk::Started);
    EXPECT_EQ(s.MenuWriteIndex, 0);
    EXPECT_EQ(s.MenuItemNumber, 101);
}

TEST(MenuRequests, RefusedWithoutADeviceOrWhileThePendingWriteIsTaken) {
    // A default state has no running slot, so every request is refused as NoDevice and no flag is
    // set.
    MonitorState none;
    EXPECT_EQ(AskMenuLoad(none, 101).Outcome, MenuAsk::NoDevice);
    EXPECT_EQ(AskMenuReadAll(none).Outcome, MenuAsk::NoDevice);
    EXPECT_EQ(AskMenuWriteAll(none).Outcome, MenuAsk::NoDevice);
    EXPECT_EQ(AskMenuWrite(none, 0x112A, 1, 101).Outcome, MenuAsk::NoDevice);
    EXPECT_FALSE(none.MenuLoadRequest || none.MenuReadAllRequest || none.MenuWriteAllRequest || none.WritePending);

    // While a pending write, a download or a ramp write holds the write slot, a new single write
    // waits. The earlier register and value stay as they were.
    for (bool MonitorState::*taken : {&MonitorState::WritePending, &MonitorState::DownloadActive,
                                      &MonitorState::RampWriteRequest}) {
        MonitorState s = Connected();
        s.*taken = true;
        s.WriteRegister = 0x4701;
        s.WriteValue = 300;
        EXPECT_EQ(AskMenuWrite(s, 0x112A, 0, 101).Outcome, MenuAsk::WriteWaiting);
        EXPECT_EQ(s.WriteRegister, 0x4701);
        EXPECT_EQ(s.WriteValue, 300);
    }
}

TEST(MenuRequests, WriteAllSendsNoValueTheControllerCannotTake) {
    // Level 3, level 16, hide 2 and level -1 are each refused. The result names index 70, and the
    // Write All flag stays clear.
    for (auto [level, hide] : {std::pair{3, 0}, std::pair{16, 1}, std::pair{0, 2}, std::pair{-1, 0}}) {
        MonitorState s = Connected();
        s.MenuLevelTable[70] = level;
        s.MenuHideTable[70] = hide;
        const MenuAskResult asked = AskMenuWriteAll(s);
        EXPECT_EQ(asked.Outcome, MenuAsk::OutOfRange);
        EXPECT_EQ(asked.Item, 70);
        EXPECT_FALSE(s.MenuWriteAllRequest);
    }
}
