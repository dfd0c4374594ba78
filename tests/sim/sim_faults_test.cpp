/*
 * Checks the FaultSet that a station or the whole line can carry: noise before and a trailer after
 * an answer, spoilt checksums, cut or redirected answers, altered echoes, refusals, silence,
 * delays and answers sent in pieces. A station's faults are set through Edit and Faults, and the
 * line's through SetLineFaults. Timed noise from no station is set by SetLineNoise and ends with
 * an empty string or with Stop.
 */
#include "tests/sim/bus_fixture.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/device_io.h"

namespace {
using namespace std::chrono_literals;
using std::chrono::steady_clock;
using SimFaultsTest = BusFixture;

const std::string kAsciiRead = ":010310000002EA\r\n";
const std::string kAsciiReadAnswer = ":0103040064012C67\r\n";
const std::string kAsciiWrite = ":010610000005E4\r\n";

// A lambda without captures converts to this function pointer, so a table entry can build its
// FaultSet inline.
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
    // The 7-byte RTU answer (station, function, count, two data bytes, two CRC bytes) has both CRC
    // bytes inverted.
    std::string rtuSpoilt = rtuAnswer;
    rtuSpoilt[5] = static_cast<char>(~rtuSpoilt[5]);
    rtuSpoilt[6] = static_cast<char>(~rtuSpoilt[6]);
    // In these cases a wrong station answers as the next address (1 to 2, 2 to 3). An altered echo
    // gives back 4 for a written 5, while reads are left alone.
    struct Case {
        const char* what;
        uint8_t station;
        FaultSet faults;
        std::string request, answer;
    } cases[] = {
        {"noise", 1, With([](FaultSet& f) { f.Noise = std::string("\x00\x7F", 2); }), kAsciiRead,
         std::string("\x00\x7F", 2) + kAsciiReadAnswer},
        {"trailer after noise and pieces", 1, With([](FaultSet& f) {
             // Pieces and their pauses change only the timing, so the bytes read are noise, answer
             // and trailer in order.
             f.Noise = "N";
             f.Chunks = {4};
             f.ChunkPause = 20ms;
             f.Trailer = std::string("\x00\x01", 2);
         }),
         kAsciiRead, "N" + kAsciiReadAnswer + std::string("\x00\x01", 2)},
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
        // Each case clears the station's faults so none carries into the next.
        bus.Edit(c.station, [](Station& s) { s.Faults() = {}; });
    }
}

TEST_F(SimFaultsTest, AnExceptionFaultRefusesWithoutActing) {
    AddStation(1, Format(FrameMode::Ascii));
    AddStation(2, Format(FrameMode::Rtu));
    // Station 1's own exception code 4 wins over the line's 2. Station 2 has none of its own and
    // gets code 2.
    bus.Edit(1, [](Station& s) { s.Faults().Exception = 4; });
    bus.SetLineFaults(With([](FaultSet& f) { f.Exception = 2; }));
    // The ASCII refusal is 11 bytes: a colon, six hex digits, two LRC digits and CR LF.
    EXPECT_EQ(Wire(FrameMode::Ascii, {0x01, 0x86, 0x04}), Ask(kAsciiWrite, 11));
    // The write was refused without being applied, so the register keeps 0x0064.
    EXPECT_EQ(0x0064, bus.Register(1, 0x1000));
    const std::string rtuRefusal = Wire(FrameMode::Rtu, {0x02, 0x83, 0x02});
    EXPECT_EQ(rtuRefusal, Ask(Wire(FrameMode::Rtu, {0x02, 0x03, 0x10, 0x00, 0x00, 0x01}), rtuRefusal.size()));
}

TEST_F(SimFaultsTest, SilentStationNeitherActsNorAnswers) {
    AddStation(1, Format(FrameMode::Ascii));
    bus.Edit(1, [](Station& s) { s.Faults().Silent = true; });
    ExpectUnanswered(kAsciiWrite);
    // A silent station ignores broadcasts as well.
    ExpectUnanswered(Wire(FrameMode::Ascii, {0x00, 0x06, 0x10, 0x00, 0x00, 0x07}));
    bus.Edit(1, [](Station& s) { s.Faults().Silent = false; });
    // The read still shows the starting value, so neither write was applied.
    EXPECT_EQ(kAsciiReadAnswer, Ask(kAsciiRead, kAsciiReadAnswer.size()));
}

TEST_F(SimFaultsTest, DelaysAndSplitsTheAnswer) {
    AddStation(1, Format(FrameMode::Ascii));
    // Delay waits 300 ms before answering. Chunks of 5 and 6 bytes split the 19-byte answer so
    // that at least two 150 ms pauses fall inside it, 300 ms as well.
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
    bus.SetLineFaults(With([](FaultSet& f) {
        f.Noise = "L";
        f.Trailer = "l";
    }));
    bus.Edit(2, [](Station& s) {
        s.Faults().Noise = "S";
        s.Faults().Trailer = "s";
    });
    const std::string two = Wire(FrameMode::Ascii, {0x02, 0x03, 0x02, 0x00, 0x64});
    const std::string readTwo = Wire(FrameMode::Ascii, {0x02, 0x03, 0x10, 0x00, 0x00, 0x01});
    EXPECT_EQ("L" + kAsciiReadAnswer + "l", Ask(kAsciiRead, kAsciiReadAnswer.size() + 2));
    EXPECT_EQ("S" + two + "s", Ask(readTwo, two.size() + 2));
    bus.SetLineFaults({});
    EXPECT_EQ(kAsciiReadAnswer, Ask(kAsciiRead, kAsciiReadAnswer.size()));
}

