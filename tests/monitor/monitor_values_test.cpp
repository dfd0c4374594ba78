// The monitor window against simulated controllers: a value reaches the
// controller as the user typed it or not at all, what is shown after a
// write is what the controller holds, and nothing is written that the user
// did not choose.
#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "monitor/monitor_constants.h"
#include "sim/security_keys.h"
#include "tests/app/modal_watch.h"
#include "tests/monitor/list_pick.h"
#include "tests/monitor/monitor_on_line.h"

namespace {
constexpr uint16_t SecurityWord = 0x4751, SetValueRegister = 0x4701, Output1Register = 0x4702;
constexpr uint16_t ControlMethodRegister = 0x4719, UnitRegister = 0x4724, PointRegister = 0x4725;
constexpr uint16_t Manual = 2, UnitEu = 2;

// A model 'C''s security word: its state and all three keys.
constexpr uint16_t Security(uint16_t State) { return static_cast<uint16_t>(State << 3 | 7); }

class MonitorValues : public MonitorOnLine {
protected:
    QRadioButton& LevelItem(int Level) { return *Control<QRadioButton>("SLevelItem" + std::to_string(Level)); }
    bool LevelShown(int Level) { return LevelItem(Level).isChecked(); }
    // A level picked with a click on its button's circle.
    void PickLevel(int Level) {
        QRadioButton& item = LevelItem(Level);
        QTest::mouseClick(&item, Qt::LeftButton, {}, QPoint(item.height() / 2, item.height() / 2));
    }
    QDialog& PasswordDialog() { return *Control<QDialog>("KRVPassword"); }
};
}  // namespace

TEST_F(MonitorValues, ASecurityLevelChangedAtTheControllerIsShownAndOnlyAPickedOneIsAsked) {
    ModalWatch watch;
    Serve({ControllerModel::C}, [](uint8_t, Station& s) { s.Registers().Set(SecurityWord, Security(1)); });
    ConnectSlot(0, 1);
    ASSERT_TRUE(PumpUntil([&] { return PageShown() && LevelShown(3); }));
    // Unlock All, "Read All, SV,AT" and "PV,SV" set at the controller.
    for (int level : {0, 1, 2}) {
        SCOPED_TRACE(level);
        const uint16_t word = Security(static_cast<uint16_t>(8 >> level));
        bus.Edit(1, [&](Station& s) { s.Registers().Set(SecurityWord, word); });
        ASSERT_TRUE(PumpUntil([&] { return LevelShown(level); }));
        LetPollingGoOn();
        EXPECT_TRUE(LevelShown(level));
        EXPECT_EQ(bus.Register(1, SecurityWord), word);
        EXPECT_FALSE(PasswordDialog().isVisible());
    }
    EXPECT_EQ(WritesOf(), 0);

    // "All Lock" picked by the user goes to the controller.
    PickLevel(3);
    ASSERT_TRUE(PumpUntil([&] { return bus.Register(1, SecurityWord) == Security(1); }));
    ASSERT_TRUE(PumpUntil([&] { return LevelShown(3) && !state.SecurityWrite; }));
    EXPECT_EQ(WritesOf(0x106B), 1);
    // "Unlock All" picked asks for its key, which goes to its register.
    PickLevel(0);
    ASSERT_TRUE(PumpUntil([&] { return PasswordDialog().isVisible(); }));
    QTest::keyClicks(Control<QLineEdit>("PassEdit1"), QString::number(SimSecurityKey, 16));
    QTest::mouseClick(Control<QPushButton>("PassBt"), Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return bus.Register(1, SecurityWord) == Security(8) && LevelShown(0); }));
    EXPECT_EQ(WritesOf(0x106B), 2);
    EXPECT_EQ(WritesOf(), 2);
    EXPECT_TRUE(watch.Windows.empty());
}

