#pragma once
// The receive router of the main window's second port (ComPort1), which
// serves three tools that never run together: the recorder, the firmware
// update and the device copy. No widgets: TMainForm::ComPort1Trigger reads
// the bytes the port delivers and the timer expiries, feeds them here, sets
// the timers of the outcome and then has the tool called back (Deliver).
//
// What a tool does to be served:
//  1. It opens ComPort1 through the link arbiter, adds its timer trigger,
//     keeps the handle in its field of Port1State (RecorderTimer, FwTimer,
//     CopyTimer) and attaches its Port1Client.
//  2. For each request, once the line allows it (Line, the line's
//     discipline; tools/second_port.h sends through the main window's gate):
//     Expect(its tool), which zeroes its count and makes it the one current
//     waiter, with its timer handle; then it arms its timer with its ticks
//     (RecorderReplyTicks, FwReplyTicks, CopyReplyTicks), queues its frame
//     and tells Sent.
//  3. Once per request its client's ReplyDone is called with Port1Result:
//     Port1Complete (the reply in Port1RxBuf[0 .. its count - 1]),
//     Port1TimedOut, or Port1BadFrame (a reply longer than Port1RxBuf; what
//     came is dropped). The waiter is cleared first, so ReplyDone may send
//     the next request at once; bytes of the same delivery behind the end
//     of the reply are dropped.
//  4. Cancel when it closes the port; Detach when its window closes. A
//     reply or time-out still due then reaches nobody, and a timer handle
//     that another tool had (handles start again at every open) is ignored.
//
// How each tool's bytes are kept and when its reply is complete:
//  - Recorder and device copy (Port1RxCount, CopyRxCount): every byte from
//    the reply's first (StartsAnswer) is kept. ASCII: complete at the LF.
//    RTU: complete at its own length
//    (RtuAnswerWhole: a read, a write echo, an exception answer); any other
//    reply ends when its timer runs out, as complete when bytes came.
//  - Firmware update (FwRxCount), by FwStep: below 3 a Modbus frame, kept
//    from its first byte as above, complete at the LF in ASCII, and in RTU ended only by its timer
//    (complete when bytes came). From 3 a boot-loader frame: bytes before
//    its SOH (0x01) are dropped; complete at 5 bytes, or 6 when the command
//    byte (byte 1) is 5 or 7; its timer always means a time-out, and a
//    time-out of the erase step (4) lengthens FwEraseExtraTicks by 1080
//    while it is below 2160.
// Each byte of a reply restarts its tool's timer, up to the length a sound
// reply to the request has: a noisy line does not keep an exchange open.
// Every byte is looked at, not only the last of a delivery. Bytes that come
// while no tool waits, or before its reply begins, belong to no request and
// are dropped. A time-out keeps the line quiet a while before another
// request, so that a late answer is not taken for the next one's.
//
// Priority, recorder first, then firmware update, then device copy: a tool
// that expects a reply takes over from a waiting tool of lower priority;
// one of lower priority is refused while a higher one waits.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/comm_settings.h"
#include "app/line_discipline.h"
#include "platform/clock.h"

// In priority order, highest first.
enum class Port1Tool : uint8_t { Recorder, Firmware, DeviceCopy };
inline constexpr size_t Port1ToolCount = 3;

// Port1Result as the router sets it. The bad frame is the code the tools
// give a reply that does not match.
inline constexpr int Port1Complete = 0;
inline constexpr int Port1TimedOut = 15;
inline constexpr int Port1BadFrame = 30;

// The boot loader's frames start with SOH; the erase step's time-outs
// lengthen the next wait by this much, up to twice.
inline constexpr uint8_t BootLoaderSoh = 0x01;
inline constexpr int FwEraseStep = 4;
inline constexpr int FwEraseTicksStep = 1080;
inline constexpr int FwEraseTicksMost = 2160;
inline constexpr int FwFirstBootLoaderStep = 3;

