// The controller protocol change without a line: its frames, its steps and
// echo checks, and the address fields.
#include "app/protocol_change.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame_helpers.h"
#include "app/scan_format.h"

namespace {
// Format indices: 9600 7E1 ASCII, 19200 8N2 RTU, 38400 8O1 RTU.
constexpr int Ascii9600_7E1 = 5;
constexpr int Rtu19200_8N2 = 1 + 10 + 15 + 30 + 60;
constexpr int Rtu38400_8O1 = 2 + 15 + 60;

// Copies the bytes one character each, so an ASCII frame can be compared as text.
std::string Text(const std::vector<uint8_t>& Bytes) { return {Bytes.begin(), Bytes.end()}; }
// Joins ByteToHex of every byte, two characters per byte, as the 12-character prefix for six bytes
// below shows. RTU answers reach Answered in this form.
std::string Hex(const std::vector<uint8_t>& Bytes) {
    std::string hex;
    for (uint8_t b : Bytes) hex += ByteToHex(b);
    return hex;
}
// An ASCII frame as the answer text holds it: without CR LF.
std::string Echo(const std::vector<uint8_t>& Ascii) { return Text(Ascii).substr(0, Ascii.size() - 2); }
}  // namespace

TEST(ProtocolChangeTest, TheControllersFormatByteAndTheFrames) {
    // Each format index gives one controller byte. The 0x32 given for Rtu19200_8N2 is the last
    // argument of the frames below.
    EXPECT_EQ(DeviceFormatByte(Rtu19200_8N2), 0x32);
    EXPECT_EQ(DeviceFormatByte(Ascii9600_7E1), 0xA5);
    EXPECT_EQ(DeviceFormatByte(Rtu38400_8O1), 0x4B);

    // The first argument matches the step number: step 1 and step 2 give different frames for the
    // same settings. An ASCII frame is text that opens with ':' and ends with CR LF.
    EXPECT_EQ(Text(ChangeFrame(1, CommMode::Ascii, 1, 2, 0x32)), ":0106470B023273\r\n");
    EXPECT_EQ(Text(ChangeFrame(2, CommMode::Ascii, 1, 2, 0x32)), ":0106472200018F\r\n");
    const std::vector<uint8_t> rtu = ChangeFrame(2, CommMode::Rtu, 2, 2, 0x32);
    ASSERT_EQ(rtu.size(), 8u);
    EXPECT_EQ(Hex(rtu).substr(0, 12), "020647220001");
    // The RTU frame ends with the Modbus CRC-16 of its first six bytes, low byte first: rtu[6] is
    // the low byte and rtu[7] the high.
    EXPECT_EQ(rtu[6] | rtu[7] << 8, Crc16Modbus(std::span(rtu).first(6)));
}

// The format bytes the change can write, and only those: one per format,
// RTU at 8 data bits only.
TEST(ProtocolChangeTest, TheFormatBytesItCanWrite) {
    // Every byte that DeviceFormatByte produces is accepted, as are two bytes written out
    // directly.
    for (const uint8_t byte : {DeviceFormatByte(Rtu19200_8N2), DeviceFormatByte(Ascii9600_7E1), uint8_t{0x81},
                               uint8_t{0x42}})
        EXPECT_TRUE(IsDeviceFormatByte(byte)) << int(byte);
    const struct {
        uint8_t byte;
        const char* why;
    } refused[] = {
        {0x51, "baud code 5"}, {0x61, "baud code 6"}, {0x71, "baud code 7"},
        {0x2D, "parity 3"},    {0xA3, "RTU at 7 data bits"},
    };
    for (const auto& r : refused) EXPECT_FALSE(IsDeviceFormatByte(r.byte)) << r.why;
    // Counting over all 256 byte values shows that nothing outside the accepted set slips through.
    int taken = 0;
    for (int byte = 0; byte < 256; ++byte) taken += IsDeviceFormatByte(static_cast<uint8_t>(byte));
    EXPECT_EQ(taken, 90);  // 60 ASCII formats, 30 RTU
}

TEST(ProtocolChangeTest, FromAsciiToRtuWithTheSynchroniseRequest) {
    ProtocolChange change;
    change.CurAddr = 1;
    change.NewAddr = 2;
    // Start returns the first write. AnnounceChange is false because nothing has been changed yet.
    ChangeStep step = change.Start(Ascii9600_7E1, Rtu19200_8N2, true);
    EXPECT_EQ(step.Result, ChangeStep::Outcome::Send);
    EXPECT_EQ(step.Step, 1);
    EXPECT_FALSE(step.AnnounceChange);
    EXPECT_EQ(Text(step.Frame), ":0106470B023273\r\n");

    // The echo: the controller is at station 2, RTU 19200 8N2, and the next
    // write goes there after the box.
    step = change.Answered(Echo(step.Frame));
    EXPECT_EQ(step.Result, ChangeStep::Outcome::Send);
    // Moved reports that CurAddr and PresentFormat now follow the written settings, so the step 2
    // frame is built in RTU for station 2.
    EXPECT_TRUE(step.Moved);
    EXPECT_TRUE(step.AnnounceChange);
    EXPECT_EQ(step.Step, 2);
    EXPECT_EQ(change.CurAddr, 2);
    EXPECT_EQ(change.PresentFormat, Rtu19200_8N2);
    EXPECT_EQ(step.Frame, ChangeFrame(2, CommMode::Rtu, 2, 2, 0x32));

    // In RTU the answer is compared as hex text, so the frame's own hex is a correct echo. Step 3
    // means no writes remain.
    step = change.Answered(Hex(step.Frame));
    EXPECT_EQ(step.Result, ChangeStep::Outcome::Succeeded);
    EXPECT_EQ(step.Step, 3);
    EXPECT_TRUE(step.Synchronised);
    EXPECT_TRUE(change.SyncDone);
    EXPECT_FALSE(change.Running());
}

