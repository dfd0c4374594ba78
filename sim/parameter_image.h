#pragma once
// A controller's parameter image: the 256 bytes it gives one by one behind
// an image register. Most of them are its parameters, held in its
// registers: such a byte is read from the register that holds it, and a
// byte written into the image goes to that register, so that the image and
// the registers never disagree. The image keeps the other bytes itself.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "sim/register_file.h"

// The bits Mask of image byte Offset are those of one byte of Register: its
// high byte when High, else its low byte.
struct ImageLink {
    uint8_t Offset = 0;
    uint16_t Register = 0;
    bool High = false;
    uint8_t Mask = 0xFF;
};

class ParameterImage {
public:
    ParameterImage() = default;
    explicit ParameterImage(std::vector<ImageLink> Links) : links_(std::move(Links)) {}

    uint8_t Byte(const RegisterFile& Registers, uint8_t Index) const;
    // The byte reads back as written.
    void Store(RegisterFile& Registers, uint8_t Index, uint8_t Value);

private:
    std::array<uint8_t, 256> kept_{};
    std::vector<ImageLink> links_;
};

// The images of models 'A', 'B' (firmware V1.50 or later) and 'C': each byte
// that a download writes back into a register is that register's, as the
// download takes it (a word high byte first).
ParameterImage ParameterImageA();
ParameterImage ParameterImageB();
ParameterImage ParameterImageC();
