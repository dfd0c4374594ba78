#pragma once
// The firmware update's module state: the file opened last outlives the
// window and is there again, ready to send, when the window is next opened.
// One instance, owned by the application.
#include <filesystem>
#include <optional>

#include "tools/firmware/firmware_file.h"

struct LoadedFirmware {
    std::filesystem::path FileName;
    FirmwareHeader Header;
    FirmwareImage Image;
};

struct FirmwareState {
    // The file last opened, when it was whole; nothing after a file that
    // could not be read or failed its checks.
    std::optional<LoadedFirmware> File;
};
