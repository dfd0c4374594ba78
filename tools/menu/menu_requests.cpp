#include "tools/menu/menu_requests.h"

#include "tools/menu/menu_file.h"

namespace {
bool DeviceSelected(const MonitorState& S) { return SlotRuns(S, S.SelectedSlot); }

// What keeps a transfer from starting, if anything.
MenuAskResult Refusal(const MonitorState& S) {
    if (!DeviceSelected(S)) return {MenuAsk::NoDevice};
    if (MenuTransferRuns(S)) return {MenuAsk::Busy};
    return {MenuAsk::Started};
}
}  // namespace

bool MenuTransferRuns(const MonitorState& S) {
    return S.MenuLoadRequest || S.MenuReadAllRequest || S.MenuWriteAllRequest;
}

MenuAskResult AskMenuLoad(MonitorState& S, int Number) {
    const MenuAskResult refusal = Refusal(S);
    if (refusal.Outcome != MenuAsk::Started) return refusal;
    S.MenuItemNumber = Number;
    S.MenuLoadRequest = true;
    return refusal;
}

MenuAskResult AskMenuReadAll(MonitorState& S) {
    const MenuAskResult refusal = Refusal(S);
    if (refusal.Outcome != MenuAsk::Started) return refusal;
    S.MenuReadIndex = 0;
    S.MenuItemNumber = MenuFirstItem;
    S.MenuReadAllRequest = true;
    return refusal;
}

MenuAskResult AskMenuWriteAll(MonitorState& S) {
    const MenuAskResult refusal = Refusal(S);
    if (refusal.Outcome != MenuAsk::Started) return refusal;
    // A value the controller cannot take would go out as another command
    // (a hide state of 2 selects the item) or wrap to another level.
    if (const auto item = FirstOutOfRange(S.MenuLevelTable, S.MenuHideTable)) return {MenuAsk::OutOfRange, *item};
    S.MenuWriteIndex = 0;
    S.MenuItemNumber = MenuFirstItem;
    S.MenuWriteAllRequest = true;
    return refusal;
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
