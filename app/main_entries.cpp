/*
 * Maps each main-window entry to the tool it opens and checks that tool against the line's current
 * holder. Entries with no tool map to OwnerFree.
 */
#include "app/main_entries.h"

#include "app/link_arbiter.h"

namespace {
// The tool that the entry opens; OwnerFree for the entries that have none.
int ToolOf(MainEntry Entry) {
    switch (Entry) {
        case MainEntry::SetDor: return OwnerDeviceProtocol;
        case MainEntry::Monitor: return OwnerMonitor;
        case MainEntry::Recorder: return OwnerRecorder;
        case MainEntry::Tester: return OwnerTester;
        case MainEntry::FwUpdate: return OwnerFirmware;
        case MainEntry::DeviceCopy: return OwnerDeviceCopy;
        case MainEntry::SetPc:
        case MainEntry::Exit:
        case MainEntry::About: break;
    }
    return OwnerFree;
}
}  // namespace

bool EntryAccepts(MainEntry Entry, int Owner) {
    // Exit and About skip the holder check. SetPc, mapped to OwnerFree, then passes only when
    // Owner is OwnerFree, because OwnerAdmits(Owner, 0) needs Owner to be 0.
    if (Entry == MainEntry::Exit || Entry == MainEntry::About) return true;
    return OwnerAdmits(Owner, ToolOf(Entry));
}
