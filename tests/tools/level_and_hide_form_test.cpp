// The menu level/hide window: its controls, what its handlers ask of the
// engine, what the engine's calls show, the edit box and the menu files.
#include "tools/menu/level_and_hide_form.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <iterator>
#include <vector>

#include "app/app_context.h"
#include "app/message_strings.h"
#include "monitor/monitor_form.h"
#include "platform/port_catalog.h"
#include "tests/support/event_loop.h"
#include "tests/app/modal_watch.h"
#include "tests/monitor/list_pick.h"
#include "tests/tools/editor_fixture.h"
#include "tools/menu/menu_file.h"
#include "tools/menu/menu_items.h"
#include "ui_level_and_hide_form.h"

namespace {
class MenuEditor : public testing::Test, protected EditorParts {
protected:
    // The hooks are installed at once, so each check can play the engine by calling them directly.
    MenuEditor() : form(state, Dialogs()) { form.InstallHooks(hooks); }

    Ui::LevelAndHideForm& ui() { return form.Controls(); }
    // Gives the tables known values: level cycles 0, 1, 2 and hide flips every three items. With
    // Seed 1, item 0 gets level 1, shown as "Regulation", and hide 1, shown as "Show"; with Seed 0
    // both are 0.
    void Fill(int Seed) {
        for (int i = 0; i < MenuItemCount; ++i) {
            state.MenuLevelTable[i] = (i + Seed) % 3;
            state.MenuHideTable[i] = (i / 3 + Seed) % 2;
        }
    }

    TLevelAndHide form;
};

QColor Background(const QWidget& W) { return W.palette().color(QPalette::Window); }
}  // namespace

TEST_F(MenuEditor, ShowsItsControlsAndTheTableCaptions) {
    form.show();
    EXPECT_EQ(form.windowTitle(), "MENU PROPERTY SETTING");
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form.isModal());
    EXPECT_EQ(ui().SingleMenuBox->title(), "Single Menu Setting");
    EXPECT_EQ(ui().MenuSettingsBox->title(), "Menu Settings");
    EXPECT_FALSE(ui().LoadMenuInfoBtn->isEnabled());
    EXPECT_EQ(ui().LoadMenuInfoBtn->toolTip(), "Enter menu number first");
    EXPECT_EQ(ui().LoadAllMenuInfoBtn->toolTip(), "Load from ZE8");
    EXPECT_EQ(ui().UploadAllMenuBtn->toolTip(), "Write to ZE8");
    // Nothing can be chosen, saved or written before anything is loaded.
    for (QWidget* w : std::initializer_list<QWidget*>{ui().MenuLevelBox, ui().MenuHideBox, ui().MSaveFBtn,
                                                      ui().UploadAllMenuBtn})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (QWidget* w : std::initializer_list<QWidget*>{ui().MenuEditBox, ui().MenuBar, ui().MenuBarLabel})
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    // No level is selected until one is loaded.
    EXPECT_EQ(ui().MenuLevelBox->currentIndex(), -1);
    EXPECT_EQ(ui().MenuLevelBox->itemText(2), "Initial setting");
    EXPECT_EQ(ui().MenuHideBox->itemText(1), "Show");

    // Entries are column, row. Row 0 holds captions, column 0 holds row numbers, and P1's names
    // end at row 26, so row 27 is blank.
    const struct {
        int column, row;
        const char* text;
    } cells[] = {{0, 1, "01"},   {0, 35, "35"},  {1, 0, "P1"},   {2, 0, "Level"}, {3, 0, "Hide/Show"},
                 {7, 0, "P3"},   {1, 1, "PVSV"}, {1, 26, "CT2"}, {1, 27, ""},     {4, 1, "AT"},
                 {4, 35, "EVT3"}, {7, 32, "PRTY"}, {7, 33, ""},   {2, 1, ""}};
    for (const auto& c : cells) EXPECT_EQ(form.CellText(c.column, c.row), c.text) << c.column << "," << c.row;
    // Every column shows whole; the rows scroll.
    EXPECT_EQ(ui().MenuTable->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(ui().MenuTable->verticalScrollBar()->maximum(), 0);
}

