/*
 * Turns the tester's form fields into a Modbus frame text, ASCII with an LRC or RTU with a CRC,
 * then into the bytes the terminal sends, and turns received bytes back into display text.
 * BuildTesterFrame checks the fields, takes the function code from the command table and lays out
 * address, code, register and data; TerminalFrameBytes refuses text longer than the send buffer
 * allows.
 */
#include "app/tester_frames.h"

#include <charconv>

#include "app/frame_helpers.h"
#include "app/message_strings.h"
#include "app/number_text.h"

namespace {
// Indexed by the TesterCommand value, so its order follows the enum; User Define has no code of
// its own and takes the form's UserCode.
constexpr TesterCommandInfo kCommands[TesterCommandCount] = {
    {"Read Register", "03", MsgWordCount, 1},
    {"Write One Word", "06", MsgWriteData, 4},
    {"Write Multi-Words", "10", MsgWordCount, 1},
    {"Read Bits", "02", MsgBitCount, 2},
    {"Write Bit", "05", MsgContent, 1},
    {"User Define", nullptr, MsgData, 1},
};


// The count of "Write Multi-Words" as a decimal number of words that the
// data edits can fill.
std::optional<int> WordCount(std::string_view Text) {
    int n = 0;
    const char* end = Text.data() + Text.size();
    const auto [stop, error] = std::from_chars(Text.data(), end, n);
    // from_chars accepts a leading minus, hence n < 0; the whole text must be the number, so "3"
    // gives 3 and "3a" is refused.
    if (Text.empty() || error != std::errc() || stop != end || n < 0 || n > TesterWordCount) return std::nullopt;
    return n;
}

// Whether every field that the command needs is filled.
bool Complete(const TesterFields& F) {
    if (!F.Command || F.Address.empty() || F.Register.empty()) return false;
    switch (*F.Command) {
    // Write Multi-Words needs a count and a first word, User Define only a first word, every other
    // command a count or value.
    case TesterCommand::WriteMultiWords: return !F.Words[0].empty() && !F.DataLen.empty();
    case TesterCommand::UserDefine: return !F.Words[0].empty();
    default: return !F.DataLen.empty();
    }
}

// The hex pairs after the first character, as bytes.
std::vector<uint8_t> PairsToBytes(std::string_view Text) {
    std::vector<uint8_t> bytes(Text.begin(), Text.end());
    // The first character is the ':' or the blank put in its place; " 0103" yields 2 bytes, and an
    // odd last character is dropped.
    const size_t n = Text.empty() ? 0 : (Text.size() - 1) / 2;
    HexTextToBytes(bytes, n);
    bytes.resize(n);
    return bytes;
}
}  // namespace

const TesterCommandInfo& InfoOf(TesterCommand Command) { return kCommands[static_cast<int>(Command)]; }

bool IsWordCount(std::string_view Text) { return WordCount(Text).has_value(); }

TesterBuild BuildTesterFrame(const TesterFields& F, CommMode Mode) {
    TesterBuild build;
    if (!Complete(F)) return build;
    const TesterCommand command = *F.Command;
    const TesterCommandInfo& info = InfoOf(command);

    std::string text = ":";
    text += PadHex(F.Address, 2);
    text += info.Code ? std::string(info.Code) : PadHex(F.UserCode, 2);
    text += PadHex(F.Register, 4);
    switch (command) {
    case TesterCommand::ReadRegister:
    case TesterCommand::WriteOneWord:
    case TesterCommand::ReadBits:
        text += PadHex(F.DataLen, 4);
        break;
    case TesterCommand::WriteBit:
        // Only "0" gives 0000; any other text gives FF00.
        text += F.DataLen == "0" ? "0000" : "FF00";
        break;
    case TesterCommand::WriteMultiWords: {
        // A count the words cannot match is refused rather than sent with a
        // quantity that disagrees with its byte count.
        const std::optional<int> n = WordCount(F.DataLen);
        if (!n) {
            build.Result = TesterBuild::Outcome::Refused;
            build.Refusal = MsgWordCountRange;
            return build;
        }
        text += PadHex(F.DataLen, 4);
        text += ByteToHex(static_cast<uint8_t>(2 * *n));
        // With count "2": "0002", the byte count "04", then two words, an empty word sent as
        // "0000".
        for (int i = 0; i < *n; ++i) text += F.Words[i].empty() ? "0000" : F.Words[i];
        break;
    }
    case TesterCommand::UserDefine:
        for (const std::string& word : F.Words) {
            // Words are taken up to the first empty one.
            if (word.empty()) break;
            text += word;
        }
        break;
    }

    if (Mode == CommMode::Rtu) {
        // The ':' becomes a blank that PairsToBytes skips with the first character; the CRC is
        // appended low byte first.
        text[0] = ' ';
        const uint16_t crc = Crc16Modbus(PairsToBytes(text));
        build.CheckSum = ByteToHex(static_cast<uint8_t>(crc & 0xFF)) + ByteToHex(static_cast<uint8_t>(crc >> 8));
    } else {
        build.CheckSum = ByteToHex(AsciiLrc(text));
    }
    build.SendText = text + build.CheckSum;
    build.Result = TesterBuild::Outcome::Built;
    return build;
}

size_t MaxSendTextLength(CommMode Mode) {
    // ASCII leaves room for the CR LF that TerminalFrameBytes appends.
    return Mode == CommMode::Rtu ? TesterSendBufferSize : TesterSendBufferSize - 2;
}

std::string SendTextTooLongMessage(CommMode Mode) {
    return "SEND text too long: a frame takes at most " + std::to_string(MaxSendTextLength(Mode)) +
           " characters !";
}

std::optional<std::vector<uint8_t>> TerminalFrameBytes(std::string_view SendText, CommMode Mode) {
    if (SendText.size() > MaxSendTextLength(Mode)) return std::nullopt;
    if (Mode == CommMode::Rtu) return PairsToBytes(SendText);
    std::vector<uint8_t> bytes(SendText.begin(), SendText.end());
    bytes.push_back('\r');
    bytes.push_back('\n');
    return bytes;
}

void AppendReceived(std::string& Text, uint8_t Byte, CommMode Mode) {
    // RTU shows each byte as two hex digits; ASCII drops CR and LF.
    if (Mode == CommMode::Rtu)
        Text += ByteToHex(Byte);
    else if (Byte != '\r' && Byte != '\n')
        Text += static_cast<char>(Byte);
}
