#include "monitor/request_frame.h"

#include <string>

#include "app/frame_helpers.h"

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
    RequestFrame f;
    if (Mode == CommMode::Rtu) {
        for (int i = 0; i < 6; ++i) f.Bytes[i] = body[i];
        const uint16_t crc = Crc16Modbus(body);
        f.Bytes[6] = static_cast<uint8_t>(crc & 0xFF);
        f.Bytes[7] = static_cast<uint8_t>(crc >> 8);
        f.Count = 8;
        f.ReplyLength = ReadsWords(Function) ? 2 * Data + 5 : EchoesWrite(Function) ? 8 : 3;
        return f;
    }
    std::string text = ":";
    for (uint8_t b : body) text += ByteToHex(b);
    text += ByteToHex(AsciiLrc(text));
    text += "\r\n";
    for (size_t i = 0; i < text.size(); ++i) f.Bytes[i] = static_cast<uint8_t>(text[i]);
    f.Count = static_cast<int>(text.size());
    f.ReplyLength = ReadsWords(Function) ? 4 * Data + 11 : EchoesWrite(Function) ? 17 : 5;
    return f;
}

int ReplyTicks(CommMode Mode, bool Broadcast, bool Writing) {
    if (Mode == CommMode::Rtu) return ReplyTicksRtu;
    if (Broadcast) return ReplyTicksAsciiBroadcast;
    return Writing ? ReplyTicksAsciiWrite : ReplyTicksAscii;
}