struct Port1State {
    static constexpr size_t BufferSize = 100;
    std::array<uint8_t, BufferSize> Port1RxBuf{};
    uint8_t Port1LastByte = 0;
    int Port1RxCount = 0;
    int FwRxCount = 0;
    int CopyRxCount = 0;
    int Port1Result = Port1Complete;
    // Each tool's answer time-out trigger on ComPort1, and its ticks.
    uint16_t RecorderTimer = 0;
    uint16_t FwTimer = 0;
    uint16_t CopyTimer = 0;
    int RecorderReplyTicks = 15;
    int FwReplyTicks = 18;
    int CopyReplyTicks = 126;
    int FwEraseExtraTicks = 0;
    // The firmware update's step: below 3 Modbus ASCII, from 3 the boot loader.
    int FwStep = 0;
};

// A tool's side of the router: TPRecord::ProcessResponse,
// TFWUpdate::EvaluateStep or TParaCommCopy::pCopyDispatch; and what the
// tool does when the device behind the port it holds has gone.
class Port1Client {
public:
    virtual ~Port1Client() = default;
    virtual void ReplyDone() = 0;
    virtual void PortGone() = 0;
};

struct Port1Outcome {
    struct TimerSetting {
        uint16_t Handle;
        int Ticks;  // 0: disarmed
    };
    // Set on the port, in this order, before the tool is called.
    std::vector<TimerSetting> Timers;
    // The tool whose reply ended.
    std::optional<Port1Tool> Done;
};

class Port1Router {
public:
    // Settings: the decoded PC settings, read for the framing in force.
    explicit Port1Router(const CommSettings& Settings, const platform::Clock& Clock = platform::SteadyClock());

    Port1State& State() { return state_; }
    const Port1State& State() const { return state_; }

    void Attach(Port1Tool Tool, Port1Client& Client);
    // The tool's window closed: nothing more reaches it.
    void Detach(Port1Tool Tool);
    // The tool's reply is no longer waited for (it closed the port).
    void Cancel(Port1Tool Tool);

    // The port was opened: nothing has been on its line yet.
    void PortOpened();
    // The discipline of the port's line, which the main window's gate asks
    // before each request.
    LineDiscipline& Line() { return line_; }

    // A request of Tool goes out: its count starts at 0 and it is the
    // waiter. False, with nothing changed, while a tool of higher priority
    // waits.
    bool Expect(Port1Tool Tool);
    // Tool's request Frame was queued.
    void Sent(Port1Tool Tool, std::span<const uint8_t> Frame);
    bool Awaiting(Port1Tool Tool) const { return waiter_ == Tool; }

    // The tool's count, timer handle and reply ticks.
    int& Count(Port1Tool Tool);
    uint16_t Timer(Port1Tool Tool) const;
    int Ticks(Port1Tool Tool) const;
    // Its reply as collected.
    std::span<const uint8_t> Reply(Port1Tool Tool);

    Port1Outcome Received(std::span<const uint8_t> Bytes);
    Port1Outcome TimerExpired(uint16_t Handle);
    // Calls the client of the tool whose reply ended, if it is attached.
    void Deliver(const Port1Outcome& Outcome);
    // The device behind the port has gone while Tool held it: its client,
    // if attached, is told.
    void PortGone(Port1Tool Tool);

private:
    // What becomes of one byte of Tool's reply.
    Took Take(Port1Tool Tool, uint8_t Byte);
    bool BootLoaderFrame(Port1Tool Tool) const;
    // Ends the wait with Result.
    Port1Outcome End(Port1Tool Tool, int Result, Port1Outcome Outcome);

    const CommSettings& settings_;
    LineDiscipline line_;
    Port1State state_;
    std::array<Port1Client*, Port1ToolCount> clients_{};
    std::optional<Port1Tool> waiter_;
    // The length of a sound reply to the request out; 0: not foreseen.
    size_t replyLength_ = 0;
};
