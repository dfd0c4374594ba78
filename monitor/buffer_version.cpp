/*
 * Writes and checks the four-byte trailer that follows the 256-byte controller image, and copies
 * its fields into a fixed-layout version text; the setter derives the check byte from the three
 * bytes it has just written.
 */
#include "monitor/buffer_version.h"

namespace {
constexpr int ModelByte = 256;
constexpr size_t VersionTextLength = 9;

// The sum of the model, major and minor bytes, kept to eight bits: 'B' (66) + 1 + 0x60 (96) gives
// 163.
uint8_t CheckByte(std::span<const uint8_t> Image) {
    return static_cast<uint8_t>(Image[ModelByte] + Image[ModelByte + 1] + Image[ModelByte + 2]);
}
}  // namespace

void FormatBufferVersion(std::string& Text, const ParameterBytes& Buffer) {
    // Short text is padded with spaces so that indexes 2 through 8 exist.
    if (Text.size() < VersionTextLength) Text.resize(VersionTextLength, ' ');
    Text[2] = static_cast<char>(Buffer[ModelByte]);
    Text[5] = static_cast<char>('0' + Buffer[ModelByte + 1]);
    Text[7] = static_cast<char>('0' + (Buffer[ModelByte + 2] >> 4));
    Text[8] = static_cast<char>('0' + (Buffer[ModelByte + 2] & 0x0F));
}

void SetBufferTrailer(std::span<uint8_t> Image, uint8_t Model, uint16_t Firmware) {
    Image[ModelByte] = Model;
    Image[ModelByte + 1] = static_cast<uint8_t>(Firmware >> 8);
    Image[ModelByte + 2] = static_cast<uint8_t>(Firmware & 0xFF);
    Image[ModelByte + 3] = CheckByte(Image);
}

bool BufferTrailerHolds(std::span<const uint8_t> Image) { return Image[ModelByte + 3] == CheckByte(Image); }
