#include "tests/sim/bus_fixture.h"

#include <gtest/gtest.h>

namespace {
using namespace std::chrono_literals;
using std::chrono::steady_clock;
using SimFaultsTest = BusFixture;

const std::string kAsciiRead = ":010310000002EA\r\n";
const std::string kAsciiReadAnswer = ":0103040064012C67\r\n";
const std::string kAsciiWrite = ":010610000005E4\r\n";

FaultSet With(void (*set)(FaultSet&)) {
    FaultSet f;
    set(f);
    return f;
}

// Faults that change what comes back, on station 1 (ASCII) and 2 (RTU).
TEST_F(SimFaultsTest, AltersTheAnswer) {
    AddStation(1, Format(FrameMode::Ascii));
    AddStation(2, Format(FrameMode::Rtu));
    const std::string rtuRead = Wire(FrameMode::Rtu, {0x02, 0x03, 0x10, 0x00, 0x00, 0x01});
    const std::string rtuAnswer = Wire(FrameMode::Rtu, {0x02, 0x03, 0x02, 0x00, 0x64});
    std::string rtuSpoilt = rtuAnswer;
    rtuSpoilt[5] = static_cast<char>(~rtuSpoilt[5]);
    rtuSpoilt[6] = static_cast<char>(~rtuSpoilt[6]);
    struct Case {
        const char* what;
        uint8_t station;
        FaultSet faults;
        std::string request, answer;
    } cases[] = {
        {"noise", 1, With([](FaultSet& f) { f.Noise = std::string("\x00\x7F", 2); }), kAsciiRead,
         std::string("\x00\x7F", 2) + kAsciiReadAnswer},
        {"bad LRC", 1, With([](FaultSet& f) { f.BadChecksum = true; }), kAsciiRead,
         ":0103040064012C98\r\n"},
        {"bad CRC", 2, With([](FaultSet& f) { f.BadChecksum = true; }), rtuRead, rtuSpoilt},
        {"cut short", 1, With([](FaultSet& f) { f.CutAfter = 11; }), kAsciiRead, kAsciiReadAnswer.substr(0, 11)},
        {"wrong station", 1, With([](FaultSet& f) { f.WrongStation = true; }), kAsciiRead,
         Wire(FrameMode::Ascii, {0x02, 0x03, 0x04, 0x00, 0x64, 0x01, 0x2C})},
        {"wrong station in RTU", 2, With([](FaultSet& f) { f.WrongStation = true; }), rtuRead,
         Wire(FrameMode::Rtu, {0x03, 0x03, 0x02, 0x00, 0x64})},
        {"altered echo", 1, With([](FaultSet& f) { f.AlteredEcho = true; }), kAsciiWrite,
         Wire(FrameMode::Ascii, {0x01, 0x06, 0x10, 0x00, 0x00, 0x04})},
        {"altered echo leaves reads", 1, With([](FaultSet& f) { f.AlteredEcho = true; }),
         Wire(FrameMode::Ascii, {0x01, 0x03, 0x10, 0x01, 0x00, 0x01}),
         Wire(FrameMode::Ascii, {0x01, 0x03, 0x02, 0x01, 0x2C})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bus.Edit(c.station, [&](Station& s) { s.Faults() = c.faults; });
        EXPECT_EQ(c.answer, Ask(c.request, c.answer.size()));
        bus.Edit(c.station, [](Station& s) { s.Faults() = {}; });
    }
}

TEST_F(SimFaultsTest, AnExceptionFaultRefusesWithoutActing) {
    AddStation(1, Format(FrameMode::Ascii));
    AddStation(2, Format(FrameMode::Rtu));
    bus.Edit(1, [](Station& s) { s.Faults().Exception = 4; });
    bus.SetLineFaults(With([](FaultSet& f) { f.Exception = 2; }));
    EXPECT_EQ(Wire(FrameMode::Ascii, {0x01, 0x86, 0x04}), Ask(kAsciiWrite, 11));
    EXPECT_EQ(0x0064, bus.Register(1, 0x1000));
    const std::string rtuRefusal = Wire(FrameMode::Rtu, {0x02, 0x83, 0x02});
    EXPECT_EQ(rtuRefusal, Ask(Wire(FrameMode::Rtu, {0x02, 0x03, 0x10, 0x00, 0x00, 0x01}), rtuRefusal.size()));
}

TEST_F(SimFaultsTest, SilentStationNeitherActsNorAnswers) {
    AddStation(1, Format(FrameMode::Ascii));
    bus.Edit(1, [](Station& s) { s.Faults().Silent = true; });
    ExpectUnanswered(kAsciiWrite);
    ExpectUnanswered(Wire(FrameMode::Ascii, {0x00, 0x06, 0x10, 0x00, 0x00, 0x07}));
    bus.Edit(1, [](Station& s) { s.Faults().Silent = false; });
    EXPECT_EQ(kAsciiReadAnswer, Ask(kAsciiRead, kAsciiReadAnswer.size()));
}

TEST_F(SimFaultsTest, DelaysAndSplitsTheAnswer) {
    AddStation(1, Format(FrameMode::Ascii));
    struct Case {
        const char* what;
        FaultSet faults;
        steady_clock::duration atLeast;
    } cases[] = {
        {"delay", With([](FaultSet& f) { f.Delay = 300ms; }), 300ms},
        {"chunks", With([](FaultSet& f) { f.Chunks = {5, 6}; f.ChunkPause = 150ms; }), 300ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bus.Edit(1, [&](Station& s) { s.Faults() = c.faults; });
        const auto start = steady_clock::now();
        EXPECT_EQ(kAsciiReadAnswer, Ask(kAsciiRead, kAsciiReadAnswer.size()));
        EXPECT_GE(steady_clock::now() - start, c.atLeast);
    }
}

// A fault set on the line acts on every station; a station's own wins.
TEST_F(SimFaultsTest, LineFaultsActOnEveryStation) {
    AddStation(1, Format(FrameMode::Ascii));
    AddStation(2, Format(FrameMode::Ascii));
    bus.SetLineFaults(With([](FaultSet& f) { f.Noise = "L"; }));
    bus.Edit(2, [](Station& s) { s.Faults().Noise = "S"; });
    const std::string two = Wire(FrameMode::Ascii, {0x02, 0x03, 0x02, 0x00, 0x64});
    const std::string readTwo = Wire(FrameMode::Ascii, {0x02, 0x03, 0x10, 0x00, 0x00, 0x01});
    EXPECT_EQ("L" + kAsciiReadAnswer, Ask(kAsciiRead, kAsciiReadAnswer.size() + 1));
    EXPECT_EQ("S" + two, Ask(readTwo, two.size() + 1));
    bus.SetLineFaults({});
    EXPECT_EQ(kAsciiReadAnswer, Ask(kAsciiRead, kAsciiReadAnswer.size()));
}

TEST_F(SimFaultsTest, StopCutsAWaitingAnswerShort) {
    AddStation(1, Format(FrameMode::Ascii));
    bus.Edit(1, [](Station& s) { s.Faults().Delay = 10min; });
    Send(kAsciiRead);
    ASSERT_TRUE(bus.Log().WaitFor(1, 5s));
    const auto start = steady_clock::now();
    bus.Stop();
    EXPECT_LT(steady_clock::now() - start, 60s);
}
}  // namespace
