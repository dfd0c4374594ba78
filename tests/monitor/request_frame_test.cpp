// The monitor's request frames, reply lengths and time-outs.
#include <gtest/gtest.h>

#include <string>

#include "monitor/comm_errors.h"
#include "monitor/reply_check.h"
#include "monitor/request_frame.h"

namespace {
// Copies only the first Count bytes of the frame, so nothing past the frame's used length enters
// the comparison.
std::string Text(const RequestFrame& f) { return std::string(f.Bytes.begin(), f.Bytes.begin() + f.Count); }
}  // namespace

// From the ASCII cases, reads and identify expect 4 x data + 11 characters (data 2 gives 19, data
// 3 gives 23), a single write expects its own 17-character echo, and function 0x10 expects 5.
TEST(RequestFrame, FramesAndReplyLengthsByFunction) {
    struct Case {
        CommMode mode;
        uint8_t station, function;
        uint16_t reg, data;
        std::string wire;
        int replyLength;
    } cases[] = {
        {CommMode::Rtu, 1, 0x03, 0x4701, 1, std::string("\x01\x03\x47\x01\x00\x01\xC1\x7E", 8), 7},
        {CommMode::Ascii, 1, 0x03, 0x4700, 2, ":010347000002B3\r\n", 19},
        {CommMode::Ascii, 1, 0x67, 0x0012, 3, ":01670012000383\r\n", 23},
        // A broadcast: station field "00", the write's echo length all the same.
        {CommMode::Ascii, 0, 0x06, 0x4701, 0x012C, ":00064701012C85\r\n", 17},
        {CommMode::Ascii, 1, 0x10, 0x4701, 1, ":011047010001A6\r\n", 5},
    };
    for (const Case& c : cases) {
        // Each case checks both the exact wire text and the reply length that the same call works
        // out.
        const RequestFrame f = BuildRequestFrame(c.mode, c.station, c.function, c.reg, c.data);
        EXPECT_EQ(Text(f), c.wire) << c.wire;
        EXPECT_EQ(f.ReplyLength, c.replyLength) << c.wire;
    }
    // RTU: 2 x data + 5 for reads and identify, 8 for writes, 3 otherwise.
    EXPECT_EQ(BuildRequestFrame(CommMode::Rtu, 2, 0x67, 0x0012, 3).ReplyLength, 11);
    // A write's echo in RTU mode is eight bytes whatever value is written.
    EXPECT_EQ(BuildRequestFrame(CommMode::Rtu, 2, 0x06, 0x4701, 0x00FF).ReplyLength, 8);
    // Function 0x68 takes the write length of 8, like 0x06, and not the read formula.
    EXPECT_EQ(BuildRequestFrame(CommMode::Rtu, 2, 0x68, 0x4701, 7).ReplyLength, 8);
    // Function 0x10 falls into the "otherwise" group, so its RTU length is 3 even with data 7.
    EXPECT_EQ(BuildRequestFrame(CommMode::Rtu, 2, 0x10, 0x4701, 7).ReplyLength, 3);
}

TEST(RequestFrame, ReplyTicks) {
    EXPECT_EQ(ReplyTicks(CommMode::Rtu, true, true), 10);
    // In RTU mode the result stays 10 for both flag settings checked here.
    EXPECT_EQ(ReplyTicks(CommMode::Rtu, false, false), 10);
    EXPECT_EQ(ReplyTicks(CommMode::Ascii, true, true), 5);
    // In ASCII mode the result depends on both flags: 5, 50 or 18 for the three combinations
    // checked.
    EXPECT_EQ(ReplyTicks(CommMode::Ascii, false, true), 50);
    EXPECT_EQ(ReplyTicks(CommMode::Ascii, false, false), 18);
}

