// The shared file dialogs under a tool's filter: both cases of each
// extension listed, the full path given back, a saved name that keeps an
// extension of its filter, and nothing of the dialog left over the window
// once it has closed.
#include "app/file_dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/event_loop.h"
#include "tests/support/modal_script.h"
#include "tests/support/temp_dir.h"

namespace {
// Two "description|pattern" pairs in one string. The descriptions already name the lower-case
// extension and the patterns give the upper-case one.
const char ParameterFilter[] = "KR parameters backup files (*.par)|*.PAR|DOR package files (*.pac)|*.PAC";
}

// DialogNameFilters gives one Qt filter per pair. The description ends with both cases whether it
// named its extension in parentheses or not, as the ramp soak row shows.
TEST(FileDialogs, FiltersListBothCasesOfEachExtension) {
    EXPECT_EQ(DialogNameFilters(ParameterFilter),
              QStringList({"KR parameters backup files (*.par *.PAR)", "DOR package files (*.pac *.PAC)"}));
    EXPECT_EQ(DialogNameFilters("Comma Seprated Values (*.csv)|*.csv"), QStringList({"Comma Seprated Values (*.csv *.CSV)"}));
    EXPECT_EQ(DialogNameFilters("Ramp soak files|*.r$s"), QStringList({"Ramp soak files (*.r$s *.R$S)"}));
}

// Each row types a name and may pick a filter; the result is the full path with the extension
// RunFileDialog settled on.
TEST(FileDialogs, ASavedNameKeepsAnExtensionOfItsFilter) {
    TempDir dir("tccomm-file-dialogs");
    const QString folder = QString::fromStdString(dir.Path().string());
    const QString pac = QStringLiteral("DOR package files (*.pac *.PAC)");
    const struct {
        QString typed, filter;
        std::string saved;
    } cases[] = {
        {"plain", pac, "plain.pac"},
        {"plain", {}, "plain.par"},
        {"upper.PAC", {}, "upper.PAC"},
        {"other.txt", pac, "other.txt.pac"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDirectory(folder);
        // The dialog's own default suffix "rec" never appears in any expected name, so the
        // filter's extension wins over it.
        dialog.setDefaultSuffix(QStringLiteral("rec"));
        // ModalScript plays the user's part once the modal dialog is up: it chooses the typed path
        // and, where given, a filter.
        ModalScript script({ModalScript::Choose(folder + u'/' + c.typed, c.filter)});
        const auto chosen = RunFileDialog(dialog, ParameterFilter);
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, dir / c.saved);
        // RunFileDialog switches off Qt's overwrite question on the shared dialog.
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    }
    // Cancelled: nothing.
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    ModalScript script({});
    EXPECT_EQ(RunFileDialog(dialog, ParameterFilter), std::nullopt);
}

// A file named with the upper-case extension must be found and given back as its full path.
TEST(FileDialogs, AnOpenDialogGivesTheFullPathOfAFileThatIsThere) {
    TempDir dir("tccomm-file-dialogs-open");
    WriteFileBytes(dir / "set.PAR", {1});
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    ModalScript script({ModalScript::Choose(QString::fromStdString((dir / "set.PAR").string()))});
    EXPECT_EQ(RunFileDialog(dialog, ParameterFilter), dir / "set.PAR");
    // RunFileDialog puts the dialog in ExistingFile mode for opening, and installs both of the
    // filter's entries.
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog.nameFilters().size(), 2);
}