TEST_F(MenuEditor, AMenuNumberTypedEnablesLoadAndClearsTheCombos) {
    // keyClicks appends, so the text becomes "10", then "101", then "1010". Only the three-digit
    // "101" enables Load.
    QTest::keyClicks(ui().MenuNumber, "10");
    EXPECT_FALSE(ui().LoadMenuInfoBtn->isEnabled());
    QTest::keyClicks(ui().MenuNumber, "1");
    EXPECT_TRUE(ui().LoadMenuInfoBtn->isEnabled());
    QTest::keyClicks(ui().MenuNumber, "0");
    EXPECT_FALSE(ui().LoadMenuInfoBtn->isEnabled());

    Connect();
    // Changing the number disables the combos and clears their choice, so a value shown for one
    // item never stays under another.
    ui().MenuNumber->setText("332");
    ui().MenuLevelBox->setEnabled(true);
    ui().MenuLevelBox->setCurrentIndex(1);
    ui().MenuNumber->setText("33");
    EXPECT_FALSE(ui().MenuLevelBox->isEnabled());
    EXPECT_EQ(ui().MenuLevelBox->currentIndex(), -1);
}

TEST_F(MenuEditor, LoadReadsOneItemAndAComboChangeWritesIt) {
    ui().MenuNumber->setText("205");
    {
        ModalWatch watch;
        QTest::mouseClick(ui().LoadMenuInfoBtn, Qt::LeftButton);
        ASSERT_EQ(watch.Windows.size(), 1u);
        // With no device connected Load is refused with a message and asks the engine for nothing.
        EXPECT_EQ(watch.Windows[0].Text, MsgNoDevice);
        EXPECT_FALSE(state.MenuLoadRequest);
    }
    Connect();
    // Preset so the check below proves that loading leaves the write value alone.
    state.WriteValue = 0x4242;
    QTest::mouseClick(ui().LoadMenuInfoBtn, Qt::LeftButton);
    EXPECT_TRUE(state.MenuLoadRequest);
    EXPECT_EQ(state.MenuItemNumber, 205);
    EXPECT_EQ(state.WriteValue, 0x4242);
    EXPECT_TRUE(ui().MenuLevelBox->isEnabled());
    EXPECT_TRUE(ui().MenuHideBox->isEnabled());
    // The engine's answers set the combos and write nothing.
    hooks.MenuLevelLoaded(2);
    hooks.MenuHideLoaded(1);
    EXPECT_EQ(ui().MenuLevelBox->currentIndex(), 2);
    EXPECT_EQ(ui().MenuHideBox->currentIndex(), 1);
    EXPECT_FALSE(state.WritePending);
    // Clearing the flag plays the engine finishing the load.
    state.MenuLoadRequest = false;

    // A wheel notch or a key on the closed list is no choice: nothing changes.
    Wheel(*ui().MenuLevelBox, 1);
    QTest::keyClick(ui().MenuLevelBox, Qt::Key_Up);
    EXPECT_EQ(ui().MenuLevelBox->currentIndex(), 2);
    EXPECT_FALSE(state.WritePending);
    // An item picked from the open list is written at once.
    Pick(*ui().MenuLevelBox, 1);
    EXPECT_EQ(ui().MenuLevelBox->currentIndex(), 1);
    EXPECT_TRUE(state.WritePending);
    // For level index 1 on item 205 the value is (1 << 12) + 205 = 4301.
    EXPECT_EQ(state.WriteRegister, 0x112B);
    EXPECT_EQ(state.WriteValue, (1 << 12) + 205);
    // The one pending write has not gone: the next choice waits.
    {
        ModalWatch watch;
        Pick(*ui().MenuHideBox, 0);
        ASSERT_EQ(watch.Windows.size(), 1u);
        EXPECT_EQ(watch.Windows[0].Text, MsgMenuWriteWaiting);
    }
    // The refused choice is undone: the combo returns to 1 and the register still holds the level
    // write.
    EXPECT_EQ(ui().MenuHideBox->currentIndex(), 1);
    EXPECT_EQ(state.WriteRegister, 0x112B);
    // Plays the engine having sent the pending write.
    state.WritePending = false;
    Pick(*ui().MenuHideBox, 0);
    // With index 0 nothing is added above the item number, so the value is just 205.
    EXPECT_EQ(state.WriteRegister, 0x112A);
    EXPECT_EQ(state.WriteValue, 205);

    // A level the controller reports outside the list shows none.
    hooks.MenuLevelLoaded(5);
    EXPECT_EQ(ui().MenuLevelBox->currentIndex(), -1);
    // Another number typed meanwhile: the answers are not its.
    ui().MenuNumber->setText("206");
    hooks.MenuHideLoaded(0);
    EXPECT_EQ(ui().MenuHideBox->currentIndex(), -1);
}

