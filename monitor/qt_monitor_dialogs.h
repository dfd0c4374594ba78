#pragma once
// The monitor's questions as message boxes, and its file dialogs as the
// main window's shared ones.
#include <functional>

#include "monitor/monitor_dialogs.h"

class QFileDialog;
class QWidget;

class QtMonitorDialogs : public MonitorDialogs {
public:
    using DialogSource = std::function<QFileDialog&()>;

    explicit QtMonitorDialogs(QWidget* Parent) : parent_(Parent) {}

    // The shared open and save dialogs; until they are given, choosing a
    // file finds nothing to choose from and is cancelled.
    void SetFileDialogs(DialogSource Open, DialogSource Save);

    bool AskYesNo(const std::string& Text, const std::string& Caption) override;
    bool AskOkCancel(const std::string& Text) override;
    std::optional<std::filesystem::path> ChooseOpenFile(const std::string& Filter) override;
    std::optional<std::filesystem::path> ChooseSaveFile(const std::string& Filter) override;

private:
    QWidget* parent_;
    DialogSource open_;
    DialogSource save_;
};
