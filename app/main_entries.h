#pragma once
// The main window's menu and tool-bar entries, and which holder of the
// serial line each one lets through.
enum class MainEntry {
    SetPc,       // PROTOCOL1Click
    SetDor,      // KRVSET1Click
    Monitor,     // MONITOR1Click
    Recorder,    // ToolButton3Click
    Tester,      // ToolButton4Click
    FwUpdate,    // FWUPDATE1Click
    DeviceCopy,  // KRVCOPY1Click
    Exit,        // EXIT1Click
    About,       // ABOUT1Click
};

// Whether the entry may go ahead while Owner (a PortOwnerId) holds the line:
// the line is free or held by the entry's own tool; "SET PC" only when it is
// free; "EXIT" and "ABOUT" always.
bool EntryAccepts(MainEntry Entry, int Owner);
