/*
 * Builds the port list either from a TCCOMM_PORTS text or by scanning the sysfs tty class, then
 * sorts it by number so Ports is ascending. The list path keeps only well-formed, absolute,
 * unduplicated entries and adds one line to error_ per refusal; the scan numbers the devices it
 * finds from 1 in group order. PathOf and Exists search the entries linearly.
 */
#include "platform/port_catalog.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <tuple>

namespace fs = std::filesystem;

namespace {
std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    // Spans first to last non-blank: for "  a b " first is 2 and last is 4, so length 3 gives "a
    // b".
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Digits only, nothing else; false on anything else or overflow.
bool ParseNumber(std::string_view s, unsigned long& value) {
    // The digit check refuses signs and blanks; from_chars then catches overflow.
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size();
}

// Device groups in numbering order.
enum Group { SerialUart, UsbSerial, UsbModem, Other };

struct Found {
    Group group;
    unsigned long number;  // within a numbered group
    std::string name;
};

// A numbered name: the prefix followed by digits only.
bool Numbered(const std::string& name, std::string_view prefix, unsigned long& number) {
    // Digits must follow the prefix: "ttyS0" gives 0, while "ttyS" and "ttyS0a" are not numbered.
    return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
           ParseNumber(std::string_view(name).substr(prefix.size()), number);
}

// A ttyS line exists for every possible UART; only a detected one has a type.
bool HasUart(const fs::path& ttyDir) {
    // A missing type file reads as empty text and so counts as no UART.
    std::ifstream in(ttyDir / "type");
    std::string text;
    std::getline(in, text);
    unsigned long type;
    return ParseNumber(Trim(text), type) && type != 0;
}
}  // namespace

PortCatalog::PortCatalog(const std::optional<std::string>& ports, const std::string& sysRoot,
                         const std::string& devRoot, unsigned maxNumber) {
    // A given list, even an empty one, replaces the scan entirely; its cap never exceeds
    // MaxNumber.
    if (ports)
        ParseList(*ports, std::min(maxNumber, MaxNumber));
    else
        ScanDevices(sysRoot, devRoot);
    // Numbers are unique, so the sort fully orders a list given as "3=...,1=...".
    std::sort(ports_.begin(), ports_.end(),
              [](const PortEntry& a, const PortEntry& b) { return a.Number < b.Number; });
}

PortCatalog PortCatalog::FromSystem(unsigned maxNumber) {
    const char* ports = std::getenv("TCCOMM_PORTS");
    return PortCatalog(ports ? std::optional<std::string>(ports) : std::nullopt, "/sys", "/dev", maxNumber);
}

void PortCatalog::ParseList(const std::string& list, unsigned maxNumber) {
    // Refusals append newline-separated lines to error_; parsing goes on with the next entry.
    auto refuse = [this](std::string_view entry, const std::string& why) {
        if (!error_.empty()) error_ += '\n';
        error_ += "TCCOMM_PORTS entry \"" + std::string(entry) + "\" refused: " + why;
    };
    std::string_view rest(list);
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        const std::string_view entry = Trim(rest.substr(0, comma));
        // With no comma left this is the last entry; blanks from ",," or a trailing comma are
        // skipped.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (entry.empty()) continue;

        const auto eq = entry.find('=');
        if (eq == std::string_view::npos) {
            refuse(entry, "it is not <number>=<path>");
            continue;
        }
        unsigned long number;
        // With the default cap, "0=/dev/x" and "300=/dev/x" are refused just like non-digits.
        if (!ParseNumber(Trim(entry.substr(0, eq)), number) || number < 1 || number > maxNumber) {
            refuse(entry, "the port number must be 1 to " + std::to_string(maxNumber));
            continue;
        }
        const std::string_view path = Trim(entry.substr(eq + 1));
        if (path.empty()) {
            refuse(entry, "the device path is empty");
            continue;
        }
        if (path.front() != '/') {
            refuse(entry, "the device path must be absolute");
            continue;
        }
        // The first entry for a number wins.
        if (Exists(static_cast<unsigned>(number))) {
            refuse(entry, "port " + std::to_string(number) + " is listed twice");
            continue;
        }
        ports_.push_back({static_cast<unsigned>(number), std::string(path)});
    }
}

void PortCatalog::ScanDevices(const std::string& sysRoot, const std::string& devRoot) {
    const fs::path classDir = fs::path(sysRoot) / "class" / "tty";
    std::vector<Found> found;
    std::error_code ec;
    // A missing directory or an iteration error ends the scan quietly with what was found so far.
    for (fs::directory_iterator it(classDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Consoles and pseudo-terminals have no device behind them.
        std::error_code missing;
        if (!fs::exists(it->path() / "device", missing)) continue;
        Found f{Other, 0, name};
        if (Numbered(name, "ttyS", f.number)) {
            // An undetected ttyS line is dropped; names outside the three groups keep number 0 and
            // sort by name.
            if (!HasUart(it->path())) continue;
            f.group = SerialUart;
        } else if (Numbered(name, "ttyUSB", f.number)) {
            f.group = UsbSerial;
        } else if (Numbered(name, "ttyACM", f.number)) {
            f.group = UsbModem;
        }
        found.push_back(f);
    }
    // Numbers compare as numbers, so ttyS1, ttyUSB2, ttyUSB10 and ttyACM0 become ports 1 to 4 in
    // that order.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return std::tie(a.group, a.number, a.name) < std::tie(b.group, b.number, b.name);
    });
    unsigned number = 0;
    for (const Found& f : found)
        ports_.push_back({++number, (fs::path(devRoot) / f.name).string()});
}

std::string PortCatalog::PathOf(unsigned number) const {
    for (const PortEntry& p : ports_)
        if (p.Number == number) return p.Path;
    return {};
}

bool PortCatalog::Exists(unsigned number) const { return !PathOf(number).empty(); }
