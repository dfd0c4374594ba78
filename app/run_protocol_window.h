#pragma once
// The communication settings window as the main window opens it: created,
// shown modally and destroyed. The caller hands the main port to it and
// decodes the settings word afterwards.
#include <filesystem>

#include "app/main_port_link.h"

struct LinkState;
class LinkArbiter;
class QWidget;

void RunProtocolWindow(QWidget* Parent, LinkState& State, LinkArbiter& Arbiter, const MainPortLink& MainPort,
                       const std::filesystem::path& SettingsDir);
