#pragma once
// What the monitor's decoders and layout routines ask of the window's
// controls, by the control's objectName, and what they read back from it.
// Widget-free: the window applies a change list with one helper and answers
// the reads; tests look at the list and answer from a table.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class PanelAction : uint8_t {
    Text,        // a caption, an edit's text
    Index,       // a list's or radio group's chosen item; -1 none
    Visible,     // Value 0/1
    Enabled,     // Value 0/1 (controls and menu items)
    Checked,     // a menu item's check, Value 0/1
    Colour,      // the background (an LED's brush), 0x00BBGGRR
    TextColour,  // the font colour, 0x00BBGGRR
    BarColour,   // a gauge's bar, 0x00BBGGRR
    Level,       // a gauge's position
    FontSize,    // in points at the design height; the window scales it
    Align,       // a PanelAlign
    Front,       // on top of what shares its place, which is hidden
    TypedLength,  // the longest text the user may type into an edit; 0 none
    RemoveItem,  // a list's item at position Value
    AppendItem,  // a list's item Text added at the end
    ShiftLeft,   // left edge: the designed place moved by Value design pixels
};

enum class PanelAlign : int { Right = 0, Centre = 1 };

struct PanelChange {
    std::string Name;
    PanelAction Action;
    int Value = 0;
    std::string Text;
    bool operator==(const PanelChange&) const = default;
};

class PanelChanges {
public:
    void Text(std::string_view Name, std::string Text);
    void Index(std::string_view Name, int Item);
    void Show(std::string_view Name, bool On);
    void Enable(std::string_view Name, bool On);
    void Check(std::string_view Name, bool On);
    void Colour(std::string_view Name, uint32_t Bgr);
    void TextColour(std::string_view Name, uint32_t Bgr);
    void BarColour(std::string_view Name, uint32_t Bgr);
    void Level(std::string_view Name, int Position);
    void FontSize(std::string_view Name, int Points);
    void Align(std::string_view Name, PanelAlign How);
    // The one seen of the controls that share its place; Front also puts it
    // on top of the others around it.
    void Pick(std::string_view Name);
    void Front(std::string_view Name);
    // What the user types is limited; what the program shows is whole.
    void TypedLength(std::string_view Name, int Characters);
    void RemoveItem(std::string_view Name, int Position);
    void AppendItem(std::string_view Name, std::string Item);
    void ShiftLeft(std::string_view Name, int DesignPixels);

    // The same change for each of several controls.
    template <class Names>
    void ShowAll(const Names& List, bool On) {
        for (const auto& name : List) Show(name, On);
    }

    void Append(const PanelChanges& Other);
    const std::vector<PanelChange>& List() const { return list_; }
    bool Empty() const { return list_.empty(); }

    // The last change of that kind to the control, or none.
    const PanelChange* Last(std::string_view Name, PanelAction Action) const;

private:
    void Add(std::string_view Name, PanelAction Action, int Value, std::string Text = {});
    std::vector<PanelChange> list_;
};

// What the decoders read of the controls the user sets (a list's choice,
// an edit's text) or of what earlier changes left (a list's length).
class PanelReader {
public:
    virtual ~PanelReader() = default;
    // -1: no choice, or no such list.
    virtual int ItemIndex(std::string_view Name) const = 0;
    virtual int ItemCount(std::string_view Name) const = 0;
    virtual std::string Text(std::string_view Name) const = 0;
    virtual bool Visible(std::string_view Name) const = 0;
};

// "Base" followed by the slot's number: the name of a control in a slot's row.
std::string SlotName(std::string_view Base, int Slot);
