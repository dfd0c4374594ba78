#pragma once
// A controller's parameter image: the 256 bytes it gives one by one behind
// an image register. Most of them are its parameters, held in its
// registers: such a byte is read from the register that holds it, and a
// byte written into the image goes to that register, so that the image and
// the registers never disagree. The image keeps the other bytes itself.
#include <array>
#include <cstdint>
#include <optional>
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

// A register that a download writes from one image byte holds only what
// that byte carries: 0 to Most, or, Signed, the byte sign-extended (-128 to
// 127, which the download writes as 0 to 255).
struct HeldByte {
    uint16_t Register = 0;
    bool Signed = false;
    uint8_t Most = 0xFF;
};

class ParameterImage {
public:
    ParameterImage() = default;
    ParameterImage(std::vector<ImageLink> Links, std::vector<HeldByte> Bytes)
        : links_(std::move(Links)), bytes_(std::move(Bytes)) {}

    uint8_t Byte(const RegisterFile& Registers, uint8_t Index) const;
    // The byte reads back as written.
    void Store(RegisterFile& Registers, uint8_t Index, uint8_t Value);

    // What Register keeps when Value is written to it: Value itself, or the
    // byte sign-extended; nothing when the register holds one byte and
    // Value is more than it carries.
    std::optional<uint16_t> Kept(uint16_t Register, uint16_t Value) const;

private:
    std::array<uint8_t, 256> kept_{};
    std::vector<ImageLink> links_;
    std::vector<HeldByte> bytes_;
};

// The images of models 'A', 'B' (firmware V1.50 or later) and 'C': each byte
// that a download writes back into a register is that register's, as the
// download takes it (a word high byte first), and a register written from
// one byte holds that byte.
ParameterImage ParameterImageA();
ParameterImage ParameterImageB();
ParameterImage ParameterImageC();
