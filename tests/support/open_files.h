#pragma once
// What this process holds open: a device that is let go can come back under
// its name.
#include <unistd.h>

#include <filesystem>
#include <string>

// The descriptors of this process on Device (also once its node is gone).
inline int FilesOpenOn(const std::string& Device) {
    int n = 0;
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
        if (!ec && target.rfind(Device, 0) == 0 &&
            (target.size() == Device.size() || target.compare(Device.size(), 2, " (") == 0))
            ++n;
    }
    return n;
}
