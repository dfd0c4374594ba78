/*
 * Builds lists of widget changes for a device row and for the front panel: text, colour,
 * visibility and gauge level. Nothing is applied here, because the caller applies the returned
 * PanelChanges. Every per-slot builder returns an empty list for a slot that IsSlot rejects, and
 * HighlightDevice and ShowDeviceConnection reuse SetRunLed by appending its list.
 */
#include "monitor/slot_display.h"

#include <string>
#include <string_view>

#include "app/message_strings.h"
#include "monitor/monitor_state.h"

namespace {
constexpr std::string_view FrontPanelTexts[] = {"PVDisp", "SVDisp"};
constexpr std::string_view FrontPanelLamps[] = {"ATLED",   "O1LED",   "O2LED", "ALM1LED",
                                                "ALM2LED", "ALM3LED", "DegC",  "DegF"};
constexpr std::string_view FrontPanelGauges[] = {"O1Lb", "O2Lb", "Out1Qty", "Out2Qty"};
constexpr std::string_view SelectedPanels[] = {"ParaPL", "SecurityPL", "DrawIme"};
// A slot's gauges, output labels and alarm lamps.
constexpr std::string_view SlotOutputs[] = {"OUT1", "OUT2", "O1Lb", "O2Lb"};
constexpr std::string_view SlotGauges[] = {"OUT1", "OUT2"};
constexpr std::string_view SlotAlarmLamps[] = {"ALM1LED", "ALM2LED", "ALM3LED"};
constexpr std::string_view SlotAlarmLabels[] = {"ALM1LB", "ALM2LB", "ALM3LB"};
}  // namespace

PanelChanges EmptyFrontPanel() {
    PanelChanges out;
    for (std::string_view name : FrontPanelTexts) out.Text(name, {});
    for (std::string_view name : FrontPanelLamps) out.Colour(name, ColourGrey);
    out.ShowAll(FrontPanelGauges, false);
    return out;
}

PanelChanges ClearFrontPanel() {
    // Starts from the empty front panel, so both clear the same displays, lamps and gauges.
    PanelChanges out = EmptyFrontPanel();
    out.ShowAll(SelectedPanels, false);
    return out;
}

PanelChanges ClearDeviceSlot(int Slot) {
    PanelChanges out;
    if (!IsSlot(Slot)) return out;
    // A cleared row reads zero and offers Connect again. Its alarm lamps are hidden and also set
    // to silver, so a lamp shown again starts from silver rather than from its last colour.
    out.Text(SlotName("PV", Slot), "0");
    out.Text(SlotName("SV", Slot), "0");
    for (std::string_view name : SlotOutputs) out.Show(SlotName(name, Slot), false);
    for (std::string_view name : SlotGauges) out.Level(SlotName(name, Slot), 0);
    for (std::string_view name : SlotAlarmLamps) {
        out.Show(SlotName(name, Slot), false);
        out.Colour(SlotName(name, Slot), ColourSilver);
    }
    // A lamp's caption goes with it.
    for (std::string_view name : SlotAlarmLabels) out.Show(SlotName(name, Slot), false);
    out.Text(SlotName("CT1Dev", Slot), "CT1 = 0A");
    // A model 'G''s status panel is its controller's, which is gone.
    out.Show(SlotName("StatusPl", Slot), false);
    out.Text(SlotName("RunBt", Slot), MsgConnect);
    out.Show(SlotName("StopLb", Slot), false);
    return out;
}

// Only sets and shows the stop label; ClearDeviceSlot and ShowDeviceConnection with On hide it
// again.
PanelChanges ShowSlotStopped(int Slot, const std::string& Why) {
    PanelChanges out;
    if (!IsSlot(Slot)) return out;
    out.Text(SlotName("StopLb", Slot), Why);
    out.Show(SlotName("StopLb", Slot), true);
    return out;
}

PanelChanges SetRunLed(int Slot, uint32_t Colour) {
    PanelChanges out;
    if (IsSlot(Slot)) out.Colour(SlotName("RunLED", Slot), Colour);
    return out;
}

PanelChanges HighlightDevice(int Slot, bool On) {
    PanelChanges out;
    if (!IsSlot(Slot)) return out;
    // On or off, the run LED goes green; only the selection panel's colour tells the two apart.
    out.Colour(SlotName("SelPanel", Slot), On ? ColourYellow : ColourSilver);
    out.Append(SetRunLed(Slot, ColourGreen));
    return out;
}

PanelChanges ShowDeviceConnection(int Slot, bool On) {
    PanelChanges out;
    if (!IsSlot(Slot)) return out;
    // Disconnecting leaves the stop label as it is, so a reason shown by ShowSlotStopped stays
    // visible.
    out.Append(SetRunLed(Slot, On ? ColourGreen : ColourGrey));
    // A slot connected again has no stop to tell of.
    if (On) out.Show(SlotName("StopLb", Slot), false);
    out.Colour(SlotName("Adr", Slot) + "Lb", On ? ColourSkyBlue : ColourGrey);
    // The menu item's number counts from 1, so slot 2 gets MsgDevice + "3", with MsgActive added
    // only while connected.
    out.Text(SlotName("RunBt", Slot), On ? MsgCancel : MsgConnect);
    // The DEVICE menu's items are Device01, Device11, Device21, Device31.
    out.Text(SlotName("Device", Slot) + "1", MsgDevice + std::to_string(Slot + 1) + (On ? MsgActive : ""));
    return out;
}
