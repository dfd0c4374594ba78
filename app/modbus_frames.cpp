/*
 * Frames Modbus requests for the line and takes replies apart, in ASCII or RTU as CommMode picks
 * at each call. ReadAscii and ReadRtu leave a reply Malformed until its shape is right, then
 * report None or Checksum and keep the body either way. AnswerLengthOf reads a request as framed
 * to foresee the length of its answer.
 */
#include "app/modbus_frames.h"

#include <string>
#include <string_view>

#include "app/frame_helpers.h"

namespace {
// Station and function.
constexpr size_t kLeastBody = 2;

// Value of a hex digit of either case; -1 for any other byte.
int HexDigit(uint8_t C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    return -1;
}

ModbusReply ReadAscii(std::span<const uint8_t> Raw) {
    ModbusReply reply;
    if (Raw.size() < 3 || Raw.front() != ':' || Raw[Raw.size() - 2] != '\r' || Raw.back() != '\n') return reply;
    const auto hex = Raw.subspan(1, Raw.size() - 3);
    if (hex.size() % 2 != 0 || hex.size() / 2 < kLeastBody + 1) return reply;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = HexDigit(hex[i]);
        const int lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return reply;
        bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    // The LRC makes the sum of all bytes 0.
    uint8_t sum = 0;
    // Example: bytes 01 03 and LRC FC sum to 0x100, which wraps to 0. The LRC is dropped only
    // after it has been summed.
    for (const uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
    bytes.pop_back();
    reply.Result = sum == 0 ? ModbusReply::Fault::None : ModbusReply::Fault::Checksum;
    reply.Body = std::move(bytes);
    return reply;
}

// The station, function and data of a request as it goes on the line.
std::vector<uint8_t> RequestBody(CommMode Mode, std::span<const uint8_t> Request) {
    if (Mode == CommMode::Rtu) return {Request.begin(), Request.end()};
    std::vector<uint8_t> bytes;
    // In ASCII the ':' is skipped and pairs decode until a non-hex byte such as the CR; the LRC
    // pair decodes too.
    for (size_t i = 1; i + 1 < Request.size(); i += 2) {
        const int hi = HexDigit(Request[i]);
        const int lo = HexDigit(Request[i + 1]);
        if (hi < 0 || lo < 0) break;
        bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return bytes;
}

ModbusReply ReadRtu(std::span<const uint8_t> Raw) {
    ModbusReply reply;
    if (Raw.size() < kLeastBody + 2) return reply;
    const auto body = Raw.first(Raw.size() - 2);
    // The CRC comes low byte first.
    const uint16_t crc = static_cast<uint16_t>(Raw[Raw.size() - 2] | Raw.back() << 8);
    reply.Result = Crc16Modbus(body) == crc ? ModbusReply::Fault::None : ModbusReply::Fault::Checksum;
    reply.Body.assign(body.begin(), body.end());
    return reply;
}
}  // namespace

std::vector<uint8_t> FrameRequest(CommMode Mode, std::span<const uint8_t> Body) {
    std::vector<uint8_t> frame;
    if (Mode == CommMode::Rtu) {
        frame.assign(Body.begin(), Body.end());
        const uint16_t crc = Crc16Modbus(Body);
        frame.push_back(static_cast<uint8_t>(crc & 0xFF));
        frame.push_back(static_cast<uint8_t>(crc >> 8));
        return frame;
    }
    std::string text = ":";
    for (const uint8_t b : Body) text += ByteToHex(b);
    text += ByteToHex(AsciiLrc(text)) + "\r\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}

ModbusReply ReadReply(CommMode Mode, std::span<const uint8_t> Raw) {
    return Mode == CommMode::Rtu ? ReadRtu(Raw) : ReadAscii(Raw);
}

size_t AnswerLengthOf(CommMode Mode, std::span<const uint8_t> Request) {
    const std::vector<uint8_t> body = RequestBody(Mode, Request);
    // Station, function, address and count or value.
    if (body.size() < 6) return 0;
    const size_t count = static_cast<size_t>(body[4] << 8 | body[5]);
    size_t rtu = 0;
    switch (body[1]) {
    // Example: reading 10 bits takes (10 + 7) / 8 = 2 data bytes plus station, function, byte
    // count and two CRC bytes, so 7; reading 10 words takes 25.
    case 0x02: rtu = (count + 7) / 8 + 5; break;
    case 0x03: rtu = 2 * count + 5; break;
    case 0x05:
    case 0x06:
    case 0x10: rtu = 8; break;
    default: return 0;
    }
    // ASCII: ':', two digits a byte with the LRC's one in place of the CRC's
    // two, CR LF.
    return Mode == CommMode::Rtu ? rtu : 2 * rtu + 1;
}
