/*
 * Drives a simulated bus through BusFixture. Stations are added with a line format, and the client
 * sends bytes with Ask and waits for a given number back. ExpectUnanswered checks that a request
 * gets no reply, and Register, Edit and the request log show what each station did. A station is
 * heard only while the client's SetLine matches its speed and stop bits and the request uses its
 * framing.
 */
#include "tests/sim/bus_fixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {
using SimBusTest = BusFixture;

// The fixture's stations start with 0x0064 at 0x1000 and 0x012C at 0x1001, the values these read
// answers hold.
const std::string kAsciiRead = ":010310000002EA\r\n";  // station 1, 2 registers at 0x1000
const std::string kAsciiReadAnswer = ":0103040064012C67\r\n";
const std::string kRtuRead("\x01\x03\x10\x00\x00\x02\xC0\xCB", 8);

TEST_F(SimBusTest, AnswersAsciiReadAndWriteByteExact) {
    AddStation(1, Format(FrameMode::Ascii));
    EXPECT_EQ(kAsciiReadAnswer, Ask(kAsciiRead, kAsciiReadAnswer.size()));
    const std::string write = ":010610000005E4\r\n";
    // A single-register write is answered by echoing the request byte for byte.
    EXPECT_EQ(write, Ask(write, write.size()));
    EXPECT_EQ(5, bus.Register(1, 0x1000));
}

// A station on a format other than the default, and RTU both ways.
TEST_F(SimBusTest, AnswersRtuReadAndWriteWithCrc) {
    AddStation(1, Format(FrameMode::Rtu, 19200, 2));
    // The client must switch to the station's 19200 baud and two stop bits, or the station would
    // ignore the request.
    SetLine(19200, 2);
    const std::string answer = Wire(FrameMode::Rtu, {0x01, 0x03, 0x04, 0x00, 0x64, 0x01, 0x2C});
    EXPECT_EQ(answer, Ask(kRtuRead, answer.size()));
    const std::string write = Wire(FrameMode::Rtu, {0x01, 0x06, 0x10, 0x01, 0xAB, 0xCD});
    EXPECT_EQ(write, Ask(write, write.size()));
    EXPECT_EQ(0xABCD, bus.Register(1, 0x1001));
}

// Station 1 speaks ASCII and station 2 RTU on the same line; both refuse
// alike.
TEST_F(SimBusTest, GivesExceptionReplies) {
    AddStation(1, Format(FrameMode::Ascii));
    AddStation(2, Format(FrameMode::Rtu));
    // Counts outside 1 to 125 are refused with code 3 before the map is checked. For example, 125
    // registers from 0x1000 run past the map and get code 2, but 126 gets code 3.
    struct Case {
        const char* what;
        std::vector<uint8_t> request, answer;  // without the station
    } cases[] = {
        {"unknown function", {0x04, 0x10, 0x00, 0x00, 0x01}, {0x84, 0x01}},
        {"multi-word write", {0x10, 0x10, 0x00, 0x00, 0x01, 0x02, 0x00, 0x05}, {0x90, 0x01}},
        {"read outside the map", {0x03, 0x20, 0x00, 0x00, 0x01}, {0x83, 0x02}},
        {"read running past the map", {0x03, 0x10, 0x03, 0x00, 0x02}, {0x83, 0x02}},
        {"read of 125 past the map", {0x03, 0x10, 0x00, 0x00, 0x7D}, {0x83, 0x02}},
        {"read of none", {0x03, 0x10, 0x00, 0x00, 0x00}, {0x83, 0x03}},
        {"read of 126", {0x03, 0x10, 0x00, 0x00, 0x7E}, {0x83, 0x03}},
        {"write outside the map", {0x06, 0x20, 0x00, 0x00, 0x01}, {0x86, 0x02}},
    };
    for (const Case& c : cases) {
        for (uint8_t station : {1, 2}) {
            SCOPED_TRACE(std::string(c.what) + " at station " + std::to_string(station));
            const FrameMode mode = station == 1 ? FrameMode::Ascii : FrameMode::Rtu;
            // The station byte is put in front of both request and answer, so one table serves
            // both stations.
            std::vector<uint8_t> request{station}, answer{station};
            request.insert(request.end(), c.request.begin(), c.request.end());
            answer.insert(answer.end(), c.answer.begin(), c.answer.end());
            const std::string expected = Wire(mode, answer);
            EXPECT_EQ(expected, Ask(Wire(mode, request), expected.size()));
        }
    }
}