TEST(ProtocolChangeTest, WhatIsWrittenFollowsWhatChangesAndTheSyncBox) {
    const struct Case {
        const char* name;
        int newAddr, newFormat;
        bool sync;
        std::vector<int> stepsSent;  // the writes, in order, each echoed
        bool synchronised;
    } cases[] = {
        {"nothing to write", 1, Ascii9600_7E1, false, {}, false},
        {"nothing to write, synchronise", 1, Ascii9600_7E1, true, {2}, true},
        {"new address only", 7, Ascii9600_7E1, false, {1}, false},
        {"new format, synchronise", 1, Rtu38400_8O1, true, {1, 2}, true},
    };
    // Each case starts from CurAddr 1, the value a new ProtocolChange holds, at ASCII 9600 7E1.
    // With nothing to change only step 2 is written when synchronising, and nothing at all without
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProtocolChange change;
        change.NewAddr = c.newAddr;
        ChangeStep step = change.Start(Ascii9600_7E1, c.newFormat, c.sync);
        std::vector<int> sent;
        while (step.Result == ChangeStep::Outcome::Send) {
            // The box comes only before a synchronise request after a new setting.
            EXPECT_EQ(step.AnnounceChange, step.Step == 2 && !sent.empty());
            sent.push_back(step.Step);
            // PresentFormat is read before Answered. After a step 1 that changed the format, the
            // step 2 echo is therefore framed in the new mode.
            const bool rtu = FramingOf(change.PresentFormat) == CommMode::Rtu;
            step = change.Answered(rtu ? Hex(step.Frame) : Echo(step.Frame));
        }
        EXPECT_EQ(sent, c.stepsSent);
        EXPECT_EQ(step.Result, ChangeStep::Outcome::Succeeded);
        EXPECT_EQ(step.Step, 3);
        EXPECT_EQ(step.Synchronised, c.synchronised);
        // CurAddr ends at the new address in every case, including when only step 2 or nothing at
        // all was written.
        EXPECT_EQ(change.CurAddr, c.newAddr);
    }
}

TEST(ProtocolChangeTest, NoEchoOrAWrongOneEndsTheChange) {
    const struct Case {
        const char* answer;
        ChangeStep::Outcome result;
    } cases[] = {
        {"", ChangeStep::Outcome::TimedOut},
        {":0106470B023274", ChangeStep::Outcome::BadEcho},
        {":0106470B023273?", ChangeStep::Outcome::BadEcho},
        {":0186037F", ChangeStep::Outcome::BadEcho},
        {"0106470B0232", ChangeStep::Outcome::BadEcho},
    };
    // An empty answer counts as a timeout. A changed final digit, a trailing character, a
    // different short reply and a frame without ':' each count as a bad echo.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ProtocolChange change;
        change.NewAddr = 2;
        change.Start(Ascii9600_7E1, Rtu19200_8N2, true);
        // After any failure the change stops and leaves address and format where they were, so
        // nothing follows settings the controller never confirmed.
        const ChangeStep step = change.Answered(c.answer);
        EXPECT_EQ(step.Result, c.result);
        EXPECT_FALSE(step.Moved);
        EXPECT_FALSE(change.Running());
        EXPECT_EQ(change.CurAddr, 1);
        EXPECT_EQ(change.PresentFormat, Ascii9600_7E1);
    }
    // In RTU every byte must come back.
    const std::vector<uint8_t> sent = ChangeFrame(2, CommMode::Rtu, 2, 2, 0x32);
    EXPECT_TRUE(IsEcho(Hex(sent), sent, CommMode::Rtu));
    // The first 14 hex characters drop the last of the eight bytes, and the appended 00 adds a
    // ninth; both are refused.
    EXPECT_FALSE(IsEcho(Hex(sent).substr(0, 14), sent, CommMode::Rtu));
    EXPECT_FALSE(IsEcho(Hex(sent) + "00", sent, CommMode::Rtu));
}

TEST(ProtocolChangeTest, AddressFieldsTakeDigitsFrom1To255) {
    const struct Case {
        const char *typed, *previous, *kept;
        std::optional<int> value;
    } cases[] = {
        {"12", "1", "12", 12},    {"255", "25", "255", 255}, {"256", "25", "25", 25},
        {"0", "1", "1", 1},       {"1a", "1", "1", 1},       {"-1", "1", "1", 1},
        {"", "7", "", std::nullopt}, {"x", "", "", std::nullopt}, {"007", "00", "007", 7},
    };
    // An invalid entry keeps the previous text and value: 256 after 25 keeps 25, while 0, 1a and
    // -1 keep 1. An empty field stays empty with no value, and 007 is kept as typed with value 7.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const AddressEdit edit = EditAddress(c.typed, c.previous);
        EXPECT_EQ(edit.Text, c.kept);
        EXPECT_EQ(edit.Value, c.value);
    }
}
