#pragma once
// A simulated line behind a device name that stays, as the system keeps a
// name (a symbolic link) for a USB adapter: its simulator can end, which
// hangs the program's port up as pulling the adapter out does, and start
// again behind the same name.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "sim/sim_bus.h"

class VanishingLine {
public:
    // The name is made in Folder; Stations go on each new simulator.
    VanishingLine(const std::filesystem::path& Folder, std::function<void(SimBus&)> Stations)
        : path_((Folder / "ttyTCSIM").string()), stations_(std::move(Stations)) {
        Plug();
    }
    ~VanishingLine() { std::filesystem::remove(path_); }
    VanishingLine(const VanishingLine&) = delete;
    VanishingLine& operator=(const VanishingLine&) = delete;

    // The name the program opens.
    const std::string& Path() const { return path_; }
    // The device behind the name now; empty while pulled out.
    std::string Device() const { return bus_ ? bus_->SlavePath() : std::string(); }
    SimBus& Bus() { return *bus_; }

    // The simulator ends: the program's side of the line hangs up, and the
    // name goes, as the system takes an adapter's name away (left, it could
    // point at another program's pseudo-terminal of the same number).
    void Pull() {
        bus_.reset();
        std::filesystem::remove(path_);
    }
    // A new simulator, behind the same name.
    void Plug() {
        bus_ = std::make_unique<SimBus>();
        stations_(*bus_);
        bus_->Start();
        std::filesystem::remove(path_);
        std::filesystem::create_symlink(bus_->SlavePath(), path_);
    }

private:
    std::string path_;
    std::function<void(SimBus&)> stations_;
    std::unique_ptr<SimBus> bus_;
};