TEST_F(MenuEditor, ReadAllAndWriteAllShowTheirProgress) {
    Connect();
    form.show();
    QTest::mouseClick(ui().LoadAllMenuInfoBtn, Qt::LeftButton);
    EXPECT_TRUE(state.MenuReadAllRequest);
    // Read All starts at item 101.
    EXPECT_EQ(state.MenuItemNumber, 101);
    EXPECT_TRUE(ui().MenuBar->isVisible());
    EXPECT_EQ(ui().MenuBarLabel->text(), "Loading");
    EXPECT_EQ(Background(*ui().MenuBarLabel), QColor(0, 255, 0));
    EXPECT_EQ(ui().MenuBarLabel->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_TRUE(ui().MenuBarLabel->font().bold());
    // A second Read All, or a file, while it runs is refused, and the user
    // told why.
    state.MenuReadIndex = 9;
    {
        ModalWatch watch;
        QTest::mouseClick(ui().LoadAllMenuInfoBtn, Qt::LeftButton);
        QTest::mouseClick(ui().MReadFBtn, Qt::LeftButton);
        ASSERT_EQ(watch.Windows.size(), 2u);
        for (const auto& told : watch.Windows) EXPECT_EQ(told.Text.toStdString(), MsgTransferRunning);
    }
    EXPECT_EQ(state.MenuReadIndex, 9);
    EXPECT_TRUE(state.MenuReadAllRequest);
    hooks.MenuProgress(50);
    EXPECT_EQ(ui().MenuBar->value(), 50);
    // 93 items make 103 %.
    hooks.MenuProgress(103);
    EXPECT_EQ(ui().MenuBar->value(), 100);
    state.MenuReadAllRequest = false;
    // A finished read-all turns on Write All and Save and shows the edit box.
    hooks.MenuTransferEnded(true);
    EXPECT_FALSE(ui().MenuBar->isVisible());
    EXPECT_FALSE(ui().MenuBarLabel->isVisible());
    EXPECT_TRUE(ui().UploadAllMenuBtn->isEnabled());
    EXPECT_TRUE(ui().MSaveFBtn->isEnabled());
    EXPECT_TRUE(ui().MenuEditBox->isVisible());

    QTest::mouseClick(ui().UploadAllMenuBtn, Qt::LeftButton);
    EXPECT_TRUE(state.MenuWriteAllRequest);
    EXPECT_EQ(ui().MenuBarLabel->text(), "Writing");
    EXPECT_EQ(Background(*ui().MenuBarLabel), QColor(255, 0, 0));
    state.MenuWriteAllRequest = false;
    // A write-all that ends, or any transfer stopped, takes the bar away only.
    hooks.MenuTransferEnded(false);
    EXPECT_FALSE(ui().MenuBar->isVisible());

    // A value read that the controller cannot take back is not sent.
    state.MenuHideTable[30] = 2;
    hooks.ShowMenuRow(30);
    EXPECT_EQ(form.CellText(6, 5), "? 2");
    ModalWatch watch;
    QTest::mouseClick(ui().UploadAllMenuBtn, Qt::LeftButton);
    ASSERT_EQ(watch.Windows.size(), 1u);
    EXPECT_EQ(watch.Windows[0].Text.toStdString(), std::string("P205") + MsgMenuOutOfRange);
    EXPECT_FALSE(state.MenuWriteAllRequest);
}

TEST_F(MenuEditor, ATableClickOpensTheItemInTheEditBoxAndEnterStoresIt) {
    form.show();
    Fill(1);
    // Every row is shown, then the transfer ends, as after a read-all.
    for (int i = 0; i < MenuItemCount; ++i) hooks.ShowMenuRow(i);
    hooks.MenuTransferEnded(true);
    EXPECT_EQ(form.CellText(2, 1), "Regulation");
    EXPECT_EQ(form.CellText(3, 1), "Show");

    // A real click on the first row of P2's hide column.
    QTableWidget& table = *ui().MenuTable;
    // QTableWidget::item takes row, then column. Its row 0 and column 0 are CellText's row 1 and
    // column 1, so item(0, 5) is P2's hide column, and the edit column becomes P2's level column,
    // 5.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualItemRect(table.item(0, 5)).center());
    EXPECT_EQ(form.MenuEditIndex, 26);
    EXPECT_EQ(form.MenuEditColumn, 5);
    EXPECT_EQ(form.MenuEditRowSel, 1);

    const struct {
        int column, row, index;
    } lasts[] = {{3, 26, 25}, {5, 35, 60}, {7, 32, 92}};
    for (const auto& c : lasts) {
        form.MenuTableClick(c.column, c.row);
        EXPECT_TRUE(ui().MenuEditBox->isEnabled());
        EXPECT_EQ(form.MenuEditIndex, c.index);
        const QRadioButton* levels[] = {ui().LevelChooseBtn1, ui().LevelChooseBtn2, ui().LevelChooseBtn3};
        const QRadioButton* hides[] = {ui().HideChooseBtn1, ui().HideChooseBtn2};
        EXPECT_TRUE(levels[state.MenuLevelTable[c.index]]->isChecked());
        EXPECT_TRUE(hides[state.MenuHideTable[c.index]]->isChecked());
    }
    // Row 27 has no P1 item, so the edit box is off; the column still moves to P1's level column.
    form.MenuTableClick(1, 27);
    EXPECT_FALSE(ui().MenuEditBox->isEnabled());
    EXPECT_EQ(form.MenuEditColumn, 2);

    form.MenuTableClick(8, 32);
    ui().LevelChooseBtn1->setChecked(true);
    ui().HideChooseBtn1->setChecked(true);
    // OK stores into the tables and the table cells only; nothing is sent to the controller.
    QTest::mouseClick(ui().MEditOKBtn, Qt::LeftButton);
    EXPECT_EQ(state.MenuLevelTable[92], 0);
    EXPECT_EQ(state.MenuHideTable[92], 0);
    EXPECT_EQ(form.CellText(8, 32), "Operation");
    EXPECT_EQ(form.CellText(9, 32), "Hide");
    EXPECT_FALSE(state.WritePending || state.MenuWriteAllRequest);

    // An item never read: nothing is checked, and Enter without a choice
    // keeps what the tables hold.
    for (int c = 2; c <= 3; ++c) table.item(0, c - 1)->setText({});
    form.MenuTableClick(2, 1);
    for (QRadioButton* b : ui().MenuEditBox->findChildren<QRadioButton*>()) EXPECT_FALSE(b->isChecked());
    const int level = state.MenuLevelTable[0];
    // With no button checked, the stored level is kept.
    form.MEditOKBtnClick();
    EXPECT_EQ(state.MenuLevelTable[0], level);
}

TEST_F(MenuEditor, TheEditBoxStoresIntoTheItemTheKeysMovedTo) {
    Fill(1);
    for (int i = 0; i < MenuItemCount; ++i) hooks.ShowMenuRow(i);
    hooks.MenuTransferEnded(true);
    // The form must be active for the key presses to reach the table.
    ASSERT_TRUE(Activate(form));
    QTableWidget& table = *ui().MenuTable;
    const QRadioButton* levels[] = {ui().LevelChooseBtn1, ui().LevelChooseBtn2, ui().LevelChooseBtn3};
    const QRadioButton* hides[] = {ui().HideChooseBtn1, ui().HideChooseBtn2};
    ClickGridCell(table, 2, 1);
    // Column: the level column of the group the highlighted cell is in.
    ASSERT_EQ(QApplication::focusWidget(), &table);
    // Column: the level column of the group the highlighted cell is in.
    const struct {
        Qt::Key key;
        int column, row, index;
    } moves[] = {
        {Qt::Key_Down, 2, 2, 1},   {Qt::Key_Down, 2, 3, 2},   {Qt::Key_Right, 2, 3, 2},
        {Qt::Key_Right, 5, 3, 28}, {Qt::Key_Up, 5, 2, 27},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.row);
        PressKeys({m.key});
        EXPECT_EQ(form.MenuEditColumn, m.column);
        EXPECT_EQ(form.MenuEditRowSel, m.row);
        EXPECT_EQ(form.MenuEditIndex, m.index);
        EXPECT_TRUE(levels[state.MenuLevelTable[m.index]]->isChecked());
        EXPECT_TRUE(hides[state.MenuHideTable[m.index]]->isChecked());
    }
    // Kept to show that storing item 27 leaves item 0 alone.
    const auto first = state.MenuLevelTable[0];
    QTest::mouseClick(ui().LevelChooseBtn3, Qt::LeftButton);
    QTest::mouseClick(ui().HideChooseBtn2, Qt::LeftButton);
    QTest::mouseClick(ui().MEditOKBtn, Qt::LeftButton);
    EXPECT_EQ(state.MenuLevelTable[27], 2);
    EXPECT_EQ(state.MenuHideTable[27], 1);
    // Item 27 is P2's row 2, shown in columns 5 and 6.
    EXPECT_EQ(form.CellText(5, 2), "Initial setting");
    EXPECT_EQ(form.CellText(6, 2), "Show");
    EXPECT_EQ(state.MenuLevelTable[0], first);

    // Down past the last item of P1: no item to edit.
    ClickGridCell(table, 1, 26);
    PressKeys({Qt::Key_Down});
    EXPECT_EQ(form.MenuEditRowSel, 27);
    EXPECT_FALSE(ui().MenuEditBox->isEnabled());
}

