/*
 * Builds the controller's write frames and checks their echoes, and ProtocolChange steps through
 * them: Start picks the first step, Next builds the current step's frame or ends the change, and
 * Answered checks each echo and moves on. ScanIndex carries the step between calls, and sent_
 * keeps the last frame for the echo check.
 */
#include "app/protocol_change.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "app/frame_helpers.h"
#include "app/modbus_frames.h"
#include "app/scan_format.h"

namespace {
constexpr uint8_t kWriteRegister = 0x06;
constexpr uint16_t kSettingsRegister = 0x470B;
constexpr uint16_t kSyncRegister = 0x4722;
constexpr uint16_t kSyncRequest = 1;
}  // namespace

uint8_t DeviceFormatByte(int Index) {
    const SettingsFields f = FieldsOf(Index);
    // Fields StopBit 0, RTU, Parity 1, BaudIndex 3 and DataLen 1 give 0x01 | 0x02 | 0x04 | 0x30 =
    // 0x37.
    return static_cast<uint8_t>((f.StopBit == 0 ? 0x01 : 0) | (f.Format == CommMode::Rtu ? 0x02 : 0) |
                                f.Parity << 2 | f.BaudIndex << 4 | (f.DataLen == 0 ? 0x80 : 0));
}

bool IsDeviceFormatByte(uint8_t Byte) {
    for (int index = 0; index < FormatCount; ++index) {
        const SettingsFields f = FieldsOf(index);
        // RTU with DataLen 0 is passed over, so its byte counts only if another format yields the
        // same one.
        if (f.Format == CommMode::Rtu && f.DataLen == 0) continue;
        if (DeviceFormatByte(index) == Byte) return true;
    }
    return false;
}

std::vector<uint8_t> ChangeFrame(int Step, CommMode Mode, uint8_t Station, uint8_t NewAddr, uint8_t FormatByte) {
    const uint16_t reg = Step == 1 ? kSettingsRegister : kSyncRegister;
    // Any step other than 1 writes the synchronise request. NewAddr 5 with format byte 0x37 gives
    // value 0x0537 and the body Station, 0x06, 0x47, 0x0B, 0x05, 0x37.
    const uint16_t value = Step == 1 ? static_cast<uint16_t>(NewAddr << 8 | FormatByte) : kSyncRequest;
    const uint8_t body[] = {Station,
                            kWriteRegister,
                            static_cast<uint8_t>(reg >> 8),
                            static_cast<uint8_t>(reg),
                            static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value)};
    return FrameRequest(Mode, body);
}

bool IsEcho(std::string_view Answer, std::span<const uint8_t> Sent, CommMode Mode) {
    if (Mode == CommMode::Rtu) {
        std::string hex;
        for (const uint8_t b : Sent) hex += ByteToHex(b);
        return Answer == hex;
    }
    const std::string_view text(reinterpret_cast<const char*>(Sent.data()), Sent.size());
    return text.ends_with("\r\n") && Answer == text.substr(0, text.size() - 2);
}

ChangeStep ProtocolChange::Start(int Present, int New, bool Sync) {
    PresentFormat = Present;
    NewFormat = New;
    sync_ = Sync;
    SyncDone = false;
    running_ = true;
    const bool nothingToWrite = CurAddr == NewAddr && PresentFormat == NewFormat;
    // Unchanged address and format go straight to the synchronise step, which Next may skip too,
    // ending at once.
    ScanIndex = nothingToWrite ? 2 : 1;
    return Next(false);
}

ChangeStep ProtocolChange::Answered(std::string_view Answer) {
    if (Answer.empty()) return Ended(ChangeStep::Outcome::TimedOut);
    // The echo is checked in PresentFormat's framing, still the one the frame went out in.
    if (!IsEcho(Answer, sent_, FramingOf(PresentFormat))) return Ended(ChangeStep::Outcome::BadEcho);
    if (ScanIndex == 1) {
        // The controller now answers at its new address and format, so the synchronise request
        // goes out that way.
        CurAddr = NewAddr;
        PresentFormat = NewFormat;
        ScanIndex = 2;
        ChangeStep step = Next(true);
        step.Moved = true;
        return step;
    }
    SyncDone = true;
    return Next(false);
}

ChangeStep ProtocolChange::Next(bool Fresh) {
    ChangeStep step;
    if (ScanIndex == 2) {
        // AnnounceChange is raised only when step 2 is entered from a step 1 echo.
        if (!sync_ || SyncDone)
            ScanIndex = 3;
        else
            step.AnnounceChange = Fresh;
    }
    step.Step = ScanIndex;
    if (ScanIndex >= 3) {
        ChangeStep done = Ended(ChangeStep::Outcome::Succeeded);
        done.Synchronised = sync_ && SyncDone;
        return done;
    }
    sent_ = ChangeFrame(ScanIndex, FramingOf(PresentFormat), static_cast<uint8_t>(CurAddr),
                        static_cast<uint8_t>(NewAddr), DeviceFormatByte(NewFormat));
    step.Frame = sent_;
    return step;
}

ChangeStep ProtocolChange::Ended(ChangeStep::Outcome Result) {
    running_ = false;
    ChangeStep step;
    step.Result = Result;
    step.Step = ScanIndex;
    return step;
}

AddressEdit EditAddress(std::string_view Typed, std::string_view Previous) {
    if (Typed.empty()) return {};
    const auto previous = [&] { return EditAddress(Previous, std::string_view()); };
    // A non-digit falls back to Previous, checked the same way with no fallback of its own: "12a"
    // after "12" gives "12" and 12.
    if (!std::all_of(Typed.begin(), Typed.end(), [](char c) { return c >= '0' && c <= '9'; })) return previous();
    int value = 0;
    const auto [end, ec] = std::from_chars(Typed.data(), Typed.data() + Typed.size(), value);
    // An out-of-range from_chars result, 0 or a value over MaxFieldAddress also fall back; "007"
    // keeps its text, with value 7.
    if (ec != std::errc() || value < 1 || value > MaxFieldAddress) return previous();
    return {std::string(Typed), value};
}
