// The ramp/soak window: its layouts by model, the table files, the edit
// page and what the engine's calls show.
#include "tools/ramp_soak/ramp_soak_form.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <vector>

#include "app/app_context.h"
#include "app/message_strings.h"
#include "monitor/monitor_form.h"
#include "platform/port_catalog.h"
#include "tests/app/modal_watch.h"
#include "tests/tools/editor_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/tools/ramp_fixture.h"
#include "tools/ramp_soak/ramp_file.h"
#include "ui_ramp_soak_form.h"

namespace {
class RampSoakWindow : public testing::Test, protected EditorParts {
protected:
    RampSoakWindow() : form(state, Dialogs()) { form.InstallHooks(hooks); }

    Ui::RampSoakForm& ui() { return form.Controls(); }
    // A device of the model runs in slot 0 and is selected; the window is
    // shown for it.
    void Show(uint8_t Model) {
        Connect();
        state.ModelLetter[0] = Model;
        form.hide();
        form.show();
    }
    // Loads a sample program of the kind through Read File.
    void Load(RampKind Kind) {
        const auto file = Path("sample.r$s");
        Write(file, BuildRampFile(SampleProgram(Kind), Kind));
        ModalWatch watch({ModalWatch::Choose(file)});
        form.ReadFBtClick();
        ASSERT_EQ(watch.Windows.size(), 1u);
        ASSERT_EQ(form.Program(), SampleProgram(Kind));
    }
    std::vector<QWidget*> DataControls() {
        return {ui().ProgStart, ui().ProgStartStep, ui().SaveFBt, ui().WrBt, ui().EditPBt};
    }

    TRampSoak form;
};

QStringList Items(const QComboBox& Box) {
    QStringList out;
    for (int i = 0; i < Box.count(); ++i) out << Box.itemText(i);
    return out;
}
}  // namespace

TEST_F(RampSoakWindow, EachShowLaysTheWindowOutForTheSelectedModel) {
    for (uint8_t model : {'G', 'B', 'G', 'C'}) {
        SCOPED_TRACE(model);
        Show(model);
        const bool g = model == 'G';
        EXPECT_EQ(form.windowTitle(), "Ramp Soak programer");
        EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(form.isModal());
        EXPECT_EQ(ui().ProgTable->columnCount(), g ? 16 : 8);
        EXPECT_EQ(ui().ProgTable->rowCount(), g ? 35 : 19);
        EXPECT_EQ(ui().ProgStartStep->isVisible(), g);
        EXPECT_EQ(ui().StartStepLB->isVisible(), g);
        EXPECT_EQ(ui().StepLink->count(), g ? 18 : 9);
        EXPECT_EQ(ui().StepLink->itemText(g ? 16 : 8), "End");
        EXPECT_EQ(ui().StepLink->itemText(ui().StepLink->count() - 1), g ? "End&Stop" : "End");
        EXPECT_EQ(Items(*ui().MaxStep).size(), g ? 16 : 8);
        EXPECT_EQ(ui().ProgStart->itemText(g ? 15 : 7), g ? "Pattern 15" : "Pattern 7");
        EXPECT_EQ(form.CellText(g ? 16 : 8, 0), g ? "Pat. 15" : "Pat. 7");
        EXPECT_EQ(form.CellText(0, 1), "Step Max.");
        EXPECT_EQ(form.CellText(0, 2), "SV 0");
        EXPECT_EQ(form.CellText(0, g ? 33 : 17), g ? "Time 15" : "Time 7");
        EXPECT_EQ(form.CellText(0, g ? 34 : 18), "Loop Count");
        EXPECT_EQ(form.CellText(0, g ? 35 : 19), "Link Pat.");
        // Nothing loaded: only the reads are offered.
        for (QWidget* w : DataControls()) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_TRUE(ui().ReadSBt->isEnabled());
        EXPECT_TRUE(ui().ReadFBt->isEnabled());
        const std::initializer_list<QWidget*> transient{ui().EditBox, ui().ProgCurve, ui().UpLoadBarP,
                                                        ui().UpLoadLabelP};
        for (QWidget* w : transient) EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
        // The 8x8 layout's buttons stand 25 pixels higher.
        EXPECT_EQ(ui().ReadSBt->y(), g ? 87 : 62);
        EXPECT_EQ(ui().RetBt->y(), g ? 418 : 393);
        // Every part inside the window, every cell of the 8x8 grid at once.
        const std::initializer_list<QWidget*> placed{ui().ProgTable, ui().ProgCurve, ui().UpLoadBarP,
                                                     ui().UpLoadLabelP};
        for (QWidget* w : placed) EXPECT_TRUE(form.rect().contains(w->geometry())) << w->objectName().toStdString();
        if (!g) {
            EXPECT_EQ(ui().ProgTable->horizontalScrollBar()->maximum(), 0);
            EXPECT_EQ(ui().ProgTable->verticalScrollBar()->maximum(), 0);
        }
        EXPECT_EQ(form.CurveWidth, ui().ProgCurve->width());
        EXPECT_EQ(form.CurveHeight, 95);
    }
}

