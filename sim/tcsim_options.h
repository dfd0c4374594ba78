#pragma once
// The command line of tcsim, kept apart from the program so it can be
// checked without starting one.
#include "sim/boot_loader.h"
#include "sim/fault_set.h"
#include "sim/controller_models.h"
#include "sim/line_format.h"
#include "sim/station.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct StationOptions {
    uint8_t Address = 1;
    LineFormat Format;
    std::vector<std::pair<uint16_t, uint16_t>> Registers;  // address, value
    FaultSet Faults;
    // The process value moves with time.
    bool MovingPv = false;
    std::optional<ControllerModel> Model;  // a controller the monitor can poll
    // A station of a model takes the protocol change too, where its own
    // parameters are; one without a model always does.
    bool ProtocolChange = false;
    bool operator==(const StationOptions&) const = default;
};

struct TcsimOptions {
    bool Help = false;
    std::vector<StationOptions> Stations;
    // The line's controller has a boot loader, with these faults.
    std::optional<BootStart> BootLoader;
    ::BootFaults BootLoaderFaults;
    // The line carries each character in the time its bits take.
    bool Paced = false;
    // A path that names the line from run to run (sim/served_link.h);
    // empty for none.
    std::string Link;
    std::string Error;  // empty when the arguments were good
};

// The arguments after the program name.
TcsimOptions ParseTcsimArgs(const std::vector<std::string>& args);
std::string TcsimUsage();

// The station as the options describe it: its model's registers, or
// without a model the default ones.
Station MakeStation(const StationOptions& options);
