#pragma once
// The monitor's questions and file dialogs answered by the test: each
// question is noted and answered as set; each file dialog gives the next
// path queued, or is cancelled when none is.
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "monitor/monitor_dialogs.h"

class FakeDialogs : public MonitorDialogs {
public:
    bool AskYesNo(const std::string& Text, const std::string& Caption) override {
        asked.push_back(Text + " / " + Caption);
        return yes;
    }
    bool AskOkCancel(const std::string& Text) override {
        asked.push_back(Text);
        if (whileAsked) whileAsked();
        return ok;
    }
    std::optional<std::filesystem::path> ChooseOpenFile(const std::string& Filter) override { return Next(Filter); }
    std::optional<std::filesystem::path> ChooseSaveFile(const std::string& Filter) override { return Next(Filter); }

    bool yes = true;
    bool ok = true;
    std::deque<std::filesystem::path> files;
    std::vector<std::string> asked;
    std::string filter;
    // What happens while the question is open (polling goes on).
    std::function<void()> whileAsked;

private:
    std::optional<std::filesystem::path> Next(const std::string& Filter) {
        filter = Filter;
        if (files.empty()) return std::nullopt;
        std::filesystem::path next = files.front();
        files.pop_front();
        return next;
    }
};