TEST_F(RampSoakWindow, ReadFileTakesAFileOfTheModelsSizeAndRefusesAnyOther) {
    Show('B');
    const auto small = BuildRampFile(SampleProgram(RampKind::Small), RampKind::Small);
    const auto large = BuildRampFile(SampleProgram(RampKind::Large), RampKind::Large);
    auto trailer = small;
    trailer[283] ^= 1;
    auto link = small;
    link[16] = 12;
    struct Case {
        const char* what;
        uint8_t model;
        std::vector<uint8_t> bytes;  // empty: a FIFO, which is never read
        const char* text;
        const char* caption;
    } cases[] = {
        {"16x16 while 8x8", 'B', large, MsgFileDataError, MsgDataErrorCaption},
        {"8x8 while G", 'G', small, MsgFileDataError, MsgDataErrorCaption},
        {"trailer", 'B', trailer, MsgFileDataError, MsgDataErrorCaption},
        {"link past End", 'B', link, MsgFileDataError, MsgDataErrorCaption},
        {"fifo", 'B', {}, MsgFileOpenError, MsgFileErrorCaption},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show(c.model);
        const auto bad = Path(std::string(c.what) + ".r$s");
        if (c.bytes.empty())
            ASSERT_EQ(::mkfifo(bad.c_str(), 0600), 0);
        else
            Write(bad, c.bytes);
        ModalWatch watch({ModalWatch::Choose(bad)});
        form.ReadFBtClick();
        ASSERT_EQ(watch.Windows.size(), 2u);
        EXPECT_EQ(watch.Windows[1].Text, c.text);
        EXPECT_EQ(watch.Windows[1].Title, c.caption);
        EXPECT_EQ(watch.Windows[1].Buttons, QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_EQ(form.Program(), RampProgram{});
        EXPECT_FALSE(ui().WrBt->isEnabled());
    }
    EXPECT_EQ(openDialog.nameFilters(), QStringList("KR ramp soak table files (*.r$s *.R$S)"));

    Show('B');
    Load(RampKind::Small);
    for (QWidget* w : DataControls()) EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(ui().ProgCurve->isVisible());
    EXPECT_EQ(ui().ProgStart->currentIndex(), 7);
    // Pattern 0: step 3's set point, step 0's time; pattern 7's link ends.
    EXPECT_EQ(form.CellText(1, 8), "-25.5");
    EXPECT_EQ(form.CellText(1, 3), "00:00");
    EXPECT_EQ(form.CellText(2, 3), StepTimeText(8 * 11).c_str());
    EXPECT_EQ(form.CellText(8, 19), "End");
    EXPECT_EQ(form.CellText(1, 19), "Pat. 1");
}

TEST_F(RampSoakWindow, AProgramOfTheOtherModelIsKeptButNotShownSavedOrWritten) {
    Show('G');
    Load(RampKind::Large);
    EXPECT_EQ(ui().ProgStartStep->currentIndex(), 7);
    Show('B');
    for (QWidget* w : DataControls()) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(form.CellText(1, 2), "");
    EXPECT_FALSE(ui().ProgCurve->isVisible());
    Show('G');
    EXPECT_TRUE(ui().WrBt->isEnabled());
    EXPECT_EQ(form.CellText(1, 8), "-25.5");
    // The selection moved to a model 'B' device while the window is open.
    state.ModelLetter[0] = 'B';
    ModalWatch watch;
    form.WrBtClick();
    ASSERT_EQ(watch.Windows.size(), 1u);
    EXPECT_EQ(watch.Windows[0].Text, MsgRampOtherModel);
    EXPECT_FALSE(state.RampWriteRequest);
}

TEST_F(RampSoakWindow, SaveAsWritesTheFullPathChosenAfterTheOverwriteQuestion) {
    Show('G');
    Load(RampKind::Large);
    const auto file = Path("plant.r$s");
    const auto expected = BuildRampFile(SampleProgram(RampKind::Large), RampKind::Large);
    {
        ModalWatch watch({ModalWatch::Choose(file)});
        form.SaveFBtClick();
        EXPECT_EQ(Bytes(file), expected);
        EXPECT_FALSE(std::filesystem::exists("plant.r$s"));
        // The file, and the one loaded: no temporary left beside them.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("")), {}), 2);
    }
    ui().ProgStart->setCurrentIndex(3);
    form.ProgStartChange();
    {
        ModalWatch watch({ModalWatch::Choose(file), ModalWatch::Press(QMessageBox::Cancel)});
        form.SaveFBtClick();
        ASSERT_EQ(watch.Windows.size(), 2u);
        EXPECT_EQ(watch.Windows[1].Text, "Over write file : plant.r$s");
        EXPECT_EQ(Bytes(file), expected);
    }
    {
        ModalWatch watch({ModalWatch::Cancel()});
        form.SaveFBtClick();
        EXPECT_EQ(Bytes(file), expected);
    }
    ModalWatch watch({ModalWatch::Choose(file), ModalWatch::Press(QMessageBox::Ok)});
    form.SaveFBtClick();
    EXPECT_EQ(Bytes(file)[1072], 3);
}

TEST_F(RampSoakWindow, TheEditPageKeepsATypedValueForCellsOfOneKindAndHoldsTimesTo15Hours) {
    Show('B');
    Load(RampKind::Small);
    ui().ProgTable->setCurrentCell(1, 0);  // pattern 0, SV 0
    form.EditPBtClick();
    EXPECT_TRUE(ui().EditBox->isVisible());
    EXPECT_TRUE(ui().SPEdit->isVisible());
    EXPECT_FALSE(ui().MaxStep->isVisible());
    EXPECT_EQ(ui().StepLinkLb->text(), "SV ");
    EXPECT_EQ(ui().SPEdit->text().toStdString(), SetPointText(SampleProgram(RampKind::Small).SetPoint[0]));
    ui().SPEdit->setText("-0.5");
    form.SPEditKeyPress();
    EXPECT_EQ(form.CellText(1, 2), "-0.5");
    // Another set point cell: the typed value stays and goes there.
    form.ProgTableClick(3, 6);
    EXPECT_EQ(ui().SPEdit->text(), "-0.5");
    form.POKBtClick();
    EXPECT_EQ(form.Program().SetPoint[2 * 8 + 2], -5);
    EXPECT_EQ(form.CellText(3, 6), "-0.5");
    // Opening that cell again and pressing Enter keeps the sign.
    form.ProgTableClick(1, 1);
    form.ProgTableClick(3, 6);
    EXPECT_EQ(ui().SPEdit->text(), "-0.5");
    form.SPEditKeyPress();
    EXPECT_EQ(form.Program().SetPoint[2 * 8 + 2], -5);
    // Set points past the register's range are refused, with the range.
    {
        ModalWatch watch;
        ui().SPEdit->setText("4000");
        QTest::keyClick(ui().SPEdit, Qt::Key_Return);
        ASSERT_EQ(watch.Windows.size(), 1u);
        EXPECT_EQ(watch.Windows[0].Text.toStdString(), "The value must be from -1000.0 to 3276.7: it was not taken.");
    }
    EXPECT_EQ(ui().SPEdit->text(), "-0.5");
    EXPECT_EQ(form.Program().SetPoint[2 * 8 + 2], -5);
    // Typed text that is no number after the point is refused as any other;
    // digits past the one shown are ignored.
    for (const char* typed : {"1.5e3", "12.5x", "1.2.3"}) {
        SCOPED_TRACE(typed);
        ui().SPEdit->selectAll();
        QTest::keyClicks(ui().SPEdit, typed);
        QTest::keyClick(ui().SPEdit, Qt::Key_Return);
        EXPECT_EQ(ui().SPEdit->text(), "-0.5");
        EXPECT_EQ(form.Program().SetPoint[2 * 8 + 2], -5);
    }
    ui().SPEdit->selectAll();
    QTest::keyClicks(ui().SPEdit, "40.05");
    QTest::keyClick(ui().SPEdit, Qt::Key_Return);
    EXPECT_EQ(form.Program().SetPoint[2 * 8 + 2], 400);
    EXPECT_EQ(form.CellText(3, 6), "40.0");

    // A time: the hour list and the minute; hour 15 holds the minutes at 0.
    form.ProgTableClick(2, 3);
    EXPECT_EQ(ui().StepLinkLb->text(), "Hour");
    EXPECT_TRUE(ui().TimeMin->isVisible());
    ui().TimeHour->setCurrentIndex(2);
    form.TimeHourChange();
    ui().TimeMin->setValue(45);
    EXPECT_EQ(form.Program().StepTime[8], 165);
    EXPECT_EQ(form.CellText(2, 3), "02:45");
    ui().TimeHour->setCurrentIndex(15);
    form.TimeHourChange();
    EXPECT_EQ(ui().TimeMin->value(), 0);
    EXPECT_FALSE(ui().TimeMin->isEnabled());
    EXPECT_EQ(form.Program().StepTime[8], 900);
    // Putting a cell's time into the editor stores nothing.
    form.ProgTableClick(1, 1);
    form.ProgTableClick(2, 5);
    EXPECT_EQ(form.Program().StepTime[9], SampleProgram(RampKind::Small).StepTime[9]);

    // The loop count: 150 is stored as 99, letters keep the old value.
    form.ProgTableClick(4, 18);
    EXPECT_EQ(ui().StepLinkLb->text(), "Loop Count");
    ui().SPEdit->setText("150");
    form.POKBtClick();
    EXPECT_EQ(form.CellText(4, 18), "99");
    ui().SPEdit->setText("1x");
    form.POKBtClick();
    EXPECT_EQ(form.Program().LoopCount[3], 99);
    EXPECT_EQ(ui().SPEdit->text(), "99");
    // The link list: "End" shown as chosen.
    form.ProgTableClick(4, 19);
    EXPECT_TRUE(ui().StepLink->isVisible());
    EXPECT_EQ(ui().StepLink->currentIndex(), 4);
    ui().StepLink->setCurrentIndex(8);
    form.ApplyEditPage();
    EXPECT_EQ(form.CellText(4, 19), "End");
    EXPECT_EQ(form.Program().LinkPattern[3], 8);
}

TEST_F(RampSoakWindow, TheEditPageStoresIntoTheCellTheKeysMovedTo) {
    Show('B');
    Load(RampKind::Small);
    ASSERT_TRUE(Activate(form));
    const RampProgram before = form.Program();
    QTableWidget& table = *ui().ProgTable;
    QTest::mouseClick(ui().EditPBt, Qt::LeftButton);
    // SV 0 of Pat. 0 opens the value edit; SV 1, a cell of the same kind,
    // leaves the focus in the grid.
    ClickGridCell(table, 1, 2);
    EXPECT_EQ(QApplication::focusWidget(), ui().SPEdit);
    ClickGridCell(table, 1, 4);
    ASSERT_EQ(QApplication::focusWidget(), &table);
    PressKeys({Qt::Key_Right, Qt::Key_Right});
    EXPECT_EQ(form.EditCol, 3);
    EXPECT_EQ(form.EditRow, 4);
    QTest::mouseClick(ui().SPEdit, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), ui().SPEdit);
    QTest::keyClick(ui().SPEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(ui().SPEdit, "55.5");
    PressKeys({Qt::Key_Return});
    EXPECT_EQ(form.Program().SetPoint[2 * 8 + 1], 555);
    EXPECT_EQ(form.CellText(3, 4), "55.5");
    EXPECT_EQ(form.Program().SetPoint[1], before.SetPoint[1]);
    EXPECT_EQ(form.CellText(1, 4).toStdString(), SetPointText(before.SetPoint[1]));

    // Down to the time below: its editor shows that cell's time, and the
    // minute changed goes there.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualItemRect(table.currentItem()).center());
    PressKeys({Qt::Key_Down});
    EXPECT_EQ(form.EditRow, 5);
    EXPECT_TRUE(ui().TimeMin->isVisible());
    const int time = before.StepTime[2 * 8 + 1];
    EXPECT_EQ(ui().TimeHour->currentIndex(), time / 60);
    EXPECT_EQ(ui().TimeMin->value(), time % 60);
    QTest::keyClick(ui().TimeMin, Qt::Key_Up);
    EXPECT_EQ(form.Program().StepTime[2 * 8 + 1], time + 1);
    EXPECT_EQ(form.Program().StepTime[1], before.StepTime[1]);
}

// With the edit page open the arrow keys go on moving in the grid, across
// rows of every kind, and the page follows; a click on a cell of another
// kind gives that cell's editor the focus.
TEST_F(RampSoakWindow, ArrowKeysKeepMovingInTheGridWithTheEditPageOpen) {
    Show('B');
    Load(RampKind::Small);
    ASSERT_TRUE(Activate(form));
    QTableWidget& table = *ui().ProgTable;
    QTest::mouseClick(ui().EditPBt, Qt::LeftButton);
    ClickGridCell(table, 1, 2);
    ASSERT_EQ(QApplication::focusWidget(), ui().SPEdit);
    ClickGridCell(table, 1, 4);
    ASSERT_EQ(QApplication::focusWidget(), &table);
    const struct {
        Qt::Key key;
        int col, row;
        QWidget* editor;
    } moves[] = {
        {Qt::Key_Down, 1, 5, ui().TimeMin},   {Qt::Key_Down, 1, 6, ui().SPEdit},   {Qt::Key_Down, 1, 7, ui().TimeMin},
        {Qt::Key_Right, 2, 7, ui().TimeMin},  {Qt::Key_Up, 2, 6, ui().SPEdit},     {Qt::Key_Up, 2, 5, ui().TimeMin},
        {Qt::Key_Left, 1, 5, ui().TimeMin},   {Qt::Key_Up, 1, 4, ui().SPEdit},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(testing::Message() << m.col << "," << m.row);
        QTest::keyClick(QApplication::focusWidget(), m.key);
        EXPECT_EQ(QApplication::focusWidget(), &table);
        EXPECT_EQ(form.EditCol, m.col);
        EXPECT_EQ(form.EditRow, m.row);
        EXPECT_TRUE(m.editor->isVisible());
    }
    // Down to the loop count and the link, and back up.
    for (int row = 5; row <= 19; ++row) QTest::keyClick(&table, Qt::Key_Down);
    EXPECT_EQ(form.EditRow, 19);
    EXPECT_TRUE(ui().StepLink->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(form.EditRow, 18);
    EXPECT_EQ(QApplication::focusWidget(), &table);
    // A click on a time gives the focus to "Enter", as the edit page's own.
    ClickGridCell(table, 3, 3);
    EXPECT_EQ(QApplication::focusWidget(), ui().POKBt);
}

TEST_F(RampSoakWindow, TheEngineMovesTheBarAndEndsTheTransfer) {
    Show('G');
    Load(RampKind::Large);
    ModalWatch watch;
    form.WrBtClick();
    EXPECT_TRUE(state.RampWriteRequest);
    EXPECT_EQ(ui().UpLoadLabelP->text(), "Writing Now");
    EXPECT_TRUE(ui().UpLoadBarP->isVisible());
    EXPECT_FALSE(ui().ProgCurve->isVisible());
    for (QWidget* w : std::initializer_list<QWidget*>{ui().ReadSBt, ui().ReadFBt, ui().SaveFBt, ui().WrBt})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(ui().ProgStart->isEnabled());
    // The edit page stays: edits go into the program, not into the write.
    EXPECT_TRUE(ui().EditPBt->isEnabled());
    // The engine asks for each step from the program as it was.
    state.RampWriteStep = 1;
    hooks.NextProgramWrite();
    EXPECT_EQ(state.WriteRegister, 0x4760);
    EXPECT_EQ(state.WriteValue, 7);
    hooks.RampProgress(400);
    EXPECT_EQ(ui().UpLoadBarP->value(), 400);
    // Another one is refused meanwhile.
    form.ReadSBtClick();
    ASSERT_EQ(watch.Windows.size(), 1u);
    EXPECT_EQ(watch.Windows[0].Text, MsgTransferRunning);
    state.RampWriteRequest = false;
    state.RefreshPage = false;
    hooks.RampTransferEnded();
    EXPECT_FALSE(ui().UpLoadBarP->isVisible());
    EXPECT_TRUE(ui().ProgCurve->isVisible());
    EXPECT_TRUE(ui().WrBt->isEnabled());
    EXPECT_TRUE(state.RefreshPage);

    // A read of a device that no longer runs is refused.
    state.SlotRunning[0] = false;
    form.ReadSBtClick();
    ASSERT_EQ(watch.Windows.size(), 2u);
    EXPECT_EQ(watch.Windows[1].Text, MsgNoDevice);
}

TEST(RampSoakInTheProgram, TheMonitorsMenuEntryMakesItOnceAndShowsItModeless) {
    QTemporaryDir temp;
    AppContext app(PortCatalog(std::string("1=/dev/tccomm-com1"), "/nonexistent", "/dev", PortCatalog::MaxNumber),
                   temp.path().toStdString());
    auto editors = [] {
        std::vector<TRampSoak*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<TRampSoak*>(w)) found.push_back(e);
        return found;
    };
    // Not made until the user opens it.
    EXPECT_TRUE(editors().empty());
    const MonitorHooks& hooks = app.PMonitor().Hooks;
    EXPECT_FALSE(hooks.RampReadDone);
    auto* entry = app.PMonitor().findChild<QAction*>("RampSoakprogram1");
    ASSERT_NE(entry, nullptr);
    entry->setEnabled(true);
    entry->trigger();
    ASSERT_EQ(editors().size(), 1u);
    TRampSoak* editor = editors()[0];
    EXPECT_TRUE(hooks.NextProgramWrite && hooks.RampReadDone && hooks.RampProgress && hooks.RampTransferEnded);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(editor->isModal());
    // Closed and opened again: the same window.
    editor->close();
    entry->trigger();
    EXPECT_EQ(editors(), std::vector<TRampSoak*>{editor});
    EXPECT_TRUE(editor->isVisible());
}