TEST(ReplyCheck, AsciiRepliesBecomeBytesInPlace) {
    const std::string reply = ":010302006496\r\n";
    std::vector<uint8_t> buf(reply.begin(), reply.end());
    // ':' and CR LF around six pairs.
    buf.resize(100);
    // The decoded bytes are written over the start of the same buffer, and the return value is how
    // many there are.
    ASSERT_EQ(ReplyToBytes(CommMode::Ascii, buf, static_cast<int>(reply.size())), 6);
    const std::vector<uint8_t> bytes(buf.begin(), buf.begin() + 6);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 3, 2, 0, 0x64, 0x96}));
    EXPECT_TRUE(ChecksumHolds(CommMode::Ascii, bytes));
    EXPECT_TRUE(ByteCountFits(CommMode::Ascii, bytes));

    std::vector<uint8_t> noColon{'0', '1', '0', '3', '\r', '\n'};
    // A reply that lacks the leading ':' is rejected with -1.
    EXPECT_EQ(ReplyToBytes(CommMode::Ascii, noColon, 6), -1);
    std::vector<uint8_t> tooShort{':', '0', '1', '\r', '\n'};
    // A colon and CR LF around a single pair is still too short, so the result is -1.
    EXPECT_EQ(ReplyToBytes(CommMode::Ascii, tooShort, 5), -1);
}

TEST(ReplyCheck, EchoIsComparedWholeEvenWithAZeroHighByte) {
    const RequestFrame rtu = BuildRequestFrame(CommMode::Rtu, 1, 0x06, 0x4701, 0x0005);
    std::vector<uint8_t> echo(rtu.Bytes.begin(), rtu.Bytes.begin() + 8);
    const std::span<const uint8_t> sent(rtu.Bytes.data(), 8);
    EXPECT_TRUE(EchoMatches(CommMode::Rtu, echo, sent));
    // If the comparison stopped at a zero byte, a change here would go unnoticed.
    echo[4] = 0x01;  // the high byte of the value
    EXPECT_FALSE(EchoMatches(CommMode::Rtu, echo, sent));
    // A correct prefix that is cut short must still fail.
    EXPECT_FALSE(EchoMatches(CommMode::Rtu, std::span<const uint8_t>(echo.data(), 5), sent));

    const RequestFrame ascii = BuildRequestFrame(CommMode::Ascii, 1, 0x06, 0x4701, 0x0005);
    const std::span<const uint8_t> text(ascii.Bytes.data(), ascii.Count);
    const std::vector<uint8_t> bytes{0x01, 0x06, 0x47, 0x01, 0x00, 0x05, 0xAC};
    // In ASCII mode the decoded reply bytes are compared against the sent text frame.
    EXPECT_TRUE(EchoMatches(CommMode::Ascii, bytes, text));
    std::vector<uint8_t> other = bytes;
    other[4] = 0x01;
    // The last byte is changed along with the value, so the mismatch is not caught by that byte
    // alone.
    other[6] = 0xAB;
    EXPECT_FALSE(EchoMatches(CommMode::Ascii, other, text));
}

TEST(CommErrors, ExceptionReplyTexts) {
    struct Case {
        uint8_t function, code;
        const char* text;
    } cases[] = {
        {0x83, 2, " Read error : illegal address  !!!"},
        {0xE7, 1, " Read error : illegal function !!!"},
        {0xE8, 3, "Write error : illegal data     !!!"},
        {0x83, 4, " Read error : illegal command  !!!"},
        {0x83, 11, " Read error : illegal frame !!!"},
        {0x83, 12, " Read error : too few data   !!!"},
        {0x83, 13, " Read error : too many data !!!"},
        {0xE8, 14, "Write error : illegal ASCII !!!"},
        {0x83, 9, " Read error : Unknow Error   !!!"},
    };
    // Function 0x83 and 0xE7 give a "Read" prefix and 0xE8 gives "Write"; code 9 has no entry of
    // its own and yields the fallback text.
    for (const Case& c : cases) EXPECT_EQ(ExceptionReplyText(c.function, c.code), c.text);
    // Of the three function codes checked here, only 0x83 counts.
    EXPECT_TRUE(CountedException(0x83));
    EXPECT_FALSE(CountedException(0x86));
    EXPECT_FALSE(CountedException(0x90));
}
