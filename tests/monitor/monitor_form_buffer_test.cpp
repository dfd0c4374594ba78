// The monitor window's PARAMETER and FILE menus for the parameter buffer:
// each item reaches its handler, the progress shows the item's caption, and
// the files go through the shared dialogs.
#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/link_arbiter.h"
#include "app/link_state.h"
#include "monitor/monitor_form.h"
#include "monitor/parameter_page.h"
#include "platform/qt_ui_runner.h"
#include "sim/controller_models.h"
#include "sim/sim_bus.h"
#include "tests/support/event_loop.h"
#include "tests/support/modal_script.h"
#include "tests/support/temp_dir.h"

namespace {
class MonitorBufferMenus : public testing::Test {
protected:
    MonitorBufferMenus() {
        // Non-native dialogs are Qt widgets, so the modal script can reach and fill them like any
        // other window.
        for (QFileDialog* d : {&open, &save}) d->setOption(QFileDialog::DontUseNativeDialog);
        open.setAcceptMode(QFileDialog::AcceptOpen);
        save.setAcceptMode(QFileDialog::AcceptSave);
        // Both factories return the fixture's own two dialogs. Every file the form opens goes
        // through open, and every file it saves goes through save.
        form.SetFileDialogs([this]() -> QFileDialog& { return open; }, [this]() -> QFileDialog& { return save; });
    }

    // Finds a menu item by its object name and returns null when no action has that name.
    QAction* Item(const char* Name) { return form.findChild<QAction*>(QString::fromLatin1(Name)); }
    // Reads the caption beside the progress bar. The tests compare it with the text of the item
    // just triggered.
    QString Progress() { return form.findChild<QLabel*>(QStringLiteral("ProgressLb"))->text(); }

    // The port's handlers run on this thread, as in the program.
    QtUiRunner runner;
    LinkState link;
    LinkArbiter arbiter;
    MonitorState state;
    QFileDialog open, save;
    // The form is declared last, so it is built after the state, link and arbiter it refers to and
    // destroyed before them.
    TPMonitor form{state, link, arbiter};
};
}  // namespace

TEST_F(MonitorBufferMenus, UploadAndDownloadRunFromTheirItems) {
    SimBus bus;
    LineFormat format;
    // The test uses a single model G controller at station 1 on a bus with the default line
    // format.
    bus.AddStation(MakeController(1, format, ControllerModel::G));
    bus.Start();
    // TCCOMM_PORTS maps port 1 to the bus's slave path. The final argument of 1 makes setenv
    // overwrite any earlier value.
    setenv("TCCOMM_PORTS", ("1=" + bus.SlavePath()).c_str(), 1);
    link.Settings.ProtocolCode = 0x124;  // COM1, 9600 7E1 ASCII
    DecodeProtocolCode(link.Settings);
    form.show();
    // Connects slot 0 directly through the button handler. The pump then waits until the upload
    // item becomes enabled before the test uses it.
    form.RunBt0Click(0);
    ASSERT_TRUE(PumpUntil([&] { return Item("UPLOAD1")->isEnabled(); }));
    // As the live values show them.
    state.FirmwareVersion[0] = 0x0160;
    state.EditAllowed[0] = 1;

    // The script answers the boxes in order: Ok for the upload message, then No for the WRITE TO
    // ALL confirmation.
    ModalScript script({ModalScript::Press(QMessageBox::Ok), ModalScript::Press(QMessageBox::No)});
    Item("UPLOAD1")->trigger();
    // The caption is already set when trigger returns, before the upload has finished.
    EXPECT_EQ(Progress(), "UPLOAD");
    ASSERT_TRUE(PumpUntil([&] { return !script.Windows.empty(); }));
    EXPECT_EQ(script.Windows[0].Title, "Upload Done");
    EXPECT_EQ(script.Windows[0].Text, "RUG V1.60 parameters successful upload into buffer");
    EXPECT_TRUE(Item("DOWNLOAD1")->isEnabled());
    EXPECT_TRUE(Item("WRITEALL")->isEnabled());

    // WRITE TO ALL asks first; No sends nothing.
    Item("WRITEALL")->trigger();
    // No pump runs between the trigger and this check, so the confirmation was opened and answered
    // before trigger returned.
    ASSERT_EQ(script.Windows.size(), 2u);
    EXPECT_EQ(script.Windows[1].Title, "Model Name Confirm");
    EXPECT_FALSE(state.DownloadActive);
    // Once the page shows what the controller holds.
    ASSERT_TRUE(PumpUntil([&] { return PageRead(state); }));
    Item("DOWNLOAD1")->trigger();
    EXPECT_TRUE(state.DownloadActive);
    EXPECT_EQ(Progress(), "WRITE TO SELECTED DEVICE");
    // Passing step 2 shows the download got beyond its start. The error count then shows that no
    // request to slot 0 failed along the way.
    EXPECT_TRUE(PumpUntil([&] { return state.DownloadStep > 2; }));
    EXPECT_EQ(state.ErrorCount[0], 0u);
    form.close();
    // Closing the window ends a download that is still active.
    EXPECT_FALSE(state.DownloadActive);
    // Removing the variable keeps this bus's path from reaching later tests.
    unsetenv("TCCOMM_PORTS");
}

