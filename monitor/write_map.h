#pragma once
// Which register a change on the parameter page writes, and how the list's
// choice or the edit's text becomes the value: per-control tables with a
// column for model 'A' and one for the others, applied by the functions
// below. Widget-free; the gate (whether the controller takes writes) is the
// caller's.
#include <cstdint>
#include <string_view>
#include <vector>

// The controller the write is for: its model, and the decimals its slot's
// values are shown with (0-3, or tenths shown rounded), which the edits that
// show them read their text with.
struct WriteTarget {
    uint8_t Model = 0;
    uint16_t Decimals = 1;
};

struct ParameterWrite {
    enum class Outcome : uint8_t {
        Write,         // Register and Value are to be written
        NoRegister,    // the control has no register for this model
        BadText,       // the text is no number
        OutOfRange,    // the number does not fit the register's signed range
        DecimalPoint,  // model 'C''s decimal point: kept in the window, not sent
    };
    Outcome Result = Outcome::NoRegister;
    int Register = 0;
    uint16_t Value = 0;    // as it goes out: a negative number as two's complement
    bool Unlock = false;   // the unlock write goes first
    bool AnyGate = false;  // sent even while the controller refuses edits
    // OutOfRange: the decimals the edit's value is typed with, in which the
    // register's range -32768 .. 32767 is told.
    int TypedDecimals = 0;
};

// What a register of the numeric edits carries: a signed 16-bit value.
inline constexpr int64_t RegisterLowest = -32768, RegisterHighest = 32767;

// A list's choice (its item index). A list not in the table has no register.
ParameterWrite MapListWrite(std::string_view List, int Item, const WriteTarget& Target);

// An edit's text, on Enter, read with the decimals the edit shows its value
// with, so that the value shown is the value written. A text without a
// digit is no number; a minus may stand apart from its digits, as the page
// shows a negative value.
ParameterWrite MapNumericWrite(std::string_view Edit, std::string_view Text, const WriteTarget& Target);

// Enter in an edit whose text the user has not changed: the register word
// the page read for it, as it was read.
ParameterWrite MapShownWrite(std::string_view Edit, uint16_t Word, const WriteTarget& Target);

// The lists and edits the tables know, for the window to connect.
std::vector<std::string_view> WriteListNames();
std::vector<std::string_view> WriteEditNames();
