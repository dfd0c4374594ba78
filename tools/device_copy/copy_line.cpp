/*
 * Translates between the copy window's list indexes and the serial line's values. LineOfChoices
 * looks each index up in tables ordered like the lists, and ChoicesOf finds the PC settings in
 * those same tables. ApplyCopyLine sets the line on the port. Any index or value that is not found
 * falls back to the first item.
 */
#include "tools/device_copy/copy_line.h"

#include <algorithm>
#include <iterator>

namespace {
// The lists' items in their order.
constexpr int32_t Bauds[] = {9600, 19200, 38400, 4800, 2400};
constexpr uint16_t DataBits[] = {7, 8};
constexpr TParity Parities[] = {pOdd, pEven, pNone};
constexpr uint16_t StopBits[] = {1, 2};
constexpr CommMode Modes[] = {CommMode::Ascii, CommMode::Rtu};
// The settings' parity codes (0 none, 1 even, 2 odd) as list items.
constexpr int ParityItemOfCode[] = {2, 1, 0};

template <class T, size_t N>
T Item(const T (&List)[N], int Index) {
    // An index such as -1, which a combo box with nothing selected reports, gives List[0]. Baud
    // index 7 gives 9600 the same way.
    return Index >= 0 && static_cast<size_t>(Index) < N ? List[Index] : List[0];
}

template <class T, size_t N>
int IndexOf(const T (&List)[N], T Value) {
    const auto* at = std::find(std::begin(List), std::end(List), Value);
    return at == std::end(List) ? 0 : static_cast<int>(at - std::begin(List));
}
}  // namespace

CopyLine LineOfChoices(const CopyChoices& C) {
    return {Item(Bauds, C.Baud), Item(DataBits, C.Length), Item(Parities, C.Parity), Item(StopBits, C.Stop),
            Item(Modes, C.Protocol)};
}

CopyChoices ChoicesOf(const CommSettings& S) {
    // Parity goes through the code table: code 2 (odd) gives item 0, "ODD". A code outside 0-2
    // takes the table's first entry, 2, which is "NONE".
    return {IndexOf(Bauds, static_cast<int32_t>(S.BaudRate)), IndexOf(DataBits, static_cast<uint16_t>(S.DataBits)),
            Item(ParityItemOfCode, S.ParityCode), IndexOf(StopBits, static_cast<uint16_t>(S.StopBits)),
            IndexOf(Modes, S.CommMode)};
}

void ApplyCopyLine(TCustomComPort& Port, int ComPort, const CopyLine& Line) {
    Port.SetComNumber(static_cast<uint16_t>(ComPort));
    Port.SetBaud(Line.Baud);
    Port.SetDataBits(Line.DataBits);
    Port.SetParity(Line.Parity);
    // Line.Mode is not given to the port.
    Port.SetStopBits(Line.StopBits);
}
