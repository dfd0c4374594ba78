/*
 * Drives the update as a step machine whose step lives in the router's Port1State. Start sets the
 * first step, SendStep builds the current step's frame and reply time-out, and EvaluateStep checks
 * each reply, advances FwStep and calls SendStep again. This goes on until verify is accepted or
 * Fail sets the failure step. The unlock steps are Modbus ASCII register writes whose echo must
 * match the sent frame, kept in sent_; later steps use summed boot-loader frames. The image is
 * held by reference, so it must outlive the conversation.
 */
#include "tools/firmware/fw_conversation.h"

#include "monitor/monitor_constants.h"

#include <algorithm>
#include <array>

#include "app/message_strings.h"
#include "app/modbus_frames.h"

// The router tells boot-loader frames by the step.
static_assert(FwOptionStep == FwFirstBootLoaderStep && FwSevenStep == FwEraseStep + 1);

namespace {
constexpr uint8_t WriteRegisterFunction = 0x06;

// Boot-loader commands, and the sector the erase names.
constexpr uint8_t WriteCommand = 0x01;
constexpr uint8_t EraseCommand = 0x03;
constexpr uint8_t OptionCommand = 0x05;
constexpr uint8_t VerifyCommand = 0x06;
constexpr uint8_t SevenCommand = 0x07;
constexpr uint8_t EraseSector = 0x01;

// A reply: SOH, command, length, status (the option byte pair for the
// option read), ..., sum.
constexpr size_t StatusAt = 3;
constexpr size_t LeastReply = 5;
constexpr uint8_t OptionHigh = 0xE5;
constexpr uint8_t OptionLow = 0xC7;
constexpr uint8_t FailureBits = 0xF0;
constexpr uint8_t VerifyFailed = 0xFF;
// A record write: L, the address, the L data bytes.
constexpr size_t RecordHead = 3;

// Builds a six-byte body (station, function 6, then register and value, each high byte first) and
// passes it to FrameRequest in ASCII mode; the same bytes are later compared with the echo.
std::vector<uint8_t> UnlockWrite(uint8_t Station, uint16_t Register, uint16_t Value) {
    const std::array<uint8_t, 6> body{Station,
                                      WriteRegisterFunction,
                                      static_cast<uint8_t>(Register >> 8),
                                      static_cast<uint8_t>(Register & 0xFF),
                                      static_cast<uint8_t>(Value >> 8),
                                      static_cast<uint8_t>(Value & 0xFF)};
    return FrameRequest(CommMode::Ascii, body);
}

// This is an 8-bit wrapping sum: for example, 0xF0 + 0x20 gives 0x10.
uint8_t Sum(std::span<const uint8_t> Bytes) {
    uint8_t sum = 0;
    for (const uint8_t b : Bytes) sum = static_cast<uint8_t>(sum + b);
    return sum;
}
}  // namespace

std::vector<uint8_t> BootLoaderFrame(uint8_t Command, std::span<const uint8_t> Data) {
    std::vector<uint8_t> frame{BootLoaderSoh, Command, static_cast<uint8_t>(Data.size())};
    frame.insert(frame.end(), Data.begin(), Data.end());
    // The trailing sum covers SOH, the command and the length byte as well as the data.
    frame.push_back(Sum(frame));
    return frame;
}

FwConversation::FwConversation(Port1State& State, const FirmwareImage& Image, uint8_t Station)
    : s_(State), image_(Image), station_(Station) {}

FwOutcome FwConversation::Start() {
    s_.FwStep = FwUnlockStep;
    return SendStep();
}

FwOutcome FwConversation::SendStep() {
    FwOutcome out;
    int& step = s_.FwStep;
    // A ZUR skips both unlock writes and goes straight to the option read.
    if (!Dor() && step == FwUnlockStep) step = FwOptionStep;
    // Step 2 sends nothing. It moves on to the option step and asks the caller to switch the line
    // first; the caller must then call SendStep again itself.
    if (step == FwSwitchStep) {
        step = FwOptionStep;
        out.What = FwOutcome::Kind::SwitchLine;
        return out;
    }
    const int n = image_.FwRecordCount();
    if (step == FwUnlockStep || step == FwEnableStep) {
        out.Frame = step == FwUnlockStep ? UnlockWrite(station_, FwUnlockRegister, UnlockValue)
                                         : UnlockWrite(station_, FwEnableRegister, BootEnableValue);
        s_.FwReplyTicks = FwModbusTicks;
    } else if (step == FwOptionStep) {
        out.Frame = BootLoaderFrame(OptionCommand, {});
        s_.FwReplyTicks = FwShortTicks;
        out.Note = FwNote{MsgReadingOptionByte, FwColour::Lime};
    } else if (step == FwEraseStep) {
        const uint8_t sector = EraseSector;
        out.Frame = BootLoaderFrame(EraseCommand, std::span(&sector, 1));
        // The erase time-out is the base step plus the extra ticks held in the shared state.
        s_.FwReplyTicks = s_.FwEraseExtraTicks + FwEraseTicksStep;
        out.Note = FwNote{MsgEraseSector, FwColour::Yellow};
    } else if (step == FwSevenStep) {
        out.Frame = BootLoaderFrame(SevenCommand, {});
        s_.FwReplyTicks = FwShortTicks;
    } else if (step >= FwFirstRecordStep && step < FwFirstRecordStep + n) {
        const FwSlot& slot = image_.FwRecords[static_cast<size_t>(step - FwFirstRecordStep)];
        // Only L + 3 bytes go out (length, two address bytes, data), and the record's own checksum
        // byte is left off. For example, L = 16 sends 19 bytes, with the frame's sum after them.
        out.Frame = BootLoaderFrame(WriteCommand, std::span(slot).first(slot[0] + RecordHead));
        s_.FwReplyTicks = FwRecordTicks;
        if (step == FwFirstRecordStep) out.Note = FwNote{MsgWriteDataToRom, FwColour::Yellow};
    } else {
        const std::array<uint8_t, 2> sum{static_cast<uint8_t>(image_.FwProgramChecksum & 0xFF),
                                         static_cast<uint8_t>(image_.FwProgramChecksum >> 8)};
        out.Frame = BootLoaderFrame(VerifyCommand, sum);
        s_.FwReplyTicks = FwVerifyTicks;
        out.Note = FwNote{MsgVerifyMemoryChecksum, FwColour::Lime};
    }
    // Every frame is kept here, but only the unlock steps compare their echo with it.
    sent_ = out.Frame;
    return out;
}