TEST_F(MenuEditor, SaveAsWritesTheFullPathChosenAndAsksBeforeOverwriting) {
    Fill(2);
    const auto file = Path("plant.m$s");
    const auto expected = BuildMenuFile(state.MenuLevelTable, state.MenuHideTable);
    {
        // Cancelling the file dialog writes nothing.
        ModalWatch watch({ModalWatch::Cancel()});
        form.MSaveFBtnClick();
        EXPECT_FALSE(std::filesystem::exists(file));
        ASSERT_EQ(watch.Windows.size(), 1u);
        EXPECT_TRUE(watch.Windows[0].ClassName == "QFileDialog");
    }
    {
        // Shown over the editor, which stays on top; typed without its
        // extension.
        ModalWatch watch({[&](QDialog& d) {
            EXPECT_EQ(d.parentWidget(), &form);
            // "plant" is typed without its extension, and the file is still written as plant.m$s.
            ModalWatch::Choose(Path("plant"))(d);
        }});
        form.MSaveFBtnClick();
        EXPECT_EQ(Bytes(file), std::vector<uint8_t>(expected.begin(), expected.end()));
        EXPECT_EQ(saveDialog.nameFilters(), QStringList("KR Menu setting files (*.m$s *.M$S)"));
        EXPECT_EQ(saveDialog.parentWidget(), nullptr);
        // Nothing in the working directory, and no temporary left beside it.
        EXPECT_FALSE(std::filesystem::exists("plant.m$s"));
        // The directory holds exactly the one saved file.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("")), {}), 1);
    }
    // New table values, so an overwrite would change the file's bytes.
    Fill(0);
    {
        ModalWatch watch({ModalWatch::Choose(file), ModalWatch::Press(QMessageBox::Cancel)});
        form.MSaveFBtnClick();
        ASSERT_EQ(watch.Windows.size(), 2u);
        EXPECT_EQ(watch.Windows[1].Text, "Over write file : plant.m$s");
        EXPECT_EQ(watch.Windows[1].Buttons, QMessageBox::Ok | QMessageBox::Cancel);
        // Cancelling the overwrite question leaves the old bytes in place.
        EXPECT_EQ(Bytes(file), std::vector<uint8_t>(expected.begin(), expected.end()));
    }
    {
        ModalWatch watch({ModalWatch::Choose(file), ModalWatch::Press(QMessageBox::Ok)});
        form.MSaveFBtnClick();
        const auto now = BuildMenuFile(state.MenuLevelTable, state.MenuHideTable);
        EXPECT_EQ(Bytes(file), std::vector<uint8_t>(now.begin(), now.end()));
    }
    // A file that would be refused when loaded is not written.
    state.MenuLevelTable[0] = 9;
    ModalWatch watch;
    form.MSaveFBtnClick();
    ASSERT_EQ(watch.Windows.size(), 1u);
    EXPECT_EQ(watch.Windows[0].Text.toStdString(), std::string("P101") + MsgMenuOutOfRange);
}

