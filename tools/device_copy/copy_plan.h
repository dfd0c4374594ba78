#pragma once
// The writes of a device copy: the model C download plan over the
// package's buffer (steps 0-26, 25 and 26 only when the package's byte 15
// is 2), then the station address and line format (step 27, always last).
// Widget-free.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/comm_settings.h"
#include "tools/device_copy/copy_package.h"

// The station to write (CopyDestAddress) as typed: decimal digits of an
// address from 1 to 247; nothing for any other text.
std::optional<uint8_t> CopyDestAddressOf(std::string_view Text);

struct CopyWrite {
    int Step = 0;  // CopyStep: the step number, moved on past the steps left out
    uint16_t Register = 0;
    uint16_t Value = 0;
    bool operator==(const CopyWrite&) const = default;
};

// The write of step Step, or of the first after it that the package does
// not leave out. Step runs 0 to CopyLastStep.
CopyWrite PlanCopyStep(const CopyPackage& Package, int Step);

// The function 06 request to Station, framed for the line.
std::vector<uint8_t> CopyFrame(CommMode Mode, uint8_t Station, const CopyWrite& Write);

// A frame as the window shows it: ASCII as its text without CR LF, RTU as
// hex pairs.
std::string CopyFrameText(CommMode Mode, std::span<const uint8_t> Frame);
