/*
 * Runs the bus scan as a step machine. Start works out the formats to try (ScanFormats) and the
 * address range (RangeOf), then returns the first probe. Each Answered call judges the reply and
 * records a find, then moves to the next address and, at the range's end, to the next format. It
 * returns the next probe or the end. The caller sends each step's probe and calls Answered once
 * per probe, with an empty answer when nothing came. The reply window from ProbeWindowTicks also
 * drives the time-left estimate.
 */
#include "app/bus_scan.h"

#include <algorithm>
#include <utility>

#include "app/frame_helpers.h"
#include "app/message_strings.h"
#include "app/modbus_frames.h"
#include "serial/ticks.h"

namespace {
// The last group, 16, holds only 241 to 247.
constexpr int kLastStation = 247;
constexpr int kGroupSize = 16;
// After the station byte: function 3, register 0x4701 high byte first, a count of one register.
constexpr uint8_t kProbeBody[] = {0x03, 0x47, 0x01, 0x00, 0x01};
// Function 3 and a byte count of 2, in hex.
constexpr std::string_view kProbeAnswerHead = "0302";
// The data-bits digit value for 8 bits, the only length RTU framing is tried at.
constexpr int kEightBits = 1;
}  // namespace

// Group 3 gives 33 to 48; group 16 gives 241 to min(256, 247) = 247; 0 or any number past 16 gives
// 1 to 247.
ScanRange RangeOf(int AddressGroup) {
    if (AddressGroup < 1 || AddressGroup > AddressGroupCount) return {1, kLastStation};
    const int first = (AddressGroup - 1) * kGroupSize + 1;
    return {first, std::min(first + kGroupSize - 1, kLastStation)};
}

std::vector<int> ScanFormats(const FormatDigits& Presets) {
    std::vector<int> formats;
    for (int index = 0; index < FormatCount; ++index) {
        const bool rtu = FramingOf(index) == CommMode::Rtu;
        bool agrees = true;
        for (int d = 0; d < FormatDigitCount; ++d) {
            const auto digit = static_cast<FormatDigit>(d);
            // A digit left unknown (empty optional) accepts every value; a known one must match
            // exactly.
            if (rtu && digit == FormatDigit::DataBits)
                agrees = agrees && DigitOf(index, digit) == kEightBits;
            else if (Presets[d])
                agrees = agrees && DigitOf(index, digit) == *Presets[d];
        }
        if (agrees) formats.push_back(index);
    }
    return formats;
}

std::vector<uint8_t> ProbeFrame(CommMode Mode, uint8_t Station) {
    std::vector<uint8_t> body{Station};
    body.insert(body.end(), std::begin(kProbeBody), std::end(kProbeBody));
    return FrameRequest(Mode, body);
}

// Station 5 in ASCII: ":050302..." passes, with "05" at offset 1 and "0302" at offset 3. Any text
// shorter than 7 characters fails.
bool AnswersProbe(std::string_view Answer, CommMode Mode, int Station) {
    // ASCII: the address follows the ':'; RTU text starts with it.
    const size_t at = Mode == CommMode::Ascii ? 1 : 0;
    if (Answer.size() < at + 2 + kProbeAnswerHead.size()) return false;
    return Answer.substr(at, 2) == ByteToHex(static_cast<uint8_t>(Station)) &&
           Answer.substr(at + 2, kProbeAnswerHead.size()) == kProbeAnswerHead;
}

int ProbeWindowTicks(int Index, int GapTicks) {
    // Station 1 stands for any station, since the station takes the same room in every frame of a
    // format.
    const size_t bytes = ProbeFrame(FramingOf(Index), 1).size();
    // The line time is rounded up to whole ticks, so a frame that runs past a tick boundary waits
    // one more tick.
    const int wireTicks = static_cast<int>((WireMs(Index, bytes) + TickMs - 1) / TickMs);
    return GapTicks + wireTicks;
}

