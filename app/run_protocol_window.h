#pragma once
// The communication settings window as the main window opens it: created,
// shown modally and destroyed. The caller hands the main port to it and
// decodes the settings word afterwards.
#include <filesystem>

struct LinkState;
class LinkArbiter;
class TComPort;
class QWidget;

void RunProtocolWindow(QWidget* Parent, LinkState& State, LinkArbiter& Arbiter, TComPort& ComPortMain,
                       const std::filesystem::path& SettingsDir);
