/*
 * Builds and checks Modbus ASCII and RTU frames for the simulated stations, and reads and appends
 * the big-endian words inside a PDU. Decoding strips the framing, verifies the LRC or CRC, drops
 * it and splits the rest into station, function and data; encoding appends a checksum,
 * complemented on request so it fails.
 */
#include "sim/modbus_frame.h"

#include "app/frame_helpers.h"

namespace {
bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

std::span<const uint8_t> AsBytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Station, function and data from the bytes before the checksum.
Frame Split(std::span<const uint8_t> bytes) {
    // Both decoders pass at least two bytes, station and function, so these indexes stay in range.
    return {bytes[0], {bytes[1], {bytes.begin() + 2, bytes.end()}}};
}

std::optional<Frame> DecodeAscii(std::string_view text) {
    // ':', station, function, LRC, CR LF at the least.
    if (text.size() < 9 || text.front() != ':' || !text.ends_with("\r\n")) return std::nullopt;
    const std::string_view hex = text.substr(1, text.size() - 3);
    if (hex.size() % 2 != 0) return std::nullopt;
    for (char c : hex)
        if (!IsUpperHex(c)) return std::nullopt;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(HexPairToByte(hex[i], hex[i + 1])));
    // The LRC covers ':' and the pairs before it, the same span EncodeFrame hands AsciiLrc.
    if (AsciiLrc(text.substr(0, text.size() - 4)) != bytes.back()) return std::nullopt;
    bytes.pop_back();
    return Split(bytes);
}

std::optional<Frame> DecodeRtu(std::string_view wire) {
    if (wire.size() < 4) return std::nullopt;
    const auto bytes = AsBytes(wire);
    const auto body = bytes.first(bytes.size() - 2);
    // Low byte first: trailing bytes 0x84 0x0A give 0x0A84.
    const uint16_t crc = static_cast<uint16_t>(bytes[bytes.size() - 2] | bytes.back() << 8);
    if (Crc16Modbus(body) != crc) return std::nullopt;
    return Split(body);
}
}  // namespace

Pdu ExceptionPdu(uint8_t function, uint8_t code) {
    return {static_cast<uint8_t>(function | 0x80), {code}};
}

uint16_t WordAt(std::span<const uint8_t> data, size_t at) {
    // A short buffer reads as 0 rather than failing: three data bytes read at offset 2 give 0.
    if (at + 2 > data.size()) return 0;
    return static_cast<uint16_t>(data[at] << 8 | data[at + 1]);
}

void AppendWord(std::vector<uint8_t>& data, uint16_t word) {
    data.push_back(static_cast<uint8_t>(word >> 8));
    data.push_back(static_cast<uint8_t>(word & 0xFF));
}

std::optional<Frame> DecodeFrame(FrameMode mode, std::string_view wire) {
    return mode == FrameMode::Ascii ? DecodeAscii(wire) : DecodeRtu(wire);
}

std::string EncodeFrame(FrameMode mode, const Frame& frame, bool spoilChecksum) {
    std::vector<uint8_t> bytes{frame.Station, frame.Body.Function};
    bytes.insert(bytes.end(), frame.Body.Data.begin(), frame.Body.Data.end());
    if (mode == FrameMode::Ascii) {
        std::string text = ":";
        for (uint8_t b : bytes) text += ByteToHex(b);
        const uint8_t lrc = AsciiLrc(text);
        return text + ByteToHex(spoilChecksum ? static_cast<uint8_t>(~lrc) : lrc) + "\r\n";
    }
    uint16_t crc = Crc16Modbus(bytes);
    // The complement of a 16-bit value never equals it, so the spoiled CRC always fails.
    if (spoilChecksum) crc = static_cast<uint16_t>(~crc);
    std::string wire(bytes.begin(), bytes.end());
    wire += static_cast<char>(crc & 0xFF);
    wire += static_cast<char>(crc >> 8);
    return wire;
}
