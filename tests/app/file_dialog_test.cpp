// The filters of the shared file dialogs.
#include "app/file_dialog.h"

#include <gtest/gtest.h>

#include "app/message_strings.h"

// NameFilterOf turns a "text|pattern" filter into Qt's "text (patterns)" form and lists the
// extension in lower case, then upper case.
TEST(FileDialog, FiltersListTheExtensionInBothCases) {
    const struct {
        const char* filter;
        // The expected Qt filter string, compared exactly.
        const char* shown;
    } cases[] = {
        {MsgMenuFileFilter, "KR Menu setting files (*.m$s *.M$S)"},
        {MsgCsvFileFilter, "Comma Seprated Values (*.csv *.CSV)"},
        {MsgParFileFilter, "KR parameters backup files (*.par *.PAR)"},
        {"Plain|*.Txt", "Plain (*.txt *.TXT)"},
    };
    // The last row starts from mixed-case "*.Txt" and expects "*.txt *.TXT", so the case given in
    // the pattern does not carry over.
    for (const auto& c : cases) EXPECT_EQ(NameFilterOf(c.filter).toStdString(), c.shown) << c.filter;
}