ScanStep BusScan::Start(const ScanPresets& Presets, int ComPort, int GapTicks) {
    comPort_ = ComPort;
    gapTicks_ = GapTicks;
    formats_ = ScanFormats(Presets.Digits);
    formatAt_ = 0;
    const ScanRange range = RangeOf(Presets.AddressGroup);
    ScanFirstAddr = range.First;
    ScanLastAddr = range.Last;
    ScanAddr = ScanFirstAddr;
    ScanProbesDone = 0;
    // Three formats over group 2 (17 to 32, 16 addresses) make 48 probes.
    ScanProbeTotal = static_cast<int>(formats_.size()) * (ScanLastAddr - ScanFirstAddr + 1);
    FoundCount = 0;
    FoundList.fill(0);
    if (formats_.empty()) {
        // Digits out of their range leave no format to try.
        ScanIndex = FormatCount;
        ScanRunning = false;
        ScanStep none;
        none.Ended = true;
        return none;
    }
    ScanIndex = formats_.front();
    StatusText = ScanStatusText(ComPort, ScanIndex, true);
    ScanRunning = true;
    return Probe(true);
}

ScanStep BusScan::Answered(std::string_view Answer) {
    ScanStep step;
    // After Stop, a late answer yields an empty step, so nothing more is sent.
    if (!ScanRunning) return step;
    const bool found = AnswersProbe(Answer, Framing(), ScanAddr);
    // An empty answer is a plain timeout, not noise.
    step.Unsound = !Answer.empty() && !found;
    if (found) {
        ++FoundCount;
        // Rows start at 1; the 30th and later finds raise FoundCount only.
        if (FoundCount <= MaxFound) {
            FoundList[FoundCount] = ScanIndex;
            step.Found = ScanStep::Find{FoundCount, ByteToHex(static_cast<uint8_t>(ScanAddr)) + "H",
                                        StatusText.substr(StatusFormatAt)};
        }
    }
    ++ScanProbesDone;
    // Addresses go first. Only after the last address does the format change, and the address then
    // restarts at the range's start.
    if (ScanAddr < ScanLastAddr) {
        ++ScanAddr;
    } else if (++formatAt_ < formats_.size()) {
        ScanIndex = formats_[formatAt_];
        ScanAddr = ScanFirstAddr;
        StatusText = ScanStatusText(comPort_, ScanIndex, false);
        // Tells the caller to reconfigure the port before sending the probe that follows.
        step.NewFormat = true;
    } else {
        ScanIndex = FormatCount;
        ScanRunning = false;
        step.Ended = true;
        return step;
    }
    // The next probe carries this answer's find and noise flag, so the caller handles both in one
    // step.
    ScanStep next = Probe(step.NewFormat);
    next.Found = std::move(step.Found);
    next.Unsound = step.Unsound;
    return next;
}

ScanStep BusScan::Probe(bool NewFormat) const {
    ScanStep step;
    step.NewFormat = NewFormat;
    step.Probe = ProbeFrame(Framing(), static_cast<uint8_t>(ScanAddr));
    step.ReplyTicks = ProbeWindowTicks(ScanIndex, gapTicks_);
    return step;
}

int BusScan::ProbeCostMs(int Index) const {
    // Most probes find no station: the next goes when their window ends.
    return ScanProbeOverheadMs + ProbeWindowTicks(Index, gapTicks_) * static_cast<int>(TickMs);
}

std::string BusScan::TimeLeftText() const {
    long ms = 0;
    // The current format counts its addresses from ScanAddr, including the probe now out; each
    // later format counts the whole range.
    if (ScanRunning && formatAt_ < formats_.size()) {
        ms = static_cast<long>(ScanLastAddr - ScanAddr + 1) * ProbeCostMs(formats_[formatAt_]);
        for (size_t f = formatAt_ + 1; f < formats_.size(); ++f)
            ms += static_cast<long>(ScanLastAddr - ScanFirstAddr + 1) * ProbeCostMs(formats_[f]);
    }
    const long s = ms / 1000;
    std::string text = MsgTimeLeft;
    // Under 60 s the minutes are left out; 90 s reads as the prefix, "1", the minutes word, ",",
    // then "30" and the seconds word.
    if (s / 60 != 0) text += std::to_string(s / 60) + " " + MsgMinutes + ",";
    return text + std::to_string(s % 60) + MsgSeconds;
}
