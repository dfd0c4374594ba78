#include "app/line_discipline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame_helpers.h"
#include "tests/support/fake_clock.h"

namespace {

CommSettings Line(CommMode Mode, int Baud, int DataBits = 8, int Parity = 0, int StopBits = 1) {
    CommSettings s;
    s.CommMode = Mode;
    s.BaudRate = Baud;
    s.DataBits = DataBits;
    s.ParityCode = Parity;
    s.StopBits = StopBits;
    return s;
}

// One thing that happens on the line, then how long the next request must
// wait. A request (Send) is Value bytes with an answer time of Expected ms;
// the wait is not looked at right after it.
struct Step {
    enum Kind { Advance, Send, Hear, Stray, Fail, Unread } What;
    int Value;     // ms, bytes, or bytes waiting unread
    int Expected;  // WaitMs afterwards
};

struct Case {
    const char* Name;
    CommSettings Settings;
    std::vector<Step> Steps;
};

// At 9600 8N1 RTU 3.5 characters are 3.65 ms: 5 ms here (rounded up, one
// more for the clock).
const std::vector<Case> kCases = {
    {"RtuWaitsForThreeAndAHalfCharactersAfterTheLastByte",
     Line(CommMode::Rtu, 9600),
     {{Step::Send, 8, 550}, {Step::Advance, 20, 0}, {Step::Hear, 9, 5}, {Step::Advance, 3, 2}, {Step::Advance, 2, 0}}},
    {"RtuAtThirtyEightKiloBaudStillWaitsAMoment",
     Line(CommMode::Rtu, 38400),
     {{Step::Send, 8, 550}, {Step::Advance, 10, 0}, {Step::Hear, 9, 2}, {Step::Advance, 2, 0}}},
    {"RtuAt2400WithParityCountsElevenBits",
     Line(CommMode::Rtu, 2400, 8, 1),
     {{Step::Send, 8, 550}, {Step::Advance, 100, 0}, {Step::Hear, 9, 18}, {Step::Advance, 17, 1}, {Step::Advance, 1, 0}}},
    {"AsciiSendsAtOnceAfterAGoodAnswer",
     Line(CommMode::Ascii, 9600, 7, 1),
     {{Step::Send, 17, 990}, {Step::Advance, 40, 0}, {Step::Hear, 15, 0}}},
    {"ATimeOutGuardsTheLineForTheAnswerTimeAfterIt",
     Line(CommMode::Ascii, 9600, 7, 1),
     {{Step::Send, 17, 990}, {Step::Advance, 990, 0}, {Step::Fail, 0, 990}, {Step::Advance, 500, 490},
      {Step::Advance, 490, 0}}},
    {"ALateAnswerDuringTheGuardStartsItAgain",
     Line(CommMode::Rtu, 9600),
     {{Step::Send, 8, 550}, {Step::Advance, 550, 0}, {Step::Fail, 0, 550}, {Step::Advance, 150, 400},
      {Step::Stray, 13, 550}, {Step::Advance, 549, 1}, {Step::Advance, 1, 0}}},
    {"AnUnsoundAnswerGuardsFromItsLastByte",
     Line(CommMode::Rtu, 9600),
     {{Step::Send, 8, 550}, {Step::Advance, 30, 0}, {Step::Hear, 13, 5}, {Step::Fail, 0, 550}, {Step::Advance, 550, 0}}},
    {"StrayBytesWithNoRequestOutGuardTheLine",
     Line(CommMode::Ascii, 9600, 7, 1),
     {{Step::Send, 17, 990}, {Step::Advance, 50, 0}, {Step::Hear, 15, 0}, {Step::Advance, 5, 0}, {Step::Stray, 3, 990}}},
    {"UnreadBytesHoldTheRequestBack",
     Line(CommMode::Ascii, 9600, 7, 1),
     {{Step::Send, 17, 990}, {Step::Advance, 50, 0}, {Step::Hear, 15, 0}, {Step::Unread, 4, 990}}},
    {"TheGuardIsNeverLongerThanASecond",
     Line(CommMode::Ascii, 9600, 7, 1),
     {{Step::Send, 17, 7000}, {Step::Advance, 7000, 0}, {Step::Fail, 0, 1000}}},
    {"ANewRequestEndsTheGuard",
     Line(CommMode::Ascii, 9600, 7, 1),
     {{Step::Send, 17, 990}, {Step::Advance, 990, 0}, {Step::Fail, 0, 990}, {Step::Send, 17, 990}, {Step::Advance, 0, 0}}},
};

class LineDisciplineCase : public testing::TestWithParam<Case> {};

TEST_P(LineDisciplineCase, WaitsAsTheLineRequires) {
    const Case& c = GetParam();
    TFakeClock clock;
    LineDiscipline line(clock);
    line.SetLine(c.Settings);
    for (size_t i = 0; i < c.Steps.size(); ++i) {
        const Step& s = c.Steps[i];
        uint32_t unread = 0;
        switch (s.What) {
        case Step::Advance: clock.Advance(s.Value); break;
        case Step::Send: line.Sent(static_cast<size_t>(s.Value), s.Expected); continue;
        case Step::Hear: line.Heard(static_cast<size_t>(s.Value), true); break;
        case Step::Stray: line.Heard(static_cast<size_t>(s.Value), false); break;
        case Step::Fail: line.Failed(); break;
        case Step::Unread: unread = static_cast<uint32_t>(s.Value); break;
        }
        EXPECT_EQ(line.WaitMs(unread), s.Expected) << c.Name << ", step " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LineDisciplineCase, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& Info) { return std::string(Info.param.Name); });

std::vector<uint8_t> WithCrc(std::vector<uint8_t> Body) {
    const uint16_t crc = Crc16Modbus(Body);
    Body.push_back(static_cast<uint8_t>(crc & 0xFF));
    Body.push_back(static_cast<uint8_t>(crc >> 8));
    return Body;
}

TEST(RtuAnswerWhole, EndsEachAnswerAtItsOwnLength) {
    struct Row {
        const char* Name;
        std::vector<uint8_t> Frame;
        size_t WholeAt;  // 0: never whole by its length
    };
    const std::vector<Row> rows = {
        {"read answer", WithCrc({1, 0x03, 4, 0, 1, 0, 2}), 9},
        {"write echo", WithCrc({1, 0x06, 0x47, 0x01, 0x01, 0x2C}), 8},
        {"exception to a read", WithCrc({1, 0x83, 2}), 5},
        {"exception to the identify function", WithCrc({1, 0xE7, 1}), 5},
        {"exception to a write", WithCrc({1, 0x86, 3}), 5},
        {"exception with a broken CRC", {1, 0x83, 2, 0x00, 0x00}, 0},
        {"identify answer", WithCrc({1, 0x67, 4, 0, 2, 0, 6}), 0},
    };
    for (const Row& r : rows) {
        for (size_t n = 0; n <= r.Frame.size(); ++n) {
            const bool whole = RtuAnswerWhole(std::span<const uint8_t>(r.Frame.data(), n));
            EXPECT_EQ(whole, r.WholeAt != 0 && n == r.WholeAt) << r.Name << " at " << n << " bytes";
        }
    }
}

}  // namespace
