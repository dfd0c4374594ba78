// The shared file dialogs under a tool's filter: both cases of each
// extension listed, the full path given back, and a saved name that keeps
// an extension of its filter.
#include "app/file_dialogs.h"

#include <QFileDialog>
#include <gtest/gtest.h>

#include "tests/support/modal_script.h"
#include "tests/support/temp_dir.h"

namespace {
const char ParameterFilter[] = "KR parameters backup files (*.par)|*.PAR|DOR package files (*.pac)|*.PAC";
}

TEST(FileDialogs, FiltersListBothCasesOfEachExtension) {
    EXPECT_EQ(DialogNameFilters(ParameterFilter),
              QStringList({"KR parameters backup files (*.par *.PAR)", "DOR package files (*.pac *.PAC)"}));
    EXPECT_EQ(DialogNameFilters("Comma Seprated Values (*.csv)|*.csv"), QStringList({"Comma Seprated Values (*.csv *.CSV)"}));
    EXPECT_EQ(DialogNameFilters("Ramp soak files|*.r$s"), QStringList({"Ramp soak files (*.r$s *.R$S)"}));
}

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
        dialog.setDefaultSuffix(QStringLiteral("rec"));
        ModalScript script({ModalScript::Choose(folder + u'/' + c.typed, c.filter)});
        const auto chosen = RunFileDialog(dialog, ParameterFilter);
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, dir / c.saved);
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    }
    // Cancelled: nothing.
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    ModalScript script({});
    EXPECT_EQ(RunFileDialog(dialog, ParameterFilter), std::nullopt);
}

TEST(FileDialogs, AnOpenDialogGivesTheFullPathOfAFileThatIsThere) {
    TempDir dir("tccomm-file-dialogs-open");
    WriteFileBytes(dir / "set.PAR", {1});
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    ModalScript script({ModalScript::Choose(QString::fromStdString((dir / "set.PAR").string()))});
    EXPECT_EQ(RunFileDialog(dialog, ParameterFilter), dir / "set.PAR");
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog.nameFilters().size(), 2);
}
