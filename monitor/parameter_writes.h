#pragma once
// The parameter page's writes: each change of a list, a numeric edit, a bit
// panel or the restore and clear buttons becomes the one pending write to
// the selected controller, which the scheduler sends ahead of polling, once
// that controller's page has been read; and
// the debug panel's counters and the security key lists. Widget-free: the
// window passes the control's name with its choice or text, and applies the
// colours returned.
#include <cstdint>
#include <string>
#include <string_view>

#include "monitor/monitor_dialogs.h"
#include "monitor/monitor_state.h"
#include "monitor/monitor_view.h"
#include "monitor/panel_changes.h"
#include "monitor/write_map.h"

// The one way a change becomes the pending write: one queued earlier and not
// sent yet is replaced. While the parameter buffer or a ramp/soak program is
// being written, whose steps would overwrite it, nothing is queued: the user
// is told, the page is read again, and the result is false.
bool QueueWrite(MonitorState& S, MonitorView& View, int Register, uint16_t Value, bool Unlock);

class ParameterWrites {
public:
    ParameterWrites(MonitorState& State, MonitorView& View) : state_(State), view_(View) {}

    // A list's choice (its close-up): the lists of the write table, the PID
    // set PIDitemX included. A model 'C''s decimal point changes what the
    // page's edits show, which comes back.
    PanelChanges CtrlSetCloseUp(std::string_view List, int Item);
    // Enter in a numeric edit, with its text; Typed: the user has changed
    // it since the program showed it. An unchanged text writes the value
    // the page read, not a reading of what it shows. False when nothing was
    // queued: the edit is to show again what the program showed in it.
    bool RangeHiKeyPress(std::string_view Edit, std::string_view Text, bool Typed);
    // The bit panels, by their Tag: alarm options (10 x alarm + bit),
    // execution bits (bit = Tag % 100), output inverse bits (bit = Tag).
    // The panel's new colour comes back.
    PanelChanges ALMX1SbyPLClick(int Tag);
    PanelChanges Exec8PLClick(int Tag);
    PanelChanges Out1InvPLClick(int Tag);
    // "Restore Default Setting" (Restore) or "Clear PV Adjust Value", once
    // the user has confirmed.
    void ClearBt1Click(bool Restore, MonitorDialogs& Dialogs);
    // The debug panel's counters of slot Tag start again.
    void ClrBt0MouseDown(int Tag);
    // Model 'C''s security level picked in SLevel (0-3): the controller is
    // asked for it at its next security check.
    void SLevelClick(int Level);
    // Model 'C''s key lists Pass1-Pass3 (Tag 0-2): dropped down, and closed
    // with the item chosen. True: the password dialog is to be shown for the
    // key's register. PasswordOpen: the dialog is open already.
    void Pass3DropDown();
    bool Pass1CloseUp(int Tag, int Item, bool PasswordOpen);

private:
    // The selected controller's page has been read, so that a write from it
    // is built from its own values; else the user is told and it is not.
    bool PageReady();
    // The selected controller takes writes over the line; else the user is
    // told and its page read again.
    bool GateOpen();
    PanelChanges ToggleBit(int Register, uint16_t Base, int Bit, const std::string& Panel);
    ParameterWrite EditWrite(std::string_view Edit, std::string_view Text, bool Typed) const;

    MonitorState& state_;
    MonitorView& view_;
};
