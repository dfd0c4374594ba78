/*
 * Converts between bytes and the upper-case hex text of Modbus frames, and computes their LRC and
 * CRC-16 checks.
 */
#include "app/frame_helpers.h"

#include <algorithm>

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexDigit(char c) {
    // ':' follows '9' and 'A' - '7' is 10, so 'F' gives 15.
    return c < ':' ? c - '0' : c - '7';
}
}  // namespace

int HexPairToByte(char hi, char lo) {
    return HexDigit(hi) * 16 + HexDigit(lo);
}

std::string ByteToHex(uint8_t b) {
    return {kHexDigits[b >> 4], kHexDigits[b & 0x0F]};
}

uint8_t AsciiLrc(std::string_view text) {
    // ":0103" has 5 characters, so 2 pairs: 0x01 + 0x03 = 4, and 0 - 4 keeps 0xFC in the low byte.
    const size_t pairs = text.empty() ? 0 : (text.size() - 1) / 2;
    unsigned sum = 0;
    for (size_t i = 0; i < pairs; ++i)
        sum += static_cast<unsigned>(HexPairToByte(text[2 * i + 1], text[2 * i + 2]));
    return static_cast<uint8_t>(0u - sum);
}

uint16_t Crc16Modbus(std::span<const uint8_t> bytes) {
    uint16_t crc = 0xFFFF;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

void HexTextToBytes(std::span<uint8_t> buf, size_t n) {
    // A buffer of 5 characters holds the leading character and 2 pairs, so n is at most 2.
    const size_t fits = buf.empty() ? 0 : (buf.size() - 1) / 2;
    n = std::min(n, fits);
    // Byte i lands before pair i + 1 is read, so working in place is safe.
    for (size_t i = 0; i < n; ++i)
        buf[i] = static_cast<uint8_t>(
            HexPairToByte(static_cast<char>(buf[2 * i + 1]), static_cast<char>(buf[2 * i + 2])));
}

std::string BytesToHexLine(std::span<const uint8_t> bytes) {
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) line += ',';
        line += ByteToHex(bytes[i]);
    }
    line += "\r\n";
    return line;
}
