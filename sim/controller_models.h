#pragma once
// Simulated temperature controllers of the models the monitor knows: each
// answers the identify function 0x67 and holds the registers of its map
// (model 'A' 0x4700-0x4733; the others 0x4700-0x477F, model 'C' without a
// decimal point at 0x4725, model 'G' also 0x1000-0x11FF), with values a
// controller could hold (25.3 degrees C measured, 30.0 set, output 1 at
// 45.0 %, one decimal). Functions 3 and 6 work as on any station,
// exceptions included. Models 'A' (0x472F), 'B' and 'C' (0x474C) give their
// parameter image through one register, made of their registers as a
// download writes it back (sim/parameter_image.h), and their values are
// those a download of their own upload writes again; a register written
// from one image byte refuses a value beyond it. Model 'B' takes image
// bytes there right after the unlock (0x7E51 to 0x472A; 0x471B for model
// 'A'), and every model its output types and calibration (0x4730-0x4738;
// model 'A' 0x4720-0x4727). Every write locks the controller again.
// Each model but 'A' holds its ramp/soak programs (sim/ramp_programs.h).
#include "sim/line_format.h"
#include "sim/station.h"

#include <cstdint>
#include <optional>
#include <string_view>

enum class ControllerModel {
    A,
    B,
    C,  // unlocked (security state 8), no keys; its security as sim/security_keys.h says
    G,  // with the menu level/hide settings (sim/menu_settings.h)
    OlderA,           // a model A that answers the identify function with 0x77
    OlderAException,  // a model A that refuses the identify function (0xE7)
};

// The identify function and its register block.
namespace controller_identity {
constexpr uint8_t Function = 0x67;
constexpr uint16_t Register = 0x0012;
constexpr uint16_t Words = 3;
}  // namespace controller_identity

Station MakeController(uint8_t Address, const LineFormat& Format, ControllerModel Model);

// "A", "B", "C", "G", "A-old", "A-refuse"; nothing for another name.
std::optional<ControllerModel> ControllerModelNamed(std::string_view Name);
