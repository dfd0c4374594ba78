#pragma once
// The COM ports present: port numbers and the device path behind each.
#include <optional>
#include <string>
#include <vector>

struct PortEntry {
    unsigned Number;
    std::string Path;
};

class PortCatalog {
public:
    // The most port numbers the layer takes.
    static constexpr unsigned MaxNumber = 255;

    // ports: the value of TCCOMM_PORTS ("1=/dev/ttyUSB0,3=/tmp/com3"), which
    // when given is the whole list, entries numbered above maxNumber refused;
    // otherwise the serial devices found under sysRoot (the sysfs mount) are
    // numbered from 1, with paths in devRoot.
    PortCatalog(const std::optional<std::string>& ports, const std::string& sysRoot,
                const std::string& devRoot, unsigned maxNumber = MaxNumber);

    // The catalog of this machine: TCCOMM_PORTS, /sys and /dev.
    static PortCatalog FromSystem(unsigned maxNumber = MaxNumber);

    // In ascending port number.
    const std::vector<PortEntry>& Ports() const { return ports_; }
    // Empty when the port is not present.
    std::string PathOf(unsigned number) const;
    bool Exists(unsigned number) const;
    // The refused TCCOMM_PORTS entries, one line each; empty when none.
    const std::string& Error() const { return error_; }

private:
    void ParseList(const std::string& list, unsigned maxNumber);
    void ScanDevices(const std::string& sysRoot, const std::string& devRoot);

    std::vector<PortEntry> ports_;
    std::string error_;
};
