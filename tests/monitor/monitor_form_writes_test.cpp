// The monitor window's parameter writes against simulated controllers: each
// control of the write tables reaches its write, a bit panel's click, and a
// model 'C''s key changed through the password dialog.
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "monitor/write_map.h"
#include "sim/controller_models.h"
#include "sim/security_keys.h"
#include "tests/monitor/list_pick.h"
#include "tests/monitor/monitor_on_line.h"

namespace {
class MonitorWrites : public MonitorOnLine {
protected:
    // Reads the given register of station 1 directly from the simulated bus.
    uint16_t Register(uint16_t R) { return bus.Register(1, R); }
};
}  // namespace

TEST_F(MonitorWrites, EveryControlOfTheWriteTablesIsOnThePage) {
    // Each name in the write tables must exist on the page as the right kind of control; Control
    // fails the test for any that is missing.
    for (std::string_view name : WriteListNames()) Control<QComboBox>(std::string(name));
    for (std::string_view name : WriteEditNames()) Control<QLineEdit>(std::string(name));
}

TEST_F(MonitorWrites, AListsChoiceAndANumberGoToTheControllerAndComeBackOnThePage) {
    Connect(ControllerModel::B);
    auto* sv = Control<QLineEdit>("SV");
    Enter("SV", "31.5");
    // Entering 31.5 writes 315 to register 0x4701, the value in tenths.
    ASSERT_TRUE(PumpUntil([&] { return Register(0x4701) == 315; }));
    // Choosing index 0 of RunStop writes 0 to register 0x4723.
    Pick(*Control<QComboBox>("RunStop"), 0);
    ASSERT_TRUE(PumpUntil([&] { return Register(0x4723) == 0; }));
    // A letter writes nothing; the page puts the controller's value back.
    Enter("SV", "3x");
    EXPECT_TRUE(PumpUntil([&] { return sv->text() == "31.5"; }));
    // Only the valid entry wrote to 0x4701; the entry with a letter added no write.
    EXPECT_EQ(WritesOf(0x4701), 1);
    EXPECT_EQ(state.ErrorCount[0], 0u);
}

TEST_F(MonitorWrites, ABitPanelsClickTogglesItsBit) {
    Connect(ControllerModel::G);
    auto* standby = Control<QLabel>("ALMX1SbyPL");
    // Waits until the standby panel shows purple from the polled value.
    ASSERT_TRUE(PumpUntil([&] { return standby->palette().color(QPalette::Window) == QColor(0x80, 0, 0x80); }));
    QTest::mouseClick(standby, Qt::LeftButton);
    // The panel's colour changes at the click itself, before the write is answered.
    EXPECT_NE(standby->palette().color(QPalette::Window), QColor(0x80, 0, 0x80));
    ASSERT_TRUE(PumpUntil([&] { return Register(0x1108) == 0; }));
    // One click gives exactly one write, which clears register 0x1108.
    EXPECT_EQ(WritesOf(0x1108), 1);
}

TEST_F(MonitorWrites, TheDialogIsAModelessKeyEntryOverTheMonitor) {
    // The dialog is a child of the form, so it is found by name even though it has its own window.
    auto* dialog = form.findChild<QDialog*>(QStringLiteral("KRVPassword"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Password Dialog");
    EXPECT_FALSE(dialog->isModal());
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(Control<QLabel>("Label1")->text(), "Enter 4 digits of password ");
    EXPECT_EQ(Control<QLabel>("Label2")->text(), "with 0~9, A~F");
    auto* edit = Control<QLineEdit>("PassEdit1");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit->maxLength(), 4);
    auto* ok = Control<QPushButton>("PassBt");
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(Control<QPushButton>("CancelBt")->text(), "Cancel");
    // Upper case; a character that is no hex digit empties it.
    QTest::keyClicks(edit, "ab1");
    EXPECT_EQ(edit->text(), "AB1");
    // Three digits are not enough, so OK stays disabled until four digits are typed.
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClicks(edit, "g");
    EXPECT_EQ(edit->text(), "");
    QTest::keyClicks(edit, "12cd");
    // After the g empties the edit, 12cd gives four hex digits and enables OK.
    EXPECT_TRUE(ok->isEnabled());
}

TEST_F(MonitorWrites, AModelCKeyIsChangedWithItsPasswordAndTheKeyIsNotKept) {
    Connect(ControllerModel::C);
    auto* key1 = Control<QComboBox>("Pass1");
    ASSERT_FALSE(Control<QWidget>("SecurityPL")->isHidden());
    EXPECT_EQ(key1->currentText(), "Disable");
    auto* dialog = form.findChild<QDialog*>(QStringLiteral("KRVPassword"));
    // Opening the popup marks the key choice as held before anything is chosen.
    key1->showPopup();
    EXPECT_TRUE(state.KeyChoiceHeld);
    key1->setCurrentIndex(1);
    key1->hidePopup();
    // Choosing Enable and closing the popup opens the dialog for register 0x106E.
    ASSERT_TRUE(PumpUntil([&] { return dialog->isVisible(); }));
    EXPECT_EQ(state.PasswordRegister, 0x106E);
    // While the key is typed, the polls do not put the controller's state back.
    const uint32_t polled = state.ExecCount[0];
    // More than 12 further polls pass with the choice still showing Enable.
    ASSERT_TRUE(PumpUntil([&] { return state.ExecCount[0] > polled + 12; }));
    EXPECT_EQ(key1->currentText(), "Enable");
    auto* edit = Control<QLineEdit>("PassEdit1");
    // The key is typed as the hex text of the simulator's security key.
    QTest::keyClicks(edit, QString::number(SimSecurityKey, 16));
    QTest::mouseClick(Control<QPushButton>("PassBt"), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    // OK hides the dialog and empties the edit, so the typed key is not kept.
    EXPECT_EQ(edit->text(), "");
    // Waits until bit 0 of register 0x4751 is set and the security write has finished.
    ASSERT_TRUE(PumpUntil([&] { return (Register(0x4751) & 1) && !state.SecurityWrite; }));
    ASSERT_TRUE(PumpUntil([&] { return state.KeyStateShown[0] == 1 && key1->isEnabled(); }));
    EXPECT_EQ(key1->currentText(), "Enable");
    // The key reached register 0x106E exactly once.
    EXPECT_EQ(WritesOf(0x106E), 1);
    // Shown again for the next key, Enter on the empty edit sends nothing.
    auto* key2 = Control<QComboBox>("Pass2");
    key2->showPopup();
    key2->setCurrentIndex(1);
    key2->hidePopup();
    ASSERT_TRUE(PumpUntil([&] { return dialog->isVisible(); }));
    EXPECT_EQ(edit->text(), "");
    // Return on the empty edit closes the dialog, Pass2 goes back to Disable, nothing is written
    // to 0x106F, and no write is left pending.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(PumpUntil([&] { return key2->currentText() == "Disable"; }));
    EXPECT_EQ(WritesOf(0x106F), 0);
    EXPECT_FALSE(state.WritePending);
}