TEST_F(MonitorBufferMenus, FilesGoThroughTheSharedDialogs) {
    TempDir dir("tccomm-monitor-files");
    const QString folder = QString::fromStdString(dir.Path().string());
    // Fills the buffer's first 256 bytes with 0 to 255, so each byte's value equals its index.
    for (int n = 0; n < 256; ++n) state.ParameterBuffer[n] = static_cast<uint8_t>(n);
    state.ParameterBuffer[256] = 'G';
    state.ParameterBuffer[257] = 2;
    state.ParameterBuffer[258] = 0x10;
    // This byte is the sum of the three before it: 'G' is 71, so 71 + 2 + 16 = 89. The 2 and 0x10
    // are what the messages show as "V2.10".
    state.ParameterBuffer[259] = 'G' + 2 + 0x10;
    state.BufferStation = 5;
    Item("SAVEAS1")->setEnabled(true);  // as once the buffer holds data
    // The script chooses "set" with the .pac filter in the save dialog, presses Ok on the save
    // message, chooses set.pac in the open dialog, and presses Ok on the load message.
    ModalScript script({ModalScript::Choose(folder + "/set", QStringLiteral("DOR package files (*.pac *.PAC)")),
                        ModalScript::Press(QMessageBox::Ok), ModalScript::Choose(folder + "/set.pac"),
                        ModalScript::Press(QMessageBox::Ok)});
    Item("SAVEAS1")->trigger();
    ASSERT_TRUE(PumpUntil([&] { return script.Windows.size() >= 2; }));
    EXPECT_EQ(script.Windows[1].Text, "RUG V2.10 save parameters to file done");
    // The file was chosen as "set" but is found as set.pac, so the extension was added from the
    // chosen filter.
    EXPECT_EQ(FileBytes(dir / "set.pac").size(), 263u);
    // After SAVE AS has written a file, plain SAVE becomes enabled.
    EXPECT_TRUE(Item("SAVE1")->isEnabled());

    // Zeroing the buffer first proves that the values checked after OPEN came from the file.
    state.ParameterBuffer.fill(0);
    Item("OPEN1")->trigger();
    ASSERT_TRUE(PumpUntil([&] { return script.Done(); }));
    EXPECT_EQ(script.Windows[3].Text, "RUG V2.10 parameters successful load");
    // Byte 200 was written as 200 before the save.
    EXPECT_EQ(state.ParameterBuffer[200], 200);
    EXPECT_TRUE(Item("DOWNLOAD1")->isEnabled());
}
