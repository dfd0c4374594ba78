/*
 * FakePanel answers the decoders' control queries from maps that a test fills in. The free helpers
 * look up the last change of one kind made to a named control, and each one returns its own marker
 * when the control was untouched.
 */
#pragma once
// The controls the decoders read, answered from a table, and a look at the
// changes they return.
#include <map>
#include <string>
#include <string_view>

#include "monitor/panel_changes.h"

class FakePanel : public PanelReader {
public:
    // An unknown name gives index -1, count 0 and an empty text.
    int ItemIndex(std::string_view Name) const override {
        const auto it = index.find(std::string(Name));
        return it == index.end() ? -1 : it->second;
    }
    int ItemCount(std::string_view Name) const override {
        const auto it = count.find(std::string(Name));
        return it == count.end() ? 0 : it->second;
    }
    std::string Text(std::string_view Name) const override {
        const auto it = text.find(std::string(Name));
        return it == text.end() ? std::string() : it->second;
    }
    // Only whether the name is a key in hidden counts. The stored bool is never read, so
    // hidden[name] = false also hides the control.
    bool Visible(std::string_view Name) const override { return !hidden.contains(std::string(Name)); }

    std::map<std::string, int> index, count;
    std::map<std::string, std::string> text;
    std::map<std::string, bool> hidden;
};

// What the changes last did to a control: its text, list index, visibility
// (-1: not touched) or colour.
inline std::string TextOf(const PanelChanges& C, std::string_view Name) {
    // Last returns the latest change of that action to the control, or null when there is none.
    const PanelChange* c = C.Last(Name, PanelAction::Text);
    return c ? c->Text : "<untouched>";
}
inline int IndexOf(const PanelChanges& C, std::string_view Name) {
    const PanelChange* c = C.Last(Name, PanelAction::Index);
    // An untouched list gives -100, so it stays distinct from a list index of -1 that a change
    // sets.
    return c ? c->Value : -100;
}
inline int ShownOf(const PanelChanges& C, std::string_view Name) {
    const PanelChange* c = C.Last(Name, PanelAction::Visible);
    return c ? c->Value : -1;
}
inline int EnabledOf(const PanelChanges& C, std::string_view Name) {
    const PanelChange* c = C.Last(Name, PanelAction::Enabled);
    return c ? c->Value : -1;
}
inline long ColourOf(const PanelChanges& C, std::string_view Name) {
    const PanelChange* c = C.Last(Name, PanelAction::Colour);
    // The value passes through uint32_t before long. Where long is wider than 32 bits, a colour
    // with its top bit set, such as 0xFF000000, reads as 4278190080 and not as -1.
    return c ? static_cast<long>(static_cast<uint32_t>(c->Value)) : -1;
}
// The general form for any action; it gives -1 when the control was untouched.
inline int ValueOf(const PanelChanges& C, std::string_view Name, PanelAction Action) {
    const PanelChange* c = C.Last(Name, Action);
    return c ? c->Value : -1;
}
