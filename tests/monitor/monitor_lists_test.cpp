// The parameter page's lists against a simulated controller, driven as a
// user drives them: a wheel notch or a key on the closed list, keys and the
// wheel in the open list, Escape, and an item picked with Enter or a click.
// Only an item picked from the open list is written.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/app/modal_watch.h"
#include "tests/monitor/list_pick.h"
#include "tests/monitor/monitor_on_line.h"
#include "tests/support/event_loop.h"

namespace {
constexpr uint16_t RunStopRegister = 0x4723, UnitRegister = 0x4724;

class MonitorLists : public MonitorOnLine {
protected:
    QComboBox& List(const char* Name) { return *Control<QComboBox>(Name); }
};
}  // namespace

TEST_F(MonitorLists, OnlyAnItemPickedFromTheOpenListIsWritten) {
    ModalWatch watch;
    Connect(ControllerModel::B);
    ASSERT_TRUE(List("RunStop").isVisible());
    ASSERT_EQ(List("RunStop").currentText(), "Run");
    ASSERT_EQ(List("Unit").currentText(), "C");

    const struct {
        const char* act;
        const char* list;
        std::function<void(QComboBox&)> Do;
    } unchosen[] = {
        {"a wheel notch on the closed list", "RunStop", [](QComboBox& L) { Wheel(L, -1); }},
        {"a wheel notch up on the closed list", "RunStop", [](QComboBox& L) { Wheel(L, 1); }},
        {"Down, Up, PageDown, End and Home on the closed list", "RunStop",
         [](QComboBox& L) {
             for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home})
                 QTest::keyClick(&L, key);
         }},
        {"a letter on the closed list", "RunStop", [](QComboBox& L) { QTest::keyClicks(&L, "S"); }},
        {"a letter from an input method on the closed list", "RunStop",
         [](QComboBox& L) {
             QInputMethodEvent letter;
             letter.setCommitString(QStringLiteral("S"));
             QApplication::sendEvent(&L, &letter);
         }},
        // However Qt comes to report an item of the closed list as activated.
        {"an item reported activated on the closed list", "RunStop", [](QComboBox& L) { emit L.activated(0); }},
        {"Escape out of the open list, then Down", "Unit",
         [](QComboBox& L) {
             L.showPopup();
             QTest::keyClick(L.view(), Qt::Key_Down);
             QTest::keyClick(L.view(), Qt::Key_Escape);
             QTest::keyClick(&L, Qt::Key_Down);
         }},
        {"the wheel in the open list, then Escape", "Unit",
         [](QComboBox& L) {
             QTest::keyClick(&L, Qt::Key_F4);
             Wheel(*L.view()->viewport(), -1);
             QTest::keyClick(L.view(), Qt::Key_Escape);
         }},
    };
    for (const auto& k : unchosen) {
        QComboBox& list = List(k.list);
        const QString before = list.currentText();
        const int writes = WritesOf();
        k.Do(list);
        EXPECT_EQ(list.currentText(), before) << k.act;
        EXPECT_FALSE(state.WritePending) << k.act;
        LetPollingGoOn();
        EXPECT_EQ(WritesOf(), writes) << k.act;
        EXPECT_FALSE(list.view()->isVisible()) << k.act;
    }
    EXPECT_EQ(bus.Register(1, RunStopRegister), 1);
    EXPECT_EQ(bus.Register(1, UnitRegister), 1);

    // Opened with Alt+Down, Up to "Stop" and Enter: the choice is written.
    QComboBox& runStop = List("RunStop");
    QTest::keyClick(&runStop, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(runStop.view()->isVisible());
    QTest::keyClick(runStop.view(), Qt::Key_Up);
    QTest::keyClick(runStop.view(), Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([&] { return bus.Register(1, RunStopRegister) == 0; }));
    // Picked with a click: the list takes a click once it has been seen open.
    runStop.showPopup();
    const QRect run = runStop.view()->visualRect(runStop.view()->model()->index(1, 0));
    ASSERT_TRUE(PumpUntil([&] {
        if (runStop.view()->isVisible()) QTest::mouseClick(runStop.view()->viewport(), Qt::LeftButton, {}, run.center());
        return bus.Register(1, RunStopRegister) == 1;
    }));
    ASSERT_TRUE(PumpUntil([&] { return runStop.currentText() == "Run"; }));
    // A list opened and its item highlighted, then Enter.
    Pick(List("Unit"), 2);
    ASSERT_TRUE(PumpUntil([&] { return bus.Register(1, UnitRegister) == 2; }));
    EXPECT_TRUE(watch.Windows.empty());
}