TEST_F(SimBusTest, ServesTwoStationsOnOneLine) {
    AddStation(1, Format(FrameMode::Ascii));
    AddStation(2, Format(FrameMode::Ascii));
    bus.Edit(2, [](Station& s) { s.Registers().Set(0x1000, 0x00C8); });
    const std::string two = Wire(FrameMode::Ascii, {0x02, 0x03, 0x02, 0x00, 0xC8});
    EXPECT_EQ(two, Ask(Wire(FrameMode::Ascii, {0x02, 0x03, 0x10, 0x00, 0x00, 0x01}), two.size()));
    // No station has address 3, so nothing answers.
    ExpectUnanswered(Wire(FrameMode::Ascii, {0x03, 0x03, 0x10, 0x00, 0x00, 0x01}));
    EXPECT_EQ(kAsciiReadAnswer, Ask(kAsciiRead, kAsciiReadAnswer.size()));
}

TEST_F(SimBusTest, AppliesBroadcastWritesWithoutAnswer) {
    AddStation(1, Format(FrameMode::Ascii));
    AddStation(2, Format(FrameMode::Ascii));
    AddStation(3, Format(FrameMode::Ascii, 19200));
    // Address 0 reaches every station hearing the line, and none answers. Station 3 listens at
    // 19200, so it keeps its 0x64.
    ExpectUnanswered(Wire(FrameMode::Ascii, {0x00, 0x06, 0x10, 0x00, 0x00, 0x07}));
    const std::string seven = Wire(FrameMode::Ascii, {0x01, 0x03, 0x02, 0x00, 0x07});
    EXPECT_EQ(seven, Ask(Wire(FrameMode::Ascii, {0x01, 0x03, 0x10, 0x00, 0x00, 0x01}), seven.size()));
    EXPECT_EQ(7, bus.Register(2, 0x1000));
    EXPECT_EQ(0x64, bus.Register(3, 0x1000));  // on another speed: never heard it
}

