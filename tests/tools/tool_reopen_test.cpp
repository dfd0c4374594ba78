// The device copy and the firmware update as the main window opens them:
// each opening makes its window anew, and the file loaded in one opening is
// there, ready, in the next.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/main_form.h"
#include "platform/port_catalog.h"
#include "platform/qt_ui_runner.h"
#include "tests/app/modal_watch.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/copy_packages.h"
#include "tests/tools/firmware_files.h"
#include "tests/tools/modal_answer.h"
#include "tools/device_copy/para_comm_copy_form.h"
#include "tools/firmware/fw_update_form.h"
#include "ui_fw_update_form.h"
#include "ui_main_form.h"
#include "ui_para_comm_copy_form.h"

namespace {
// Where the window of each opening goes: the script's step casts it.
template <class Window>
ModalWatch::Step In(std::function<void(Window&)> Act) {
    // The step rejects any dialog that is not this window type. Otherwise it acts on the window
    // and then closes it, which ends that opening.
    return [Act](QDialog& D) {
        auto* window = qobject_cast<Window*>(&D);
        if (!window) return D.reject();
        Act(*window);
        window->close();
    };
}
}  // namespace

TEST(ToolReopen, TheLoadedFileOutlivesItsWindow) {
    QtUiRunner runner;
    TempDir dir("tool-reopen");
    // Each tool gets a file it can load: an empty copy package and a firmware image with two
    // records.
    const std::filesystem::path package = dir / "set.pac", image = dir / "image.kv";
    WriteFileBytes(package, PackageBytes({}));
    FirmwareDraft draft;
    draft.Records = SampleRecords(2);
    WriteFileBytes(image, FirmwareFileBytes(draft));
    AppContext app(PortCatalog(std::string("1=/dev/tccomm-com1"), "/nonexistent", "/dev", PortCatalog::MaxNumber),
                   dir.Path());
    Ui::MainForm& main = app.MainForm().Controls();

    // The window steps set these flags, so the checks after them run outside the windows.
    bool loaded = false, stillThere = false;
    QString shownFile;
    // The dialogs that come inside a window's step have answers of their own.
    std::filesystem::path choose;
    // Every file dialog gets the current path. The lambda captures choose by reference, so
    // changing it between sections changes what is chosen.
    ModalAnswer<QFileDialog> chooser([&](QFileDialog& D) { ModalWatch::Choose(choose)(D); });
    ModalAnswer<QMessageBox> done([](QMessageBox& B) { B.done(QMessageBox::Ok); });
    {
        SCOPED_TRACE("device copy");
        choose = package;
        // One step for each opening, in order. The first loads the package, and the second only
        // reads whether the start button is still enabled, without loading anything.
        ModalWatch watch(true, {In<TParaCommCopy>([&](TParaCommCopy& W) {
                                    W.Controls().ToolButton1->click();
                                    loaded = W.Controls().SetStartBt->isEnabled();
                                }),
                                In<TParaCommCopy>([&](TParaCommCopy& W) {
                                    stillThere = W.Controls().SetStartBt->isEnabled();
                                })});
        // Each trigger opens a fresh window, which the matching step drives and closes.
        main.ToolButton12->trigger();
        main.ToolButton12->trigger();
        EXPECT_EQ(watch.Windows.size(), 2u);
        // Only the first opening loads, so only one message box comes.
        EXPECT_EQ(done.Answered, 1);  // "Done"
        EXPECT_TRUE(loaded);
        EXPECT_TRUE(stillThere);
    }
    {
        SCOPED_TRACE("firmware update");
        choose = image;
        loaded = stillThere = false;
        ModalWatch watch(true, {In<TFWUpdate>([&](TFWUpdate& W) {
                                    W.Controls().OpenBt->click();
                                    loaded = W.Controls().UpDateBt->isEnabled();
                                }),
                                In<TFWUpdate>([&](TFWUpdate& W) {
                                    stillThere = W.Controls().UpDateBt->isEnabled();
                                    shownFile = W.Controls().FileName->text();
                                    // Model and version come from the loaded image, shown again in
                                    // the new window.
                                    EXPECT_EQ(W.Controls().ModelN->text(), "ZUR");
                                    EXPECT_EQ(W.Controls().FWVER->text(), "V2.1A");
                                    EXPECT_FALSE(W.Controls().ChecksumN->text().isEmpty());
                                })});
        main.ToolButton10->trigger();
        main.ToolButton10->trigger();
        EXPECT_EQ(watch.Windows.size(), 2u);
        EXPECT_TRUE(loaded);
        EXPECT_TRUE(stillThere);
        EXPECT_EQ(shownFile, QString::fromStdString(image.string()));
    }
    // Two file dialogs in all, one per tool, because the second openings load nothing.
    EXPECT_EQ(chooser.Answered, 2);
}
