#pragma once
// The monitor's modal questions and file dialogs, asked from its menu
// handlers (never from the port's handler). The window implements them;
// tests answer them.
#include <filesystem>
#include <optional>
#include <string>

class MonitorDialogs {
public:
    virtual ~MonitorDialogs() = default;
    // Yes and No under Caption; true for Yes.
    virtual bool AskYesNo(const std::string& Text, const std::string& Caption) = 0;
    // OK and Cancel; true for OK.
    virtual bool AskOkCancel(const std::string& Text) = 0;
    // The shared open and save dialogs under Filter (description and
    // pattern pairs joined by '|'): the full path chosen, or nothing when
    // the user cancels.
    virtual std::optional<std::filesystem::path> ChooseOpenFile(const std::string& Filter) = 0;
    virtual std::optional<std::filesystem::path> ChooseSaveFile(const std::string& Filter) = 0;
};
