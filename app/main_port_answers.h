#pragma once
// The answers on the main window's main port, collected for whoever asked:
// the tester, or the settings window's bus scan and protocol change. No
// widgets: the port's handler reads the bytes and feeds them here with the
// timer expiries, then applies what comes back (timers to set, the text to
// show, the end of an exchange).
//
// The settings window's seam: while it is open (MainPortToTerminal false)
// and holds the line, the bytes on the main port are collected for it into
// MainRxText, its pause timer MainScanTimer is re-armed with ScanGapTicks
// after each delivery (RTU and an ASCII answer without its LF yet), and
// ProtocolReplyDone in the outcome tells it that the answer ended: at LF
// (ASCII), at its own length (RTU, where it has one: a read, a write echo, an
// exception answer) or when MainScanTimer expired (an RTU pause, or a
// time-out when MainRxText is empty). Whoever opens the main port adds both
// timer triggers and hands their handles to PortOpened.
//
// The line's discipline (app/line_discipline.h) is kept here, where every
// byte on the main port passes: a request goes when its Line allows it
// (the main window's gate holds it); an answer begins at its first byte
// that can begin one; bytes that come while no answer is due belong to no
// request; a time-out, or an answer the settings window finds unsound
// (Missed), keeps the line quiet a while before another request. The
// tester is a raw tool: it shows every byte that comes while its port is
// open, as it came, those that belong to no request included.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/line_discipline.h"
#include "app/link_state.h"
#include "platform/clock.h"

// Who the bytes that come on the main port are for.
enum class MainPortListener { Nobody, Tester, SettingsWindow };

struct MainPortOutcome {
    struct TimerSetting {
        uint16_t Handle;
        int Ticks;  // 0: disarmed
    };
    // Set on the port, in this order.
    std::vector<TimerSetting> Timers;
    // What the tester's RECEIVED field shows now.
    std::optional<std::string> TesterShows;
    // The tester's exchange is over (answer or time-out): its port closes and
    // the line is given back unless repeat mode keeps them.
    bool TesterDone = false;
    // The settings window's answer ended or timed out.
    bool ProtocolReplyDone = false;
};

// Our own words after an answer that ran past what a frame can hold.
std::string DroppedBytesNote(size_t Dropped);

class MainPortAnswers {
public:
    explicit MainPortAnswers(LinkState& State, const platform::Clock& Clock = platform::SteadyClock());

    // The most characters of MainRxText kept: a whole frame, in RTU 256
    // bytes as two hex digits each, in ASCII 513 characters (CR LF left out).
    static size_t MostKept(CommMode Mode);

    // The port opened with these two timer triggers; closed (no handles).
    void PortOpened(uint16_t RespTimer, uint16_t ScanTimer);
    void PortClosed();

    // The discipline of the main port's line, which the main window's gate
    // asks before each request.
    LineDiscipline& Line() { return line_; }
    // Frame went out for the tester or the settings window, its answer
    // given AnswerMs: the answer starts afresh.
    void RequestSent(MainPortListener For, std::span<const uint8_t> Frame, int AnswerMs);
    // The answer just ended may not be the request's: a late one may come.
    void Missed() { line_.Missed(); }
    // Bytes of the answer due have come, and it has not ended yet.
    bool AnswerArriving() const { return answerDue_ && answerStarted_; }
    // The collected answer is thrown away.
    void Clear();

    // Bytes that came, for Listener; Nobody: they are dropped.
    MainPortOutcome Received(std::span<const uint8_t> Bytes, MainPortListener Listener);
    // A timer trigger expired: routed by its handle, whoever the bytes are
    // for.
    MainPortOutcome TimerExpired(uint16_t Handle);

    // The answer as the tester shows it: the text collected, and a note of
    // what was dropped.
    std::string TesterText() const;

private:
    // Keeps one byte in the text shown or collected.
    void Keep(uint8_t Byte);
    // The answer ended: what comes next belongs to no request.
    void AnswerEnded(bool Unanswered);

    LinkState& state_;
    LineDiscipline line_;
    bool answerDue_ = false;
    bool answerStarted_ = false;
    // Bytes of the answer so far, and the length of a sound one (0: not
    // foreseen).
    size_t answerBytes_ = 0;
    size_t answerLength_ = 0;
    // The settings window's RTU answer as it came.
    std::vector<uint8_t> rtuAnswer_;
    size_t dropped_ = 0;
};