FwOutcome FwConversation::EvaluateStep(int Port1Result, std::span<const uint8_t> Reply) {
    int& step = s_.FwStep;
    const bool unlocking = step == FwUnlockStep || step == FwEnableStep;
    // Any result other than Port1Complete is treated as a time-out or error.
    if (Port1Result != Port1Complete) {
        // A DOR that does not answer may be in its boot loader already.
        if (Dor() && unlocking) {
            // Jumping to step 2 skips any unlock write still to come; SendStep then returns
            // SwitchLine.
            step = FwSwitchStep;
            return SendStep();
        }
        return Fail(MsgRxTimeoutError);
    }
    if (unlocking) {
        // The echo, up to and including its LF.
        const auto lf = std::find(Reply.begin(), Reply.end(), '\n');
        // The compare stops at the first LF, inclusive, so bytes after the echo are ignored. With
        // no LF, the whole reply must equal sent_.
        const auto echo = Reply.first(lf == Reply.end() ? Reply.size() : static_cast<size_t>(lf - Reply.begin()) + 1);
        if (!std::ranges::equal(echo, sent_)) return Fail(MsgEnableFlashFail);
        // Unlock moves to enable, and enable moves to step 2, the line switch.
        ++step;
        return SendStep();
    }
    // CheckBootReply both checks the reply and advances FwStep, so the step tested below is
    // already the next one.
    if (const char* why = CheckBootReply(Reply)) return Fail(why);
    FwOutcome out;
    // FwSuccessStep means the verify reply was just accepted, so no frame is sent.
    if (step == FwSuccessStep) {
        out.What = FwOutcome::Kind::Success;
        out.Note = FwNote{MsgProgramUpdateSuccess, FwColour::Lime};
        out.DispMode = Dor() ? FwDorSuccessBox : FwZurSuccessBox;
    } else {
        out = SendStep();
    }
    // Every outcome after an accepted boot-loader reply carries the progress value, success
    // included.
    out.Progress = Progress();
    return out;
}

const char* FwConversation::CheckBootReply(std::span<const uint8_t> Reply) {
    // A reply needs at least SOH, command, length, status and sum, and its last byte must equal
    // the 8-bit sum of all the bytes before it.
    if (Reply.size() < LeastReply || Sum(Reply.first(Reply.size() - 1)) != Reply.back()) return MsgRxChecksumError;
    int& step = s_.FwStep;
    const uint8_t status = Reply[StatusAt];
    if (step == FwOptionStep) {
        // The option read must return exactly the two expected bytes, at StatusAt and StatusAt +
        // 1.
        if (status != OptionHigh || Reply[StatusAt + 1] != OptionLow) return MsgOptionByteIncorrect;
        step = FwEraseStep;
    } else if (step == FwEraseStep) {
        // Any of the status byte's high four bits set means the erase failed.
        if (status & FailureBits) return MsgEraseSectorFail;
        step = FwSevenStep;
    } else if (step == FwSevenStep) {
        // Command 7's reply is checked only for its length and sum.
        step = FwFirstRecordStep;
    } else if (step < FwVerifyStep) {
        if (status & FailureBits) return MsgWriteDataFail;
        // The steps left below FwVerifyStep are record writes. With 3 records, the reply to step
        // FwFirstRecordStep + 2 makes the step reach first + 3, which is replaced by FwVerifyStep.
        if (++step == FwFirstRecordStep + image_.FwRecordCount()) step = FwVerifyStep;
    } else {
        // Only a status of exactly VerifyFailed fails the verify; any other status passes.
        if (status == VerifyFailed) return MsgMemoryChecksumFail;
        step = FwSuccessStep;
    }
    return nullptr;
}

int FwConversation::Progress() const {
    const int step = s_.FwStep;
    if (step >= FwVerifyStep) return 100;
    // Past this point at least one record exists, because LoadFirmwareRecords refuses an image
    // with no records, so the division below cannot be by zero.
    if (step <= FwFirstRecordStep) return 0;
    // For example, with 40 records and 10 writes accepted, the step is FwFirstRecordStep + 10,
    // giving 10 * 100 / 40 = 25.
    return (step - FwFirstRecordStep) * 100 / image_.FwRecordCount();
}

FwOutcome FwConversation::Fail(const char* Text) {
    // Fail only marks the step and builds the red note; ending the update is left to the caller,
    // which receives Kind::Failure.
    s_.FwStep = FwFailureStep;
    FwOutcome out;
    out.What = FwOutcome::Kind::Failure;
    out.Note = FwNote{Text, FwColour::Red};
    return out;
}
