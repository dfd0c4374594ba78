#pragma once
// The shared file dialogs under a tool's filter. A tool writes its filter as
// the program's message strings have it: description and pattern pairs
// joined by '|', "KR parameters backup files (*.par)|*.PAR|DOR package
// files (*.pac)|*.PAC".
#include <QStringList>

#include <filesystem>
#include <optional>
#include <string_view>

class QFileDialog;
class QWidget;

// The dialog's name filters for Filter: each description with its patterns
// in both cases, "KR parameters backup files (*.par *.PAR)".
QStringList DialogNameFilters(std::string_view Filter);

// Shows the dialog modally under Filter and gives the full path chosen, or
// nothing when the user cancels. An open dialog takes only a file that
// exists. A save dialog asks nothing about a file that exists (the tool
// does), and a name without an extension of the filters gets the one of the
// filter selected, so that the file is found again under its filter.
// While it runs, the dialog stands over the window Over (the tool's), when
// given, or over a window that stays on top of the others (an editor) when
// one is shown, and goes back to its owner afterwards.
std::optional<std::filesystem::path> RunFileDialog(QFileDialog& Dialog, std::string_view Filter,
                                                   QWidget* Over = nullptr);
