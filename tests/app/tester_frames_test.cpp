// The tester's frames without a port: built from the panel's fields, turned
// into the bytes on the line, and the answer text made of received bytes.
#include "app/tester_frames.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {
constexpr CommMode Ascii = CommMode::Ascii;
constexpr CommMode Rtu = CommMode::Rtu;

// The helper builds TesterFields from plain strings. The given words fill f.Words from index 0,
// and UserCode defaults to "03".
TesterFields Fields(TesterCommand Command, const char* Address, const char* Register, const char* DataLen,
                    std::vector<std::string> Words = {}, const char* UserCode = "03") {
    TesterFields f;
    f.Command = Command;
    f.Address = Address;
    f.Register = Register;
    f.DataLen = DataLen;
    f.UserCode = UserCode;
    for (size_t i = 0; i < Words.size(); ++i) f.Words[i] = Words[i];
    return f;
}
}  // namespace

// Each case is built in both framings. ASCII text starts with ':' and RTU text with a space, and
// each ends in its checksum digits.
TEST(TesterFrames, EachCommandKindInAsciiAndRtu) {
    using C = TesterCommand;
    struct Case {
        const char* what;
        TesterFields fields;
        const char* ascii;  // SendEdit in ASCII; its LRC is the last two digits
        const char* rtu;    // SendEdit in RTU; its CRC is the last four digits
    } cases[] = {
        {"read register, fields padded", Fields(C::ReadRegister, "1", "1000", "2"), ":010310000002EA",
         " 010310000002C0CB"},
        {"write one word", Fields(C::WriteOneWord, "01", "1001", "12C"), ":01061001012CBB", " 01061001012CDC87"},
        {"write multi-words, count 3, one word given",
         Fields(C::WriteMultiWords, "01", "1000", "3", {"1234"}), ":0110100000030612340000000090",
         " 0110100000030612340000000000F6"},
        {"write multi-words, count 0", Fields(C::WriteMultiWords, "01", "1000", "0", {"1234"}), ":01101000000000DF",
         " 01101000000000C893"},
        {"read bits", Fields(C::ReadBits, "0A", "0", "10"), ":0A0200000010E4", " 0A020000001078BD"},
        {"write bit 1", Fields(C::WriteBit, "01", "13", "1"), ":01050013FF00E8", " 01050013FF007DFF"},
        {"write bit 0", Fields(C::WriteBit, "01", "13", "0"), ":010500130000E7", " 0105001300003C0F"},
        {"write bit, any other content sets it", Fields(C::WriteBit, "01", "13", "7"), ":01050013FF00E8",
         " 01050013FF007DFF"},
        {"user define, all eight words",
         Fields(C::UserDefine, "01", "1000", "", {"1111", "2222", "3333", "4444", "AAAA", "BBBB", "CCCC", "DDDD"},
                "17"),
         ":011710001111222233334444AAAABBBBCCCCDDDD68", " 011710001111222233334444AAAABBBBCCCCDDDDC6D1"},
        {"user define stops at the first empty word",
         Fields(C::UserDefine, "01", "1000", "", {"1111", "2222", "", "4444"}, "17"), ":011710001111222272",
         " 011710001111222229D6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [mode, text, sumDigits] :
             {std::tuple{Ascii, std::string(c.ascii), 2}, std::tuple{Rtu, std::string(c.rtu), 4}}) {
            const TesterBuild b = BuildTesterFrame(c.fields, mode);
            ASSERT_EQ(b.Result, TesterBuild::Outcome::Built);
            EXPECT_EQ(b.SendText, text);
            // CheckSum must equal the last two (ASCII) or four (RTU) characters of SendText.
            EXPECT_EQ(b.CheckSum, text.substr(text.size() - sumDigits));
        }
    }
}