// A line without bias resistors gives a 0x00 each time a controller's
// driver lets go of it: after every answer, in both framings, paced or not.
TEST_F(SimFaultsTest, ATrailerFollowsEveryAnswer) {
    AddStation(1, Format(FrameMode::Ascii));
    AddStation(2, Format(FrameMode::Rtu));
    bus.SetLineFaults(With([](FaultSet& f) { f.Trailer = std::string(1, '\0'); }));
    const std::string rtuRead = Wire(FrameMode::Rtu, {0x02, 0x03, 0x10, 0x00, 0x00, 0x01});
    const std::string rtuAnswer = Wire(FrameMode::Rtu, {0x02, 0x03, 0x02, 0x00, 0x64});
    for (const bool paced : {false, true}) {
        SCOPED_TRACE(paced ? "paced" : "not paced");
        // Pacing stays on once set, so the second pass runs paced. Each pass asks twice, to show
        // the trailer follows every answer and not just the first.
        if (paced) bus.Line().Pace(8, ParityMode::None);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(kAsciiReadAnswer + '\0', Ask(kAsciiRead, kAsciiReadAnswer.size() + 1));
            EXPECT_EQ(rtuAnswer + '\0', Ask(rtuRead, rtuAnswer.size() + 1));
        }
    }
}

// Noise that no station makes comes at its period and is not taken for a
// request; it ends when turned off and when the bus stops.
TEST_F(SimFaultsTest, LineNoiseComesEveryPeriodUntilTurnedOff) {
    constexpr auto every = 40ms;
    const std::string noise("\x00\xFF", 2);
    // A read for one byte more than a beat, over four periods, may return at most one beat.
    const auto quiet = [&] {
        // The beat under way may still come, no other.
        EXPECT_LE(ReadDevice(client, noise.size() + 1, 4 * every).size(), noise.size());
    };
    const auto set = steady_clock::now();
    bus.SetLineNoise(noise, every);
    EXPECT_EQ(noise + noise + noise, ReadDevice(client, 3 * noise.size(), 5s));
    // Three beats need at least three periods, so the first beat does not come at once.
    EXPECT_GE(steady_clock::now() - set, 3 * every);
    // Noise is never logged as a request.
    EXPECT_TRUE(bus.Log().Records().empty());
    bus.SetLineNoise({}, every);
    quiet();
    bus.SetLineNoise(noise, every);
    EXPECT_EQ(noise, ReadDevice(client, noise.size(), 5s));
    bus.Stop();
    quiet();
}

// On a paced line a noise byte takes a character's time where it falls,
// between two characters of an answer too, and the answer goes on after it
// whole and in order.
TEST_F(SimFaultsTest, LineNoiseTakesItsPlaceBetweenThePacedCharactersOfAnAnswer) {
    SetLine(2400);
    AddStation(1, Format(FrameMode::Ascii, 2400));
    // At 2400 baud, 7 data bits, even parity and one stop bit make 10 bits, about 4.17 ms a
    // character. The 19-byte answer then takes some 79 ms, so noise every 10 ms should fall inside
    // it.
    bus.Line().Pace(7, ParityMode::Even);
    const auto character = bus.Line().CharacterTime();
    // Several bytes of noise in the time an answer takes.
    bus.SetLineNoise(std::string(1, '\0'), 10ms);
    const auto deadline = steady_clock::now() + 20s;
    size_t inside = 0;
    // Noise may miss the answer by chance, so the request is repeated until some falls inside, for
    // up to 20 s.
    while (inside == 0 && steady_clock::now() < deadline) {
        const auto sent = steady_clock::now();
        Send(kAsciiRead);
        std::string got;
        while (!got.ends_with('\n') && steady_clock::now() < deadline) got += ReadDevice(client, 1, 5s);
        const auto done = steady_clock::now();
        // Zeros before the answer's first byte are noise between request and answer and are
        // dropped. Zeros left inside the answer are counted and removed.
        const size_t start = got.find_first_not_of('\0');
        ASSERT_NE(start, std::string::npos);
        std::string answer = got.substr(start);
        inside = std::erase(answer, '\0');
        ASSERT_EQ(kAsciiReadAnswer, answer);
        // The request, the answer and the noise in it, one character each.
        EXPECT_GE(done - sent, character * static_cast<long>(kAsciiRead.size() + answer.size() + inside));
    }
    EXPECT_GT(inside, 0u);
}

TEST_F(SimFaultsTest, StopCutsAWaitingAnswerShort) {
    AddStation(1, Format(FrameMode::Ascii));
    // A ten-minute delay keeps the answer waiting. Waiting for the log record makes sure the
    // request was taken before Stop is called.
    bus.Edit(1, [](Station& s) { s.Faults().Delay = 10min; });
    Send(kAsciiRead);
    ASSERT_TRUE(bus.Log().WaitFor(1, 5s));
    const auto start = steady_clock::now();
    bus.Stop();
    // Stop has to break off the wait, well short of the delay.
    EXPECT_LT(steady_clock::now() - start, 60s);
}
}  // namespace
