#pragma once
// The tools' use of the main window's shared file dialogs. Filters are
// written as the program's texts have them, "Text (*.ext)|*.EXT"; the
// dialog lists the extension in both cases.
#include <filesystem>
#include <optional>
#include <string_view>

#include <QString>

class QFileDialog;
class QWidget;

// "KR Menu setting files (*.m$s)|*.M$S" gives "KR Menu setting files
// (*.m$s *.M$S)": the text before the brackets, then each pattern of the
// brackets and after the bar, in lower and in upper case, once each.
QString NameFilterOf(std::string_view Filter);

// Shows the dialog over Owner, the window that asks (one that stays on top
// would hide it otherwise), with the filter (names typed without an
// extension get the filter's), and gives the full path chosen, or nothing
// when it is cancelled. A save dialog does not ask about an existing file:
// the tool asks in its own words.
std::optional<std::filesystem::path> ChooseFile(QFileDialog& Dialog, std::string_view Filter, QWidget& Owner);
