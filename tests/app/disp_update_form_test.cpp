// The self-closing message box: its texts and how it closes, per DispMode.
#include "app/disp_update_form.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "app/message_strings.h"
#include "tests/support/event_loop.h"
#include "ui_disp_update_form.h"

using namespace std::chrono_literals;

namespace {
// Looks the close timer up by its object name, so this helper and every check built on it depend
// on the form naming its timer exactly "CloseTimer".
QTimer* CloseTimerOf(const TDISPUPDATE& Box) { return Box.findChild<QTimer*>("CloseTimer"); }
}  // namespace

// One table row per DispMode: both label texts, whether the OK button shows, and how long the box
// stays open on its own. Each row gets a fresh box that is shown and then closed.
TEST(DispUpdate, EachModeHasItsTextsButtonAndTime) {
    struct Case {
        int mode;
        const char *first, *second;
        bool button;
        int closeMs;  // 0: no timer
    } cases[] = {
        {0, MsgReadyToUpdate, MsgWaitReinitial, false, 3000},
        {251, MsgAutoSyncSuccess, MsgConnectForAutoSync, false, 3000},
        {252, MsgChangingProtocol, MsgPleaseWait, false, 500},
        {254, MsgUpdateSuccess, MsgEnjoyNewFirmware, false, 2500},
        {255, MsgUpdateSuccess, MsgRepowerToEnable, true, 0},
        {7, "PWRLB1", "PWRLB2", true, 0},  // unknown: the layout as it is
    };
    // SCOPED_TRACE adds the DispMode to any failure inside the loop, so a failing row can be
    // identified.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "DispMode " << c.mode);
        // The mode goes in through the constructor, so texts, button and timer are all settled
        // before show().
        TDISPUPDATE box(c.mode);
        box.show();
        EXPECT_EQ(box.Controls().PWRLB1->text(), QString::fromUtf8(c.first));
        EXPECT_EQ(box.Controls().PWRLB2->text(), QString::fromUtf8(c.second));
        EXPECT_EQ(box.Controls().Button1->isVisible(), c.button);
        // The button keeps the text "OK" even where it is hidden, so its text does not depend on
        // the mode.
        EXPECT_EQ(box.Controls().Button1->text(), "OK");
        QTimer* timer = CloseTimerOf(box);
        // Every mode has the timer object, even those that never start it, so ASSERT guards the
        // dereference below.
        ASSERT_NE(timer, nullptr);
        // A timer that is running is the only sign of a self-closing box: rows with closeMs 0
        // expect it stopped, so those boxes wait for their button.
        EXPECT_EQ(timer->isActive(), c.closeMs != 0);
        if (c.closeMs != 0) {
            EXPECT_EQ(timer->interval(), c.closeMs);
        }
        // laid out 475 wide, scaled by its width / 384 when shown, and wider
        // where a line needs it
        EXPECT_GE(box.width(), 588);
        // Each line must be at least as wide as its text needs and lie wholly inside the box, so
        // no text is cut at either edge.
        for (const QLabel* line : {box.Controls().PWRLB1, box.Controls().PWRLB2}) {
            EXPECT_GE(line->width(), line->sizeHint().width()) << line->text().toStdString();
            EXPECT_GE(line->x(), 0);
            EXPECT_LE(line->geometry().right(), box.width());
        }
        // Only a box with a button goes before its time, as its button does.
        QTest::keyClick(&box, Qt::Key_Escape);
        // Escape closes only the rows with a button (255 and the unknown 7); the timed boxes
        // ignore it and stay open.
        EXPECT_EQ(box.isVisible(), !c.button);
        // close() reports whether the box is hidden afterwards: true for an already closed button
        // box, false where a timed box refuses to close early.
        EXPECT_EQ(box.close(), c.button);
        EXPECT_EQ(box.isVisible(), !c.button);
        if (c.button) {
            // Even when Escape closed it, a button box ends Accepted, as if OK had been pressed.
            EXPECT_EQ(box.result(), QDialog::Accepted);
        }
    }
    // A separate box checks focus, because the boxes in the loop were already closed.
    TDISPUPDATE focused(255);
    focused.show();
    // Focus arrives through events after show(), so the test pumps the loop until OK has it rather
    // than checking at once.
    EXPECT_TRUE(PumpUntil([&] { return focused.focusWidget() == focused.Controls().Button1; }));
}

// Timed boxes and a button box are open together, so one box's timer cannot be the thing that
// closes another.
TEST(DispUpdate, TimedBoxesCloseThemselvesWhileTheButtonBoxWaits) {
    std::vector<std::unique_ptr<TDISPUPDATE>> timed;
    for (int mode : {0, 251, 252, 254}) {
        timed.push_back(std::make_unique<TDISPUPDATE>(mode));
        timed.back()->show();
    }
    TDISPUPDATE waiting(255);
    waiting.show();

    // Pumps until all four timed boxes (0, 251, 252, 254) have hidden themselves; the longest of
    // them is set to 3000 ms.
    EXPECT_TRUE(PumpUntil([&] {
        for (const auto& box : timed)
            if (box->isVisible()) return false;
        return true;
    }));
    // A box that closed on its timer counts as Accepted, the same result the OK button gives.
    for (const auto& box : timed) EXPECT_EQ(box->result(), QDialog::Accepted);
    EXPECT_TRUE(waiting.isVisible());

    // The 255 box outlasted every timer, and only the button click closes it.
    waiting.Controls().Button1->click();
    EXPECT_FALSE(waiting.isVisible());
    EXPECT_EQ(waiting.result(), QDialog::Accepted);
}

// The repeating timer stands apart from the boxes; box timers must neither stop it nor outlive
// their own box.
TEST(DispUpdate, TheBoxTimerNeitherOutlivesTheBoxNorTouchesOtherTimers) {
    // Stands for the main window's timer that repeats the tester's frame.
    QTimer repeat;
    int repeats = 0;
    QObject::connect(&repeat, &QTimer::timeout, [&] { ++repeats; });
    repeat.start(20);

    // Mode 252 has the shortest time, 500 ms, which keeps the test quick.
    auto gone = std::make_unique<TDISPUPDATE>(252);
    gone->show();
    // Destroying the box while its timer is still pending must leave nothing that fires later
    // against a deleted object.
    gone.reset();  // before its time is up
    TDISPUPDATE box(252);
    box.show();
    // A second box of the same mode still closes on its own timer after the first was destroyed.
    EXPECT_TRUE(PumpUntil([&] { return !box.isVisible(); }));
    // The unrelated repeating timer is still running after both boxes are gone.
    EXPECT_TRUE(repeat.isActive());
    const int before = repeats;
    // Checks that it still fires as well, not merely that it is flagged active.
    EXPECT_TRUE(PumpUntil([&] { return repeats > before; }));
}