TEST_F(SimBusTest, IgnoresRequestsInAnotherLineFormat) {
    AddStation(1, Format(FrameMode::Ascii));
    struct Case {
        const char* what;
        uint32_t baud;
        int stopBits;
        std::string request;
    } cases[] = {
        {"speed", 19200, 1, kAsciiRead},
        {"stop bits", 9600, 2, kAsciiRead},
        {"framing", 9600, 1, kRtuRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case changes one of speed, stop bits or framing. The line then goes back to 9600,
        // and the usual read must be answered again.
        SetLine(c.baud, c.stopBits);
        ExpectUnanswered(c.request);
        SetLine(9600);
        EXPECT_EQ(kAsciiReadAnswer, Ask(kAsciiRead, kAsciiReadAnswer.size()));
    }
}

TEST_F(SimBusTest, IgnoresABadChecksum) {
    AddStation(1, Format(FrameMode::Ascii));
    AddStation(2, Format(FrameMode::Rtu));
    // The RTU bytes are kRtuRead with its station changed to 2, so the CRC no longer matches.
    for (const std::string& bad : {std::string(":010310000002EB\r\n"),
                                   std::string("\x02\x03\x10\x00\x00\x02\xC0\xCB", 8)}) {
        ExpectUnanswered(bad);
        // The request is still logged, marked not valid.
        EXPECT_FALSE(bus.Log().Records().back().Valid);
        EXPECT_EQ(kAsciiReadAnswer, Ask(kAsciiRead, kAsciiReadAnswer.size()));
    }
}

// Frames written together are told apart by the lengths their functions
// imply; a function of no known length ends where the line falls silent.
TEST_F(SimBusTest, CutsRtuFramesByLengthOrSilence) {
    AddStation(1, Format(FrameMode::Rtu));
    const std::string read = Wire(FrameMode::Rtu, {0x01, 0x03, 0x10, 0x01, 0x00, 0x01});
    const std::string readAnswer = Wire(FrameMode::Rtu, {0x01, 0x03, 0x02, 0x01, 0x2C});
    const std::string multi =
        Wire(FrameMode::Rtu, {0x01, 0x10, 0x10, 0x00, 0x00, 0x02, 0x04, 0x00, 0x01, 0x00, 0x02});
    const std::string refused = Wire(FrameMode::Rtu, {0x01, 0x90, 0x01});
    // Two reads sent back to back get two answers.
    EXPECT_EQ(readAnswer + readAnswer, Ask(read + read, 2 * readAnswer.size()));
    // The multi-register write is refused with 0x90 and code 1, but its byte count still tells
    // where it ends, so the read after it is answered.
    EXPECT_EQ(refused + readAnswer, Ask(multi + read, refused.size() + readAnswer.size()));
    const std::string own = Wire(FrameMode::Rtu, {0x01, 0x41, 0x12, 0x34});
    const std::string ownRefused = Wire(FrameMode::Rtu, {0x01, 0xC1, 0x01});
    // Function 0x41 has no known length and ends at the silence; it is refused as 0xC1 with code
    // 1.
    EXPECT_EQ(ownRefused, Ask(own, ownRefused.size()));
}

TEST_F(SimBusTest, AnAsciiRequestHeldUpMidwayIsStillOneFrame) {
    AddStation(1, Format(FrameMode::Ascii));
    Send(kAsciiRead.substr(0, 7));
    // The pause is the input here: longer than an RTU frame's silence, as
    // when the program's writer is held up on a loaded machine.
    std::this_thread::sleep_for(3 * SimBus::SilenceGap(9600));
    EXPECT_EQ(kAsciiReadAnswer, Ask(kAsciiRead.substr(7), kAsciiReadAnswer.size()));
    // One log record shows the two pieces were taken as a single request, since an ASCII frame
    // ends only at its LF.
    EXPECT_EQ(WaitLog(1).size(), 1u);
}

TEST_F(SimBusTest, LogsEveryRequest) {
    AddStation(1, Format(FrameMode::Ascii));
    AddStation(2, Format(FrameMode::Rtu));
    EXPECT_EQ(kAsciiReadAnswer, Ask(kAsciiRead, kAsciiReadAnswer.size()));
    const std::string write = Wire(FrameMode::Rtu, {0x02, 0x06, 0x10, 0x01, 0x12, 0x34});
    EXPECT_EQ(write, Ask(write, write.size()));
    const std::string absent = Wire(FrameMode::Ascii, {0x09, 0x03, 0x47, 0x01, 0x00, 0x01});
    ExpectUnanswered(absent);
    const std::string bad = ":010310000002EB\r\n";
    ExpectUnanswered(bad);

    // The third field is false only for the bad checksum, whose other fields stay zero. The last
    // field is true only for the two requests that got answers.
    const std::vector<RequestRecord> expected{
        {kAsciiRead, FrameMode::Ascii, true, 1, 0x03, 0x1000, 2, 0, true},
        {write, FrameMode::Rtu, true, 2, 0x06, 0x1001, 0, 0x1234, true},
        {absent, FrameMode::Ascii, true, 9, 0x03, 0x4701, 1, 0, false},
        {bad, FrameMode::Ascii, false, 0, 0, 0, 0, 0, false},
    };
    EXPECT_EQ(expected, WaitLog(4));
    // No fifth record appears within 50 ms.
    EXPECT_FALSE(bus.Log().WaitFor(5, std::chrono::milliseconds(50)));
}
}  // namespace
