/*
 * Checks EntryAccepts against a table of main entries. Each entry is tried with every owner value
 * from 0 to 6. An entry must accept the owner only when that owner is in its set: the free line
 * plus the entry's own tool, or every owner for EXIT and ABOUT.
 */
#include "app/main_entries.h"

#include <gtest/gtest.h>

#include <set>

#include "app/link_arbiter.h"

TEST(MainEntries, EachEntryLetsThroughTheFreeLineAndItsOwnTool) {
    // These are the owner values tried; EXIT and ABOUT must accept each one of them.
    const std::set<int> all = {0, 1, 2, 3, 4, 5, 6};
    const struct {
        MainEntry entry;
        const char* name;
        std::set<int> accepted;
    } cases[] = {
        {MainEntry::SetPc, "SET PC", {OwnerFree}},
        {MainEntry::SetDor, "SET DOR", {OwnerFree, OwnerDeviceProtocol}},
        {MainEntry::Monitor, "MONITOR", {OwnerFree, OwnerMonitor}},
        {MainEntry::Recorder, "RECODER", {OwnerFree, OwnerRecorder}},
        {MainEntry::Tester, "TESTER", {OwnerFree, OwnerTester}},
        {MainEntry::FwUpdate, "F/W UPDATE", {OwnerFree, OwnerFirmware}},
        {MainEntry::DeviceCopy, "DOR COPY", {OwnerFree, OwnerDeviceCopy}},
        {MainEntry::Exit, "EXIT", all},
        {MainEntry::About, "ABOUT", all},
    };
    for (const auto& c : cases) {
        for (int owner : all) {
            SCOPED_TRACE(testing::Message() << c.name << " while owner " << owner);
            // Set membership becomes a bool, so a wrong refusal and a wrong acceptance both fail
            // the same comparison.
            EXPECT_EQ(EntryAccepts(c.entry, owner), c.accepted.count(owner) == 1);
        }
    }
}
