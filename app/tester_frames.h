#pragma once
// The single-command tester's frames: the request built from the hex fields
// of the tester panel, the bytes that go out for the SEND text, and the
// answer text collected from the bytes that come back. No widgets.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/comm_settings.h"

// The command kinds, in the order of the command box.
enum class TesterCommand { ReadRegister, WriteOneWord, WriteMultiWords, ReadBits, WriteBit, UserDefine };

struct TesterCommandInfo {
    const char* Text;            // the command box item
    const char* Code;            // the function code; nullptr: the user's own
    const char* DataLenCaption;  // the caption of the count or value field
    int DataLenLength;           // characters the count or value field takes
};

inline constexpr int TesterCommandCount = 6;
const TesterCommandInfo& InfoOf(TesterCommand Command);

inline constexpr int TesterWordCount = 8;

// The panel's fields as typed (upper case); Command is nothing while no
// command kind is chosen.
struct TesterFields {
    std::optional<TesterCommand> Command;
    std::string Address;   // station, hex
    std::string UserCode;  // function code of "User Define", hex
    std::string Register;  // register or bit address, hex
    std::string DataLen;   // count or value
    // The data words, each empty or four upper-case hex digits.
    std::array<std::string, TesterWordCount> Words;
};

struct TesterBuild {
    enum class Outcome {
        Incomplete,  // a field the command needs is empty: the previous frame stays
        Built,
        Refused,  // the fields cannot make a frame; Refusal says why
    };
    Outcome Result = Outcome::Incomplete;
    std::string SendText;  // ASCII ':'..LRC, without CR LF; RTU ' ' + hex + CRC
    std::string CheckSum;  // the LRC, or the CRC low byte then high byte, in hex
    std::string Refusal;
};

// Our own message for a count of "Write Multi-Words" that is not 0 to 8:
// there are only eight data words to send.
inline constexpr char MsgWordCountRange[] = "WORD COUNT of Write Multi-Words must be a digit from 0 to 8 !";

TesterBuild BuildTesterFrame(const TesterFields& Fields, CommMode Mode);

// Whether Text is a count that "Write Multi-Words" takes: a decimal number
// of words from 0 to 8.
bool IsWordCount(std::string_view Text);

// The send buffer holds this many bytes: the ASCII text and its CR LF, or
// the RTU text before it is turned into bytes.
inline constexpr size_t TesterSendBufferSize = 100;
// The longest SEND text that fits the send buffer.
size_t MaxSendTextLength(CommMode Mode);
// Our own message for a SEND text longer than that.
std::string SendTextTooLongMessage(CommMode Mode);

// The bytes on the line for the SEND text: ASCII the text, CR and LF; RTU
// the hex pairs after the first character, an odd last digit left out.
// Nothing for a text longer than MaxSendTextLength: it is never cut.
std::optional<std::vector<uint8_t>> TerminalFrameBytes(std::string_view SendText, CommMode Mode);

// Adds one received byte to the answer text: RTU as two hex digits; ASCII
// as the character, CR and LF left out.
void AppendReceived(std::string& Text, uint8_t Byte, CommMode Mode);
