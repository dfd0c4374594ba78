/*
 * Tests the recorder's Modbus exchange and its record format: the read request built for a station
 * in ASCII or RTU framing, how long to wait for a reply, how a raw reply becomes a code and a
 * value, the error text for each code, and how values, records and headers become text or bytes.
 * The reply cases are framed with FrameRequest so their checksum starts out good, then one bit of
 * it may be flipped, and every case runs under both framings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/modbus_frames.h"
#include "app/port1_router.h"
#include "tools/recorder/record_format.h"
#include "tools/recorder/recorder_exchange.h"
#include "tools/tools_constants.h"

namespace {
using Bytes = std::vector<uint8_t>;

// The string's bytes without a terminator, so that ASCII frames compare byte for byte with what
// the builders return.
Bytes Text(const std::string& S) { return Bytes(S.begin(), S.end()); }

TEST(RecorderExchange, RequestReadsTwoRegistersFrom4700) {
    // Each request is function 3 from register 0x4700 for two registers; the ASCII form ends in
    // its LRC digits and CR LF, while the RTU form ends in two CRC bytes.
    EXPECT_EQ(RecorderRequest(CommMode::Ascii, 1), Text(":010347000002B3\r\n"));
    EXPECT_EQ(RecorderRequest(CommMode::Ascii, 0x10), Text(":100347000002A4\r\n"));
    EXPECT_EQ(RecorderRequest(CommMode::Rtu, 1), (Bytes{0x01, 0x03, 0x47, 0x00, 0x00, 0x02, 0xD0, 0xBF}));
}

TEST(RecorderExchange, AsciiAlwaysWaitsItsOwnFifteenTicks) {
    // The RTU wait shrinks as the bit rate rises (3 ticks at 4800, 2 at 9600 and above), while
    // ASCII keeps 15 whatever the rate.
    EXPECT_EQ(RecorderReplyTicksFor(CommMode::Rtu, 4800), 3);
    EXPECT_EQ(RecorderReplyTicksFor(CommMode::Rtu, 9600), 2);
    EXPECT_EQ(RecorderReplyTicksFor(CommMode::Rtu, 19200), 2);
    // Also after an RTU request of the same run.
    EXPECT_EQ(RecorderReplyTicksFor(CommMode::Ascii, 2400), 15);
}

TEST(RecorderExchange, EachReplyIsCheckedWholeByItsOwnKind) {
    // Exception codes 2 and 12 come back as the code itself, 30 becomes RecUnknownException, and a
    // PV of 0x8002 is a device failure with value 0.
    struct Case {
        const char* What;
        Bytes Body;       // framed with a good checksum
        bool SpoilCheck;  // then its checksum spoilt
        int Result;       // Port1Result
        int Code;
        int Value;
    } cases[] = {
        {"good", {1, 3, 4, 0x00, 0x7B, 0x00, 0x00}, false, Port1Complete, RecGood, 123},
        {"negative", {1, 3, 4, 0xFF, 0xFB, 0x00, 0x00}, false, Port1Complete, RecGood, -5},
        {"fault PV", {1, 3, 4, 0x80, 0x02, 0x00, 0x00}, false, Port1Complete, RecDeviceFail, 0},
        {"exception", {1, 0x83, 2}, false, Port1Complete, 2, 0},
        {"exception 12", {1, 0x83, 12}, false, Port1Complete, 12, 0},
        {"exception unknown", {1, 0x83, 30}, false, Port1Complete, RecUnknownException, 0},
        {"exception, bad check", {1, 0x83, 0}, true, Port1Complete, RecChecksumError, 0},
        {"bad check", {1, 3, 4, 0x00, 0x7B, 0x00, 0x00}, true, Port1Complete, RecChecksumError, 0},
        {"wrong station", {2, 3, 4, 0x00, 0x7B, 0x00, 0x00}, false, Port1Complete, RecMismatch, 0},
        {"wrong function", {1, 4, 4, 0x00, 0x7B, 0x00, 0x00}, false, Port1Complete, RecMismatch, 0},
        {"wrong byte count", {1, 3, 2, 0x00, 0x7B}, false, Port1Complete, RecMismatch, 0},
        {"short", {1, 3, 4, 0x00, 0x7B}, false, Port1Complete, RecMismatch, 0},
        {"time-out", {}, false, Port1TimedOut, RecTimedOut, 0},
        {"overlong", {}, false, Port1BadFrame, RecMismatch, 0},
    };
    for (const CommMode mode : {CommMode::Ascii, CommMode::Rtu}) {
        for (const Case& c : cases) {
            // An empty body stands for no frame at all, so only the Port1 result decides between a
            // time-out and an overlong reply.
            Bytes raw = c.Body.empty() ? Bytes{} : FrameRequest(mode, c.Body);
            // The LRC's low digit, or the CRC's high byte.
            if (c.SpoilCheck) raw[raw.size() - (mode == CommMode::Ascii ? 3 : 1)] ^= 0x01;
            // Station 1 is expected, so a reply from station 2 counts as a mismatch even with a
            // good checksum.
            const RecorderReply reply = CheckRecorderReply(mode, 1, c.Result, raw);
            EXPECT_EQ(reply.Code, c.Code) << c.What << (mode == CommMode::Rtu ? " RTU" : " ASCII");
            EXPECT_EQ(reply.Value, c.Value) << c.What;
        }
    }
    // Not a frame at all.
    EXPECT_EQ(CheckRecorderReply(CommMode::Ascii, 1, Port1Complete, Text("010304007B0000\r\n")).Code, RecMismatch);
    // G is no hex digit, so the frame cannot be read.
    EXPECT_EQ(CheckRecorderReply(CommMode::Ascii, 1, Port1Complete, Text(":01030G\r\n")).Code, RecMismatch);
    // Two bytes are too short even for an exception reply.
    EXPECT_EQ(CheckRecorderReply(CommMode::Rtu, 1, Port1Complete, Bytes{0x01, 0x83}).Code, RecMismatch);
}

TEST(RecorderExchange, FailuresAreToldWithTheDeviceNumber) {
    // The texts are compared exactly, spaces included, so any change to their wording fails here.
    EXPECT_EQ(RecorderErrorText(1, RecTimedOut), "DEVICE 1 Received data time out error");
    EXPECT_EQ(RecorderErrorText(2, 2), "DEVICE 2 illegal address  !!!");
    EXPECT_EQ(RecorderErrorText(10, RecDeviceFail), "DEVICE 10  Input unstable or Device fail");
    EXPECT_EQ(RecorderErrorText(3, RecMismatch), "DEVICE 3  Received data does not match");
    EXPECT_EQ(RecorderErrorText(4, RecChecksumError), "DEVICE 4 Received checksum error !!!");
    EXPECT_EQ(RecorderErrorText(5, RecUnknownException), "DEVICE 5 Unknow Error   !!!");
}

TEST(RecordFormat, ValuesAndLines) {
    // Values are tenths with one decimal shown; -5 keeps its sign as -0.5.
    EXPECT_EQ(ValueText(123), "12.3");
    EXPECT_EQ(ValueText(-15), "-1.5");
    EXPECT_EQ(ValueText(-5), "-0.5");
    EXPECT_EQ(ValueText(0), "0.0");
    EXPECT_EQ(ValueText(-32768), "-3276.8");

    std::array<uint8_t, RecordSampleSize> record{};
    record[0] = 0x00, record[1] = 0x7B;
    record[2] = 0xFF, record[3] = 0xFB;
    record[4] = 0x80, record[5] = 0xA5;
    record[20] = 13, record[21] = 5, record[22] = 9, record[23] = 0xE7, record[24] = 'Z';
    // Each device takes two big-endian bytes: 0x007B prints 12.3, 0xFFFB prints -0.5, 0x80A5
    // prints ErrorRecord, and zeroed devices print 0.0.
    EXPECT_EQ(FormatCsvLine(record, {13, 5, 9, 999}),
              "12.3,-0.5,ErrorRecord,0.0,0.0,0.0,0.0,0.0,0.0,0.0,13:05:09.999\r\n");
    // In binary mode the record is written unchanged.
    EXPECT_EQ(RecordBytes(record, false, {}), std::string(record.begin(), record.end()));

    const std::array<uint8_t, RecDevices> addresses = {0x10, 0x11};
    // The CSV header gives each address as two hex digits, then the sample time 05 and a further
    // 00; the binary header holds the same 12 bytes raw.
    EXPECT_EQ(HeaderBytes(MakeRecordHeader(addresses, 5), true), "10,11,00,00,00,00,00,00,00,00,05,00\r\n");
    EXPECT_EQ(HeaderBytes(MakeRecordHeader(addresses, 5), false), std::string("\x10\x11\0\0\0\0\0\0\0\0\x05\0", 12));

    // The extension check is case-sensitive, so .CSV does not count.
    EXPECT_TRUE(IsCsvFile("/data/run.csv"));
    EXPECT_FALSE(IsCsvFile("/data/run.CSV"));
    EXPECT_FALSE(IsCsvFile("/data/run.rec"));
}
}  // namespace
