/*
 * Stateless checks that the request engine applies to a reply. ReplyToBytes first turns an ASCII
 * reply into raw bytes in place, so the other checks work on the same byte layout in either mode.
 */
#include "monitor/reply_check.h"

#include <algorithm>
#include <array>

#include "app/frame_helpers.h"
#include "monitor/monitor_constants.h"

namespace {
// Station, function and the checksum.
constexpr int RtuOverhead = 4;
constexpr int AsciiOverhead = 3;
// Station, function and byte count before the data.
constexpr int DataStart = 3;
constexpr int WriteFrameBytes = 8;
constexpr int AsciiWriteBytes = 7;

int Checksum(CommMode Mode) { return Mode == CommMode::Rtu ? 2 : 1; }
}  // namespace

int ReplyToBytes(CommMode Mode, std::span<uint8_t> Buffer, int Count) {
    if (Mode == CommMode::Rtu) return Count;
    if (Count < 1 || Buffer[0] != ':') return -1;
    // ':' and CR LF around the pairs.
    const int n = (Count - 3) / 2;
    if (n < AsciiOverhead) return -1;
    HexTextToBytes(Buffer, static_cast<size_t>(n));
    return n;
}

bool ChecksumHolds(CommMode Mode, std::span<const uint8_t> Bytes) {
    if (Mode == CommMode::Rtu) {
        if (Bytes.size() < RtuOverhead) return false;
        const size_t body = Bytes.size() - 2;
        // The CRC is stored low byte first, so the bytes 0x12 0x34 are compared against 0x3412.
        return Crc16Modbus(Bytes.first(body)) == (Bytes[body] | Bytes[body + 1] << 8);
    }
    unsigned sum = 0;
    for (uint8_t b : Bytes) sum += b;
    // Adding the LRC to the other bytes gives a multiple of 256 for a sound frame.
    return (sum & 0xFF) == 0;
}

bool ByteCountFits(CommMode Mode, std::span<const uint8_t> Bytes) {
    const size_t around = DataStart + Checksum(Mode);
    // For a 7-byte RTU read answer, around is 3 + 2 = 5, so byte 2 must be 2.
    return Bytes.size() >= around && Bytes[2] == Bytes.size() - around;
}

bool EchoMatches(CommMode Mode, std::span<const uint8_t> Reply, std::span<const uint8_t> Request) {
    if (Mode == CommMode::Rtu)
        return Reply.size() == WriteFrameBytes && Request.size() >= WriteFrameBytes &&
               std::equal(Reply.begin(), Reply.end(), Request.begin());
    // The request's text as bytes, the same way as the reply's.
    std::array<uint8_t, TxBufSize> sent{};
    // The request is copied because ReplyToBytes rewrites its buffer in place, and the sent TxBuf
    // must stay as it is.
    const size_t length = std::min(Request.size(), sent.size());
    std::copy_n(Request.begin(), length, sent.begin());
    if (ReplyToBytes(Mode, sent, static_cast<int>(length)) < AsciiWriteBytes) return false;
    return Reply.size() == AsciiWriteBytes && std::equal(Reply.begin(), Reply.end(), sent.begin());
}
