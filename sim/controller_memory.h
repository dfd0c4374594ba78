#pragma once
// What a controller keeps behind its registers: its parameter image, which
// it steps through behind one register or two, and the unlock that some
// writes need. A station serves them once ServeControllerMemory has been
// called.
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/modbus_frame.h"
#include "sim/parameter_image.h"

class Station;

// The value written to the unlock register that unlocks the controller
// until its next write.
inline constexpr uint16_t SimUnlockValue = 0x7E51;

struct ImageRegister {
    uint16_t Register = 0;
    // The byte the next read answers; each read answers (index << 8) | byte
    // and moves on, round the image.
    uint8_t Index = 0;
    // A write of (index << 8) | byte stores the byte, right after the
    // unlock only.
    bool Writable = false;
};

struct ControllerMemory {
    // The register that takes the unlock value; 0 for none.
    uint16_t UnlockRegister = 0;
    bool Unlocked = false;
    // The calibration registers, written right after the unlock only;
    // Last 0 for none.
    uint16_t CalibrationFirst = 0, CalibrationLast = 0;
    // The image behind every image register.
    ParameterImage Parameters;
    std::vector<ImageRegister> Images;

    ImageRegister* Image(uint16_t Register);
    // Every write locks the controller again, whichever handler took it,
    // but the unlock write that was taken.
    void AfterWrite(const Pdu& Request, const std::optional<Pdu>& Answer);
};

// Functions 3 and 6 of the station go through its memory first: a read of
// one image register, the unlock write, an image or calibration write, a
// write of a register that holds one image byte; everything else reaches
// its register file.
void ServeControllerMemory(Station& S);