TEST_F(MenuEditor, LoadFileTakesAWholeFileAndRefusesABadOne) {
    form.show();
    Fill(1);
    const auto good = BuildMenuFile(state.MenuLevelTable, state.MenuHideTable);
    const auto file = Path("good.M$S");
    Write(file, {good.begin(), good.end()});
    Fill(0);
    // Snapshot used to show that a refused file changes neither table.
    const MonitorState before = state;

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;  // empty: a FIFO, which is never read
        const char* text;
        const char* caption;
    } cases[] = {
        {"fifo", {}, MsgFileOpenError, MsgFileErrorCaption},
        {"short", std::vector<uint8_t>(good.begin(), good.end() - 1), MsgFileDataError, MsgDataErrorCaption},
        {"trailer", [&] { std::vector<uint8_t> b(good.begin(), good.end()); b[188] ^= 1; return b; }(),
         MsgFileDataError, MsgDataErrorCaption},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bad = Path((std::string(c.what) + ".m$s").c_str());
        if (c.bytes.empty())
            ASSERT_EQ(::mkfifo(bad.c_str(), 0600), 0);
        else
            Write(bad, c.bytes);
        ModalWatch watch({ModalWatch::Choose(bad)});
        form.MReadFBtnClick();
        // One window is the file dialog, the other the error with its caption.
        ASSERT_EQ(watch.Windows.size(), 2u);
        EXPECT_EQ(watch.Windows[1].Text, c.text);
        EXPECT_EQ(watch.Windows[1].Title, c.caption);
        EXPECT_EQ(state.MenuLevelTable, before.MenuLevelTable);
        EXPECT_EQ(state.MenuHideTable, before.MenuHideTable);
        // A refused file does not turn Write All on.
        EXPECT_FALSE(ui().UploadAllMenuBtn->isEnabled());
    }

    ModalWatch watch({ModalWatch::Choose(file)});
    form.MReadFBtnClick();
    // On success only the file dialog appears.
    EXPECT_EQ(watch.Windows.size(), 1u);
    const auto loaded = BuildMenuFile(state.MenuLevelTable, state.MenuHideTable);
    // Rebuilding a file from the loaded tables gives back the same bytes, so both tables were
    // taken whole.
    EXPECT_EQ(loaded, good);
    EXPECT_EQ(form.CellText(2, 1), "Regulation");
    EXPECT_EQ(form.CellText(9, 32), QString::fromStdString(MenuHideText(state.MenuHideTable[92])));
    EXPECT_TRUE(ui().UploadAllMenuBtn->isEnabled());
    EXPECT_TRUE(ui().MSaveFBtn->isEnabled());
    EXPECT_TRUE(ui().MenuEditBox->isVisible());
}

