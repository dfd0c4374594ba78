// The monitor window with several controllers on one line, as a technician
// moves between them: a list opened or a value typed for one controller
// never goes to another, an address box moves its slot only when the user
// works in it, and a slot's row shows only its own controller's panel.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "monitor/monitor_constants.h"
#include "tests/app/modal_watch.h"
#include "tests/monitor/list_pick.h"
#include "tests/monitor/monitor_on_line.h"
#include "tests/support/activate.h"

using namespace std::chrono_literals;

namespace {
constexpr uint16_t SetValueRegister = 0x4701, RunStopRegister = 0x4723;

class MonitorTargets : public MonitorOnLine {
protected:
    // The writes of Register that reached the station.
    int WritesTo(uint8_t Station, uint16_t Register) const {
        int n = 0;
        for (const RequestRecord& r : bus.Log().Records())
            n += r.Station == Station && r.Function == 0x06 && r.Address == Register;
        return n;
    }
    // The address typed into the slot's box, as the user does once in it.
    void TypeAddress(int Slot, int Station) {
        auto* box = Control<QSpinBox>("ComAddr" + std::to_string(Slot));
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::number(Station));
        ASSERT_EQ(box->value(), Station);
    }
};
}  // namespace

TEST_F(MonitorTargets, AListOrAValueLeftForAControllerThatIsDroppedGoesNowhere) {
    ModalWatch watch;
    // Controllers G, C, B, C; DEVICE 2 (the C) and DEVICE 3 (the B) connected.
    Serve({ControllerModel::G, ControllerModel::C, ControllerModel::B, ControllerModel::C});
    ConnectSlot(1, 2);
    ConnectSlot(2, 3);
    ASSERT_EQ(state.SelectedSlot, 1);
    ASSERT_TRUE(PumpUntil([&] { return PageShown(); }));
    // A set value typed but not entered, and the Run/Stop list opened at
    // "Stop", for the C.
    QTest::keyClicks(Control<QLineEdit>("SV"), "4");
    QComboBox& runStop = *Control<QComboBox>("RunStop");
    runStop.showPopup();
    runStop.view()->setCurrentIndex(runStop.view()->model()->index(0, runStop.modelColumn()));
    ASSERT_TRUE(runStop.view()->isVisible());

    // The C stops answering: it is dropped, and the B selected and read.
    bus.Edit(2, [](Station& s) { s.Faults().Silent = true; });
    ASSERT_TRUE(PumpUntil([&] { return !state.SlotRunning[1] && state.SelectedSlot == 2 && PageShown(); }, 30s));
    // The list went with the C's page; Enter where it was picks nothing.
    EXPECT_FALSE(runStop.view()->isVisible());
    QTest::keyClick(runStop.view(), Qt::Key_Return);
    // The value typed for the C is not the B's.
    auto* sv = Control<QLineEdit>("SV");
    QTest::keyClick(sv, Qt::Key_Return);
    EXPECT_FALSE(state.WritePending);
    LetPollingGoOn(2);
    EXPECT_EQ(WritesOf(), 0);
    EXPECT_EQ(bus.Register(3, RunStopRegister), 1);
    ASSERT_TRUE(PumpUntil([&] { return watch.Saw(MsgTypedForOtherDevice); }));
    EXPECT_EQ(sv->text().toStdString(), "30.0");

    // Typed and entered on the B's own page, the value goes to the B.
    Enter("SV", "31.5");
    ASSERT_TRUE(PumpUntil([&] { return bus.Register(3, SetValueRegister) == 315; }));
    Pick(runStop, 0);
    ASSERT_TRUE(PumpUntil([&] { return bus.Register(3, RunStopRegister) == 0; }));
    EXPECT_EQ(WritesTo(3, SetValueRegister) + WritesTo(3, RunStopRegister), WritesOf());
}