TEST_F(MonitorValues, AValueBeyondItsRegisterIsRefusedWithItsRange) {
    ModalWatch watch;
    // A model 'G' in "EU" with two decimals.
    Serve({ControllerModel::G}, [](uint8_t, Station& s) {
        s.Registers().Set(UnitRegister, UnitEu);
        s.Registers().Set(PointRegister, 2);
    });
    ConnectSlot(0, 1);
    ASSERT_TRUE(PumpUntil([&] { return PageShown(); }));
    ASSERT_EQ(Control<QLineEdit>("SV")->text().toStdString(), "3.00");
    const struct {
        const char* edit;
        const char* typed;
        const char* range;
    } cases[] = {
        {"SV", "400", "-327.68 to 327.67"},           {"RangeHi", "-400", "-327.68 to 327.67"},
        {"Ti", "40000", "-32768 to 32767"},           {"Coeff", "400", "-327.68 to 327.67"},
        {"PVGainX", "40", "-32.768 to 32.767"},       {"Pb", "3276.8", "-3276.8 to 3276.7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        auto* edit = Control<QLineEdit>(c.edit);
        ASSERT_TRUE(edit->isVisible() && edit->isEnabled());
        const std::string shown = edit->text().toStdString();
        const size_t told = watch.Windows.size();
        Enter(c.edit, c.typed);
        ASSERT_TRUE(PumpUntil([&] { return watch.Windows.size() == told + 1; }));
        EXPECT_EQ(watch.Windows.back().Text.toStdString(),
                  std::string("The value must be from ") + c.range + ": it was not taken.");
        EXPECT_EQ(edit->text().toStdString(), shown);
    }
    LetPollingGoOn();
    EXPECT_EQ(WritesOf(), 0);
    EXPECT_EQ(bus.Register(1, SetValueRegister), 300);
}

TEST_F(MonitorValues, AModelCKeepsTheDecimalPointChosenForItWhenSelectedAgain) {
    Serve({ControllerModel::C, ControllerModel::A});
    ConnectSlot(0, 1);
    ConnectSlot(1, 2);
    ASSERT_TRUE(PumpUntil([&] { return PageShown(); }));
    ASSERT_EQ(Control<QLineEdit>("SV")->text().toStdString(), "30.0");
    Pick(*Control<QComboBox>("Pointer"), 2);
    ASSERT_TRUE(PumpUntil([&] { return Control<QLineEdit>("SV")->text() == "3.00"; }));
    Select(1);
    Select(0);
    LetPollingGoOn();
    EXPECT_EQ(Control<QLineEdit>("SV")->text().toStdString(), "3.00");
    EXPECT_EQ(Control<QLabel>("SVDisp")->text().toStdString(), "3.00");
    EXPECT_EQ(Control<QLineEdit>("PV0")->text().toStdString(), "2.53");
    EXPECT_EQ(Control<QComboBox>("Pointer")->currentText().toStdString(), "2");
    // What is typed is read in the decimals shown.
    Enter("SV", "3.50");
    ASSERT_TRUE(PumpUntil([&] { return bus.Register(1, SetValueRegister) == 350; }));
    EXPECT_EQ(WritesOf(), 1);
}

TEST_F(MonitorValues, AManualOutputWrittenIsShownAsTheControllerHoldsIt) {
    // A model 'B' and a model 'C', both in manual.
    Serve({ControllerModel::B, ControllerModel::C},
          [](uint8_t, Station& s) { s.Registers().Set(ControlMethodRegister, Manual); });
    ConnectSlot(0, 1);
    ConnectSlot(1, 2);
    for (int slot : {0, 1}) {
        const auto station = static_cast<uint8_t>(slot + 1);
        SCOPED_TRACE(slot);
        if (state.SelectedSlot != slot) Select(slot);
        ASSERT_TRUE(PumpUntil([&] { return PageShown() && Control<QLineEdit>("OUTQ1")->text() == "45.0"; }));
        for (const auto& [typed, level] : {std::pair{"30.0", 300}, std::pair{"12.5", 125}}) {
            // Entered once the round has polled the output levels, so that
            // the page is read again before they are polled again: while the
            // stage after them is on the line.
            bool after = false;
            ASSERT_TRUE(PumpUntil([&] {
                const RequestRecord last = bus.Log().Records().back();
                after = after || (last.Station == station && last.Function == 0x03 && last.Address == 0x4723);
                return after;
            }));
            Enter("OUTQ1", typed);
            ASSERT_TRUE(PumpUntil([&] { return bus.Register(station, Output1Register) == level; }));
            // The page read after the write, and its answer taken.
            size_t written = 0;
            const auto log = bus.Log().Records();
            for (size_t i = 0; i < log.size(); ++i)
                if (log[i].Function == 0x06 && log[i].Address == Output1Register) written = i;
            ASSERT_TRUE(PumpUntil([&] {
                const auto now = bus.Log().Records();
                for (size_t i = written + 1; i + 1 < now.size(); ++i)
                    if (now[i].Station == station && now[i].Address == SetValueRegister && now[i].Count == 7)
                        return true;
                return false;
            }));
            EXPECT_EQ(Control<QLineEdit>("OUTQ1")->text().toStdString(), typed);
        }
    }
}

TEST_F(MonitorValues, ALockedModelCsSetValueAndListsSayWhyNothingIsWritten) {
    ModalWatch watch;
    // One locked to "PV,SV" from the start; one unlocked, whose page is read,
    // then locked at the controller.
    Serve({ControllerModel::C, ControllerModel::C}, [](uint8_t Address, Station& s) {
        s.Registers().Set(SecurityWord, Security(Address == 1 ? 2 : 8));
    });
    ConnectSlot(0, 1);
    ConnectSlot(1, 2);
    ASSERT_TRUE(PumpUntil([&] { return PageShown(); }));
    const auto refused = [&](const char* how) {
        SCOPED_TRACE(how);
        auto* sv = Control<QLineEdit>("SV");
        ASSERT_TRUE(PumpUntil([&] { return sv->isEnabled() && LevelShown(2); }));
        const std::string shown = sv->text().toStdString();
        const size_t told = watch.Windows.size();
        Enter("SV", "40.0");
        Pick(*Control<QComboBox>("RunStop"), 0);
        ASSERT_TRUE(PumpUntil([&] { return watch.Windows.size() == told + 2; }));
        for (size_t i = told; i < watch.Windows.size(); ++i)
            EXPECT_EQ(watch.Windows[i].Text.toStdString(), MsgComWriteOff);
        EXPECT_EQ(sv->text().toStdString(), shown);
    };
    refused("locked from the start");
    Select(1);
    bus.Edit(2, [](Station& s) { s.Registers().Set(SecurityWord, Security(2)); });
    refused("read unlocked, then locked at the controller");
    LetPollingGoOn(1);
    EXPECT_EQ(WritesOf(), 0);
    EXPECT_EQ(bus.Register(2, SetValueRegister), 300);
}
