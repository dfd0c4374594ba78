/*
 * Connects the monitor's questions and file choices to the application's message-box and
 * file-dialog helpers. Text is converted from std::string to QString, and every dialog is parented
 * on the widget given at construction.
 */
#include "monitor/qt_monitor_dialogs.h"

#include <QString>

#include <utility>

#include "app/file_dialogs.h"
#include "app/message_box.h"

void QtMonitorDialogs::SetFileDialogs(DialogSource Open, DialogSource Save) {
    open_ = std::move(Open);
    save_ = std::move(Save);
}

bool QtMonitorDialogs::AskYesNo(const std::string& Text, const std::string& Caption) {
    return ::AskYesNo(parent_, QString::fromStdString(Text), QString::fromStdString(Caption));
}

bool QtMonitorDialogs::AskOkCancel(const std::string& Text) {
    return ::AskOkCancel(parent_, QString::fromStdString(Text));
}

std::optional<std::filesystem::path> QtMonitorDialogs::ChooseOpenFile(const std::string& Filter) {
    if (!open_) return std::nullopt;
    // The source is called on each choice, so the shared dialog is fetched anew every time instead
    // of being held here.
    return RunFileDialog(open_(), Filter, parent_);
}

std::optional<std::filesystem::path> QtMonitorDialogs::ChooseSaveFile(const std::string& Filter) {
    if (!save_) return std::nullopt;
    return RunFileDialog(save_(), Filter, parent_);
}