// Reproduces a user typing a name and pressing Enter. After the dialog closes, its name
// completer's popup must not still be open, even when the folder listing arrives late.
TEST(FileDialogs, NoNameCompletionIsLeftOpenAfterEnterClosedTheDialog) {
    TempDir dir("tccomm-file-dialogs-complete");
    for (const char* folder : {"listed", "unlisted"}) {
        std::filesystem::create_directory(dir / folder);
        WriteFileBytes(dir / folder / "plant.r$s", {1});
    }
    // One dialog for every use, as the program shares it.
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Reaches into Qt's non-native dialog for its file model and its name edit; fileNameEdit is
    // the object name Qt gives that edit.
    auto* model = dialog.findChild<QFileSystemModel*>();
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(model && edit && edit->completer());
    QStringList listed;
    // Records each folder the model finishes listing, so the test can wait for a listing, or
    // expect one that comes late.
    QObject::connect(model, &QFileSystemModel::directoryLoaded, [&](const QString& Path) { listed << Path; });
    const struct {
        const char* what;
        QFileDialog::AcceptMode mode;
        const char* folder;
        const char* typed;
    } cases[] = {
        {"opened from the list", QFileDialog::AcceptOpen, "listed", "plant.r$s"},
        {"saved from the list", QFileDialog::AcceptSave, "listed", "pla"},
        // The folder's listing may come only after the dialog has closed.
        {"saved before the folder is listed", QFileDialog::AcceptSave, "unlisted", "pla"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = QString::fromStdString((dir / c.folder).string());
        // Only the "listed" folder is waited for before typing; the "unlisted" row types while its
        // listing may still be pending.
        const bool listFirst = std::string(c.folder) == "listed";
        dialog.setAcceptMode(c.mode);
        // As a user does: the name typed into the dialog's edit, then Enter.
        ModalScript script({[&](QDialog& D) {
            // The dialog has to be the active window before typing, or the keys and the focus
            // checks below would go elsewhere.
            D.activateWindow();
            ASSERT_TRUE(PumpUntil([&] { return D.isActiveWindow(); }));
            dialog.setDirectory(folder);
            if (listFirst) {
                ASSERT_TRUE(PumpUntil([&] { return listed.contains(folder); }));
            }
            edit->clear();
            edit->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), edit);
            QTest::keyClicks(edit, QString::fromLatin1(c.typed));
            if (listFirst) {
                // Once the folder is listed, typing a prefix must bring up the completer popup,
                // which is what makes this case differ from the unlisted one.
                ASSERT_TRUE(edit->completer()->popup()->isVisible());
            }
            QWidget* popup = QApplication::activePopupWidget();
            // Return goes to the popup if one is open; that may only accept the completion, so a
            // second Return on the edit closes a dialog that is still visible.
            QTest::keyClick(popup ? popup : edit, Qt::Key_Return);
            if (D.isVisible()) QTest::keyClick(edit, Qt::Key_Return);
        }});
        const auto chosen = RunFileDialog(dialog, "KR ramp soak table files (*.r$s)|*.R$S");
        // Saving appends .r$s to what was typed, so "pla" becomes pla.r$s; opening gives the
        // completed plant.r$s unchanged.
        EXPECT_EQ(chosen, dir / c.folder / (std::string(c.typed) + (c.mode == QFileDialog::AcceptSave ? ".r$s" : "")));
        // Waits for the folder listing, including one that arrives only after the dialog closed,
        // then runs the events it triggers before checking the popup.
        EXPECT_TRUE(PumpUntil([&] { return listed.contains(folder); }));
        QCoreApplication::processEvents();
        EXPECT_FALSE(edit->completer()->popup()->isVisible());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

// RunFileDialog takes the window asking for the dialog. For the duration of the call it places the
// dialog over a visible stay-on-top window, then restores the dialog's own parent and flags.
TEST(FileDialogs, TheDialogStandsAboveAWindowThatStaysOnTopAndGoesBackAfterwards) {
    QWidget main, tool;
    QDialog editor;
    editor.setWindowFlag(Qt::WindowStaysOnTopHint);
    for (QWidget* w : std::initializer_list<QWidget*>{&main, &tool, &editor}) w->show();
    // The shared dialog belongs to main; each case checks that this parent and the original flags
    // are back after the call.
    QFileDialog dialog(&main);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const Qt::WindowFlags flags = dialog.windowFlags();
    // Asked for by the window under the editor, and by the editor itself.
    for (QWidget* over : std::initializer_list<QWidget*>{&tool, &editor}) {
        SCOPED_TRACE(over == &tool ? "tool" : "editor");
        ModalScript script({[&](QDialog& D) {
            // Whether the tool or the editor asked, the dialog is parented to the stay-on-top
            // editor and is stay-on-top itself while it runs.
            EXPECT_EQ(D.parentWidget(), &editor);
            EXPECT_TRUE(D.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            D.reject();
        }});
        EXPECT_EQ(RunFileDialog(dialog, ParameterFilter, over), std::nullopt);
        // Only one modal window was seen, so reparenting did not open a second dialog.
        EXPECT_EQ(script.Windows.size(), 1u);
        EXPECT_EQ(dialog.parentWidget(), &main);
        EXPECT_EQ(dialog.windowFlags(), flags);
    }
    // A minimised editor is not over anything.
    editor.showMinimized();
    ModalScript script({[&](QDialog& D) {
        EXPECT_EQ(D.parentWidget(), &tool);
        EXPECT_FALSE(D.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        D.reject();
    }});
    EXPECT_EQ(RunFileDialog(dialog, ParameterFilter, &tool), std::nullopt);
    EXPECT_EQ(script.Windows.size(), 1u);
}
