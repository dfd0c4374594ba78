#include "app/settings_file.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace {
constexpr int32_t kDefaultFormat = 0x24;  // 9600 baud, 7E1, ASCII

bool Usable(int32_t Code, const std::array<uint8_t, MaxComPort + 1>& ComPresent) {
    const int baudIndex = (Code >> 4) & 0x07;
    const int parity = (Code >> 2) & 0x03;
    const int32_t port = Code >> 8;
    return baudIndex <= 4 && parity <= 2 && port >= 1 && port <= MaxComPort && ComPresent[port] == 1;
}
}  // namespace

std::optional<int32_t> ReadSettingsFile(const std::filesystem::path& Dir,
                                        const std::array<uint8_t, MaxComPort + 1>& ComPresent) {
    std::ifstream in(Dir / SettingsFileName);
    long long value;
    if (!(in >> value) || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    const auto code = static_cast<int32_t>(value);
    if (!Usable(code, ComPresent)) return std::nullopt;
    return code;
}

bool WriteSettingsFile(const std::filesystem::path& Dir, int32_t Code) {
    const std::filesystem::path target = Dir / SettingsFileName;
    std::filesystem::path temp = target;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << Code;
        out.flush();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) std::filesystem::remove(temp, ec);
    return !ec;
}

int32_t DefaultProtocolCode(const std::array<uint8_t, MaxComPort + 1>& ComPresent) {
    int port = MaxComPort + 1;
    for (int n = 0; n <= MaxComPort; ++n) {
        if (ComPresent[n] == 1) {
            port = n;
            break;
        }
    }
    return port * 256 + kDefaultFormat;
}