TEST(TesterFrames, NothingIsBuiltUntilTheCommandHasItsFields) {
    using C = TesterCommand;
    TesterFields none = Fields(C::ReadRegister, "01", "1000", "2");
    // The command is cleared, so even full fields must build nothing.
    none.Command.reset();
    const TesterFields cases[] = {
        none,
        Fields(C::ReadRegister, "", "1000", "2"),
        Fields(C::ReadRegister, "01", "", "2"),
        Fields(C::WriteOneWord, "01", "1000", ""),
        Fields(C::WriteBit, "01", "1000", ""),
        Fields(C::WriteMultiWords, "01", "1000", "2"),            // no first word
        Fields(C::WriteMultiWords, "01", "1000", "", {"1234"}),  // no count
        Fields(C::UserDefine, "01", "1000", "2"),                 // no first word
    };
    // Every case is missing a field its command needs, and each must be reported Incomplete, not
    // Refused.
    for (const TesterFields& f : cases) EXPECT_EQ(BuildTesterFrame(f, Ascii).Result, TesterBuild::Outcome::Incomplete);
}

TEST(TesterFrames, AWriteMultiWordsCountTheWordsCannotMatchIsRefused) {
    // None of these counts is accepted for a multi-word write. The refusal carries
    // MsgWordCountRange and leaves SendText empty.
    for (const char* count : {"9", "A", "-", " "}) {
        SCOPED_TRACE(count);
        const TesterBuild b =
            BuildTesterFrame(Fields(TesterCommand::WriteMultiWords, "01", "1000", count, {"1234"}), Ascii);
        EXPECT_EQ(b.Result, TesterBuild::Outcome::Refused);
        EXPECT_EQ(b.Refusal, MsgWordCountRange);
        EXPECT_TRUE(b.SendText.empty());
    }
}

TEST(TesterFrames, SendTextToLineBytes) {
    const std::string ascii = ":010310000002EA";
    const std::vector<uint8_t> asciiBytes(ascii.begin(), ascii.end());
    std::vector<uint8_t> withEnd = asciiBytes;
    withEnd.insert(withEnd.end(), {'\r', '\n'});
    // ASCII text goes out as its own characters followed by CR LF.
    EXPECT_EQ(TerminalFrameBytes(ascii, Ascii), withEnd);

    const std::vector<uint8_t> rtu{0x01, 0x03, 0x10, 0x00, 0x00, 0x02, 0xC0, 0xCB};
    // In RTU the first character is skipped and each following pair of hex digits becomes one
    // byte.
    EXPECT_EQ(TerminalFrameBytes(" 010310000002C0CB", Rtu), rtu);
    // Whatever leads, and an odd last digit, are not sent.
    EXPECT_EQ(TerminalFrameBytes(":010310000002C0CB7", Rtu), rtu);
}

// For ASCII, 98 characters plus CR LF make 100 bytes. For RTU, 100 characters lose the leading one
// and the odd last digit, giving 49 bytes. One character more is refused in both modes.
TEST(TesterFrames, ASendTextLongerThanTheSendBufferIsRefusedNotCut) {
    struct Case {
        CommMode mode;
        size_t length;
        bool sent;
        size_t bytes;
    } cases[] = {
        {Ascii, 98, true, 100},
        {Ascii, 99, false, 0},
        {Ascii, 4000, false, 0},
        {Rtu, 100, true, 49},
        {Rtu, 101, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << ", " << c.length << " characters");
        // The text is exactly c.length characters: a ':' followed by 'A's.
        const std::string text = ":" + std::string(c.length - 1, 'A');
        const auto bytes = TerminalFrameBytes(text, c.mode);
        ASSERT_EQ(bytes.has_value(), c.sent);
        if (bytes) {
            EXPECT_EQ(bytes->size(), c.bytes);
        }
    }
    EXPECT_EQ(SendTextTooLongMessage(Ascii), "SEND text too long: a frame takes at most 98 characters !");
    EXPECT_EQ(SendTextTooLongMessage(Rtu), "SEND text too long: a frame takes at most 100 characters !");
}

TEST(TesterFrames, ReceivedBytesMakeTheAnswerText) {
    std::string ascii;
    // In ASCII the received CR and LF are left out of the answer text.
    for (char c : std::string(":0103\r\n")) AppendReceived(ascii, static_cast<uint8_t>(c), Ascii);
    EXPECT_EQ(ascii, ":0103");

    std::string rtu;
    // In RTU each byte becomes two upper-case hex digits, including 0D and 0A.
    for (uint8_t b : {0x01, 0x0D, 0x0A, 0xFF}) AppendReceived(rtu, b, Rtu);
    EXPECT_EQ(rtu, "010D0AFF");
}
