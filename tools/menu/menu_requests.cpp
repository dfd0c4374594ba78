#include "tools/menu/menu_requests.h"

#include <optional>

#include "tools/menu/menu_file.h"

namespace {
bool DeviceSelected(const MonitorState& S) { return SlotRuns(S, S.SelectedSlot); }

// Starts the transfer that Request asks for, from item Number, unless
// something keeps it from starting: Unsendable names an item it may not send.
MenuAskResult Start(MonitorState& S, bool MonitorState::*Request, int Number,
                    std::optional<int> Unsendable = std::nullopt) {
    if (!DeviceSelected(S)) return {MenuAsk::NoDevice};
    if (TransferRunning(S)) return {MenuAsk::Busy};
    if (Unsendable) return {MenuAsk::OutOfRange, *Unsendable};
    S.MenuItemNumber = Number;
    S.*Request = true;
    return {MenuAsk::Started};
}
}  // namespace

MenuAskResult AskMenuLoad(MonitorState& S, int Number) { return Start(S, &MonitorState::MenuLoadRequest, Number); }

MenuAskResult AskMenuReadAll(MonitorState& S) {
    const MenuAskResult asked = Start(S, &MonitorState::MenuReadAllRequest, MenuFirstItem);
    if (asked.Outcome == MenuAsk::Started) S.MenuReadIndex = 0;
    return asked;
}

MenuAskResult AskMenuWriteAll(MonitorState& S) {
    // A value the controller cannot take would go out as another command
    // (a hide state of 2 selects the item) or wrap to another level.
    const MenuAskResult asked = Start(S, &MonitorState::MenuWriteAllRequest, MenuFirstItem,
                                      FirstOutOfRange(S.MenuLevelTable, S.MenuHideTable));
    if (asked.Outcome == MenuAsk::Started) S.MenuWriteIndex = 0;
    return asked;
}

uint16_t MenuCodeValue(int Field, int Number) { return static_cast<uint16_t>((Field << MenuFieldShift) + Number); }

MenuAskResult AskMenuWrite(MonitorState& S, uint16_t Register, int Field, int Number) {
    if (!DeviceSelected(S)) return {MenuAsk::NoDevice};
    if (S.WritePending || S.DownloadActive || S.BroadcastActive || S.RampWriteRequest) return {MenuAsk::WriteWaiting};
    S.WriteRegister = Register;
    S.WriteValue = MenuCodeValue(Field, Number);
    S.WritePending = true;
    return {MenuAsk::Started};
}