TEST_F(MonitorTargets, ASelectionMovedUnderAnOpenListClosesIt) {
    ModalWatch watch;
    Serve({ControllerModel::B, ControllerModel::G});
    ConnectSlot(0, 1);
    ConnectSlot(1, 2);
    ASSERT_TRUE(PumpUntil([&] { return PageShown(); }));
    QComboBox& unit = *Control<QComboBox>("Unit");
    unit.showPopup();
    unit.view()->setCurrentIndex(unit.view()->model()->index(2, unit.modelColumn()));
    // The other controller selected: the list closes, and Enter where it
    // was, once the other page is read, picks nothing.
    QTest::mouseClick(Control<QLabel>("Adr1Lb"), Qt::LeftButton);
    EXPECT_FALSE(unit.view()->isVisible());
    ASSERT_TRUE(PumpUntil([&] { return PageShown(); }));
    QTest::keyClick(unit.view(), Qt::Key_Return);
    LetPollingGoOn(1);
    EXPECT_EQ(WritesOf(), 0);
    EXPECT_TRUE(watch.Windows.empty());
}

TEST_F(MonitorTargets, AWheelNotchOverAnAddressBoxMovesTheSlotOnlyOnceTheUserIsInTheBox) {
    ModalWatch watch;
    Serve({ControllerModel::B, ControllerModel::B});
    ConnectSlot(0, 1);
    ASSERT_TRUE(PumpUntil([&] { return PageShown(); }));
    auto* box = Control<QSpinBox>("ComAddr0");
    // Passing over it with the wheel, no click.
    Wheel(*box, 1);
    Wheel(*box, 1);
    EXPECT_EQ(box->value(), 1);
    EXPECT_EQ(state.SlotAddress[0], 1);
    Enter("SV", "31.5");
    ASSERT_TRUE(PumpUntil([&] { return bus.Register(1, SetValueRegister) == 315; }));
    LetPollingGoOn();
    for (const RequestRecord& r : bus.Log().Records()) EXPECT_EQ(r.Station, 1);
    EXPECT_EQ(bus.Register(2, SetValueRegister), 300);

    // Clicked into, the box takes the wheel.
    ASSERT_TRUE(Activate(form));
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(box->hasFocus());
    Wheel(*box, 1);
    EXPECT_EQ(box->value(), 2);
    EXPECT_EQ(state.SlotAddress[0], 2);
    EXPECT_TRUE(watch.Windows.empty());
}

TEST_F(MonitorTargets, ARowShowsOnlyItsOwnControllersStatusPanel) {
    // The B on slot 0, selected; the G on slot 1, whose page shows its panel;
    // an A at station 3.
    Serve({ControllerModel::B, ControllerModel::G, ControllerModel::A});
    ConnectSlot(0, 1);
    ConnectSlot(1, 2);
    auto* panel = Control<QWidget>("StatusPl1");
    const auto gShown = [&] {
        TypeAddress(1, 2);
        if (!state.SlotRunning[1]) ConnectSlot(1, 2);
        Select(1);
        ASSERT_TRUE(PumpUntil([&] { return !panel->isHidden(); }));
        EXPECT_EQ(Control<QLabel>("CT1Dev1")->text().toStdString(), "CT1= 5.2 A");
        Select(0);
    };
    const struct {
        const char* act;
        std::function<void()> Do;
    } acts[] = {
        {"the row's address changed to the A's", [&] { TypeAddress(1, 3); }},
        {"Cancel, the A's address, Connect",
         [&] {
             Control<QPushButton>("RunBt1")->click();
             EXPECT_TRUE(panel->isHidden());
             TypeAddress(1, 3);
             ConnectSlot(1, 3);
         }},
        {"every slot stopped, the monitor closed and opened again",
         [&] {
             Control<QPushButton>("RunBt1")->click();
             Control<QPushButton>("RunBt0")->click();
             form.close();
             ASSERT_TRUE(PumpUntil([&] { return form.ComPort1.PortState() == psClosed; }));
             form.show();
             ConnectSlot(0, 1);
         }},
    };
    for (const auto& a : acts) {
        SCOPED_TRACE(a.act);
        gShown();
        a.Do();
        // A round of the row's live values: whatever is in the slot now has
        // been polled.
        LetPollingGoOn(state.SlotRunning[1] ? 1 : 0);
        EXPECT_TRUE(panel->isHidden());
    }
}
