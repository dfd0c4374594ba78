#pragma once
// The device copy's module state: the package loaded last outlives the
// window and is there again when the window is next opened. One instance,
// owned by the application.
#include <optional>
#include <string>

#include "tools/device_copy/copy_package.h"

struct CopyState {
    // The package last loaded whole.
    std::optional<CopyPackage> Package;
    // Its version, as the load told it.
    std::string CopyVersionText = "RUR V1.00";
};
