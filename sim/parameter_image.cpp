/*
 * Maps a controller's 256-byte parameter image onto its registers. Each ImageLink ties the masked
 * bits of one image byte to the low or high byte of one register. Byte lays those register bits
 * over the image's own kept copy, and Store writes the byte to the kept copy and into every linked
 * register. Kept is separate: it limits what a register in the HeldByte table can hold. The three
 * model factories build their link tables through Links.
 */
#include "sim/parameter_image.h"

#include <cstdint>
#include <initializer_list>

namespace {
struct Held {
    uint8_t Offset;
    uint16_t Register;
};

// Bytes of a register's low byte, and words high byte first, by offset.
std::vector<ImageLink> Links(std::initializer_list<Held> Bytes, std::initializer_list<Held> Words,
                             std::initializer_list<ImageLink> Bits) {
    // Bit links come first and keep their own masks, while byte and word links cover the whole
    // byte. A word at offset 16 yields two links: 16 for its high byte and 17 for its low byte.
    std::vector<ImageLink> links(Bits);
    for (const Held& b : Bytes) links.push_back({b.Offset, b.Register});
    for (const Held& w : Words) {
        links.push_back({w.Offset, w.Register, true});
        links.push_back({static_cast<uint8_t>(w.Offset + 1), w.Register});
    }
    return links;
}
}  // namespace

uint8_t ParameterImage::Byte(const RegisterFile& Registers, uint8_t Index) const {
    // Bits that no link covers come from the kept copy, which Store sets, so unlinked bytes read
    // back as last written. An offset with two links, such as byte 10 of model A, takes each
    // link's bits from its own register.
    uint8_t byte = kept_[Index];
    for (const ImageLink& l : links_) {
        if (l.Offset != Index) continue;
        const uint16_t word = Registers.Get(l.Register);
        const auto held = static_cast<uint8_t>(l.High ? word >> 8 : word & 0xFF);
        byte = static_cast<uint8_t>((byte & ~l.Mask) | (held & l.Mask));
    }
    return byte;
}

void ParameterImage::Store(RegisterFile& Registers, uint8_t Index, uint8_t Value) {
    kept_[Index] = Value;
    for (const ImageLink& l : links_) {
        if (l.Offset != Index) continue;
        // The link's mask moves up to the register byte it names. A high link with mask 0xFF
        // touches only bits 8-15 and leaves the register's low byte as it was.
        const int shift = l.High ? 8 : 0;
        const auto mask = static_cast<uint16_t>(l.Mask << shift);
        const uint16_t word = Registers.Get(l.Register);
        Registers.Set(l.Register, static_cast<uint16_t>((word & ~mask) | ((Value << shift) & mask)));
    }
}

std::optional<uint16_t> ParameterImage::Kept(uint16_t Register, uint16_t Value) const {
    // The first entry for the register decides, and a register not in the table keeps any value.
    // When Signed, a Value from -128 to 255 (read as 16-bit signed) keeps its low byte
    // sign-extended, so 200 becomes 0xFFC8 (-56) and 0xFF80 stays -128. When unsigned, Most bounds
    // the value, so with Most 0x0F a 0x10 is refused.
    for (const HeldByte& b : bytes_) {
        if (b.Register != Register) continue;
        const auto signedValue = static_cast<int16_t>(Value);
        if (b.Signed && signedValue >= INT8_MIN && signedValue <= UINT8_MAX)
            return static_cast<uint16_t>(static_cast<int8_t>(Value & 0xFF));
        if (!b.Signed && Value <= b.Most) return Value;
        return std::nullopt;
    }
    return Value;
}

ParameterImage ParameterImageA() {
    return ParameterImage(
        Links({{11, 0x4731}, {12, 0x4710}, {13, 0x4711}, {14, 0x4715}, {15, 0x4716}, {28, 0x4712}, {29, 0x470E},
               {30, 0x4713}},
              {{0, 0x4701}, {2, 0x4702}, {4, 0x4703}, {6, 0x4704}, {8, 0x4705}, {16, 0x4706}, {18, 0x4707},
               {20, 0x4708}, {22, 0x4709}, {24, 0x470A}, {26, 0x470B}},
              // Byte 10: the communication switch in bit 0, bits 1-3 of the output settings.
              {{10, 0x470F, false, 0x0E}, {10, 0x471A, false, 0x01}}),
        // The I and PD offsets in whole units are signed.
        {{0x470E, true}, {0x4713, true}, {0x4710}, {0x4711}, {0x4712}, {0x4715}, {0x4716}, {0x4731},
         {0x470F, false, 0x0F}, {0x471A, false, 0x01}});
}

ParameterImage ParameterImageB() {
    return ParameterImage(
        Links({{13, 0x471E}, {14, 0x4718}, {15, 0x4719}, {16, 0x4720}, {17, 0x4721}, {18, 0x4722}, {19, 0x471A},
               {48, 0x471B}, {49, 0x471C}, {51, 0x471F}, {52, 0x1017}, {179, 0x4756}},
              {{0, 0x4706}, {2, 0x4707}, {4, 0x4708}, {6, 0x4709}, {8, 0x470A}, {10, 0x470B}, {20, 0x4704},
               {22, 0x4705}, {24, 0x4701}, {26, 0x470C}, {28, 0x470D}, {30, 0x470E}, {32, 0x470F}, {34, 0x4710},
               {36, 0x4713}, {38, 0x4714}, {40, 0x4711}, {42, 0x4712}, {56, 0x471D}},
              // Byte 12: the communication switch in bit 0, bits 1-6 of the settings word.
              {{12, 0x4717, false, 0x7E}, {12, 0x4726, false, 0x01}}),
        {{0x4718}, {0x4719}, {0x471A}, {0x471B}, {0x471C}, {0x471E}, {0x471F}, {0x4720}, {0x4721}, {0x4722},
         {0x1017}, {0x4756}, {0x4717, false, 0x7F}, {0x4726, false, 0x01}});
}

ParameterImage ParameterImageC() {
    return ParameterImage(
        Links({{14, 0x4718}, {15, 0x4719}, {16, 0x4720}, {17, 0x4721}, {48, 0x471B}, {49, 0x471C}, {54, 0x471A},
               {55, 0x471F}},
              {{0, 0x4706}, {2, 0x4707}, {4, 0x4708}, {6, 0x4709}, {20, 0x4704}, {22, 0x4705}, {24, 0x4701},
               {26, 0x470C}, {28, 0x470D}, {30, 0x470E}, {32, 0x470F}, {34, 0x4710}, {36, 0x4713}, {38, 0x4714},
               {40, 0x4711}, {42, 0x4712}, {100, 0x4702}, {102, 0x4703}},
              // Byte 12: bits 0-6 of the settings word.
              {{12, 0x4717, false, 0x7F}}),
        {{0x4718}, {0x4719}, {0x471A}, {0x471B}, {0x471C}, {0x471F}, {0x4720}, {0x4721}, {0x4717, false, 0x7F}});
}
