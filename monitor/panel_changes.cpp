/*
 * Records each request to a named control as a PanelChange in call order; the window applies the
 * list front to back, so a later change to the same control overrides an earlier one. Pick and
 * Front add extra entries that hide the other controls sharing a place.
 */
#include "monitor/panel_changes.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace {
// Controls that share one place on the panel: the one brought to the front
// is the one seen.
const std::initializer_list<std::string_view> SharedPlaces[] = {
    {"PIDBox", "OnOffBox", "ManuBox"},
    {"CtrlBox", "CtrlXBox"},
    {"AlmBox", "AlmXBox"},
    {"InputA", "InputB", "InputG"},
    {"PDOffset", "IOffset"},
    {"PDOffsetLb", "IOffsetLb"},
    {"ImeA1", "ImeB1"},
};
}  // namespace

// Every named helper below funnels here, so each call adds exactly one entry, even when it repeats
// a change already in the list.
void PanelChanges::Add(std::string_view Name, PanelAction Action, int Value, std::string Text) {
    list_.push_back({std::string(Name), Action, Value, std::move(Text)});
}

void PanelChanges::Text(std::string_view Name, std::string Text) { Add(Name, PanelAction::Text, 0, std::move(Text)); }
void PanelChanges::Index(std::string_view Name, int Item) { Add(Name, PanelAction::Index, Item); }
void PanelChanges::Show(std::string_view Name, bool On) { Add(Name, PanelAction::Visible, On ? 1 : 0); }
void PanelChanges::Enable(std::string_view Name, bool On) { Add(Name, PanelAction::Enabled, On ? 1 : 0); }
void PanelChanges::Check(std::string_view Name, bool On) { Add(Name, PanelAction::Checked, On ? 1 : 0); }
// The colour's bits are stored in the int Value; PanelControls casts them back to uint32_t, so
// values above 0x7FFFFFFF survive the round trip.
void PanelChanges::Colour(std::string_view Name, uint32_t Bgr) {
    Add(Name, PanelAction::Colour, static_cast<int>(Bgr));
}
void PanelChanges::TextColour(std::string_view Name, uint32_t Bgr) {
    Add(Name, PanelAction::TextColour, static_cast<int>(Bgr));
}
void PanelChanges::BarColour(std::string_view Name, uint32_t Bgr) {
    Add(Name, PanelAction::BarColour, static_cast<int>(Bgr));
}
void PanelChanges::Level(std::string_view Name, int Position) { Add(Name, PanelAction::Level, Position); }
void PanelChanges::FontSize(std::string_view Name, int Points) { Add(Name, PanelAction::FontSize, Points); }
void PanelChanges::Align(std::string_view Name, PanelAlign How) {
    Add(Name, PanelAction::Align, static_cast<int>(How));
}
// For example, Pick("OnOffBox") adds hide PIDBox, hide ManuBox, then show OnOffBox. A name in no
// shared place just gets the show.
void PanelChanges::Pick(std::string_view Name) {
    for (const auto& place : SharedPlaces) {
        if (std::find(place.begin(), place.end(), Name) == place.end()) continue;
        for (std::string_view other : place)
            if (other != Name) Show(other, false);
    }
    // The show comes after the hides, so the picked control ends up seen even if its name also
    // appears among the others.
    Show(Name, true);
}

void PanelChanges::Front(std::string_view Name) {
    // Pick runs first, so the hide entries for the other controls in the place come before the
    // raise.
    Pick(Name);
    Add(Name, PanelAction::Front, 0);
}
void PanelChanges::TypedLength(std::string_view Name, int Characters) {
    Add(Name, PanelAction::TypedLength, Characters);
}
void PanelChanges::RemoveItem(std::string_view Name, int Position) { Add(Name, PanelAction::RemoveItem, Position); }
void PanelChanges::AppendItem(std::string_view Name, std::string Item) {
    Add(Name, PanelAction::AppendItem, 0, std::move(Item));
}
void PanelChanges::ShiftLeft(std::string_view Name, int DesignPixels) {
    Add(Name, PanelAction::ShiftLeft, DesignPixels);
}

// Other's entries are copied after this list's own, so they are applied later and win over earlier
// changes to the same control.
void PanelChanges::Append(const PanelChanges& Other) {
    list_.insert(list_.end(), Other.list_.begin(), Other.list_.end());
}

const PanelChange* PanelChanges::Last(std::string_view Name, PanelAction Action) const {
    // Searches from the end, because the last matching entry is the one the window ends up
    // showing.
    for (auto it = list_.rbegin(); it != list_.rend(); ++it)
        if (it->Action == Action && it->Name == Name) return &*it;
    return nullptr;
}

// For example, SlotName("ExecCnt", 2) gives "ExecCnt2"; the slot number is not range-checked.
std::string SlotName(std::string_view Base, int Slot) { return std::string(Base) + std::to_string(Slot); }