TEST(MenuEditorInTheProgram, TheMonitorsMenuEntryMakesItOnceAndShowsItModeless) {
    QTemporaryDir temp;
    AppContext app(PortCatalog(std::string("1=/dev/tccomm-com1"), "/nonexistent", "/dev", PortCatalog::MaxNumber),
                   temp.path().toStdString());
    // Finds editors among the top-level windows, since the program keeps no handle the checks
    // could use.
    auto editors = [] {
        std::vector<TLevelAndHide*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<TLevelAndHide*>(w)) found.push_back(e);
        return found;
    };
    // Not made until the user opens it.
    EXPECT_TRUE(editors().empty());
    // The engine's hooks are empty until the editor is made and installs them.
    EXPECT_FALSE(app.PMonitor().Hooks.ShowMenuRow);
    // The entry is enabled once a model G controller is polled.
    auto* entry = app.PMonitor().findChild<QAction*>("MenuLevelHide");
    ASSERT_NE(entry, nullptr);
    // Enabled by hand here, since no controller is polled.
    entry->setEnabled(true);
    entry->trigger();
    ASSERT_EQ(editors().size(), 1u);
    TLevelAndHide* editor = editors()[0];
    EXPECT_TRUE(app.PMonitor().Hooks.ShowMenuRow);
    EXPECT_TRUE(app.PMonitor().Hooks.MenuTransferEnded);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(editor->isModal());
    // Closed and opened again: the same window.
    editor->close();
    entry->trigger();
    EXPECT_EQ(editors(), std::vector<TLevelAndHide*>{editor});
    EXPECT_TRUE(editor->isVisible());
}
