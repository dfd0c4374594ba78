#include "sim/request_framer.h"

namespace {
// The longest ASCII frame a Modbus line carries; also bounds an RTU frame
// whose end only silence would tell.
constexpr size_t kLongestFrame = 513;

bool IsText(char c) { return c == '\r' || c == '\n' || (c >= ' ' && c <= '~'); }
}  // namespace

size_t RtuRequestLength(std::string_view head) {
    if (head.size() < 2) return 0;
    switch (static_cast<uint8_t>(head[1])) {
    case 0x02:
    case 0x03:
    case 0x05:
    case 0x06:
    case 0x67:  // the controllers' identify function
        return 8;
    case 0x10:
        // Station, function, address, quantity, byte count, data, CRC.
        return head.size() < 7 ? 0 : 9 + static_cast<uint8_t>(head[6]);
    default:
        return 0;
    }
}

std::optional<RawFrame> RequestFramer::Push(char byte) {
    if (bytes_.empty())
        mode_ = byte == ':' ? FrameMode::Ascii : FrameMode::Rtu;
    else if (mode_ == FrameMode::Ascii && byte == ':')
        bytes_.clear();
    else if (mode_ == FrameMode::Ascii && !IsText(byte))
        mode_ = FrameMode::Rtu;
    bytes_ += byte;

    bool complete = bytes_.size() >= kLongestFrame;
    if (mode_ == FrameMode::Ascii) {
        complete = complete || byte == '\n';
    } else {
        const size_t length = RtuRequestLength(bytes_);
        complete = complete || (length != 0 && bytes_.size() >= length);
    }
    if (complete) return Take();
    return std::nullopt;
}

std::optional<RawFrame> RequestFramer::Silence() {
    if (bytes_.empty()) return std::nullopt;
    return Take();
}

RawFrame RequestFramer::Take() {
    RawFrame frame{mode_, std::move(bytes_)};
    bytes_.clear();
    return frame;
}
