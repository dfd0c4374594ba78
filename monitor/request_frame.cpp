/*
 * Turns one request into its framed bytes and into the reply length to wait for, and picks the
 * reply time-out by mode and kind. The framing itself is done by FrameRequest.
 */
#include "monitor/request_frame.h"

#include <algorithm>
#include <vector>

#include "app/modbus_frames.h"

namespace {
bool ReadsWords(uint8_t Function) { return Function == FnRead || Function == FnIdentify; }
bool EchoesWrite(uint8_t Function) { return Function == FnWrite || Function == FnWrite68; }
}  // namespace

RequestFrame BuildRequestFrame(CommMode Mode, uint8_t Station, uint8_t Function, uint16_t Register, uint16_t Data) {
    const uint8_t body[6] = {Station,
                             Function,
                             static_cast<uint8_t>(Register >> 8),
                             static_cast<uint8_t>(Register & 0xFF),
                             static_cast<uint8_t>(Data >> 8),
                             static_cast<uint8_t>(Data & 0xFF)};
    const std::vector<uint8_t> bytes = FrameRequest(Mode, body);
    RequestFrame f;
    std::copy(bytes.begin(), bytes.end(), f.Bytes.begin());
    f.Count = static_cast<int>(bytes.size());
    // An RTU read of N registers answers station, function, byte count, 2N data bytes and a
    // two-byte CRC, so 2 registers give 9. ASCII writes each byte as two hex characters and adds
    // ':', the LRC and CR LF, so 4N + 11, giving 19. Writes are echoed whole, and any other
    // function waits for 3 or 5.
    if (Mode == CommMode::Rtu)
        f.ReplyLength = ReadsWords(Function) ? 2 * Data + 5 : EchoesWrite(Function) ? 8 : 3;
    else
        f.ReplyLength = ReadsWords(Function) ? 4 * Data + 11 : EchoesWrite(Function) ? 17 : 5;
    return f;
}

int ReplyTicks(CommMode Mode, bool Broadcast, bool Writing) {
    if (Mode == CommMode::Rtu) return ReplyTicksRtu;
    if (Broadcast) return ReplyTicksAsciiBroadcast;
    return Writing ? ReplyTicksAsciiWrite : ReplyTicksAscii;
}
