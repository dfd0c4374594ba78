// The menu editor as the user works it beside the monitor window, against a
// simulated model G controller: what Write All and Save As offer while a
// Read All refills the table and after one that stopped part way.
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>

#include "tests/app/modal_watch.h"
#include "tests/monitor/monitor_on_line.h"
#include "tests/tools/editor_fixture.h"
#include "tools/menu/level_and_hide_form.h"
#include "ui_level_and_hide_form.h"

using namespace std::chrono_literals;

namespace {
class MenuEditorOnLine : public MonitorOnLine {
protected:
    MenuEditorOnLine() { editor.InstallHooks(form.Hooks); }

    Ui::LevelAndHideForm& ui() { return editor.Controls(); }
    bool Offered() { return ui().UploadAllMenuBtn->isEnabled() || ui().MSaveFBtn->isEnabled(); }
    bool ReadAllEnded() const { return !state.MenuReadAllRequest; }
    int MenuRequests() const {
        int n = 0;
        for (const RequestRecord& r : bus.Log().Records()) n += r.Address == 0x112A || r.Address == 0x112B;
        return n;
    }

    EditorParts parts;
    TLevelAndHide editor{state, parts.Dialogs()};
};
}  // namespace

TEST_F(MenuEditorOnLine, AReadAllThatStopsPartWayLeavesWriteAllAndSaveAsOffAsOnAFreshEditor) {
    ModalWatch watch;
    Connect(ControllerModel::G);
    editor.show();
    QTest::mouseClick(ui().LoadAllMenuInfoBtn, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return ReadAllEnded(); }, 30s));
    ASSERT_TRUE(ui().UploadAllMenuBtn->isEnabled() && ui().MSaveFBtn->isEnabled());

    // Read again: while the table is refilled it is neither written nor saved.
    QTest::mouseClick(ui().LoadAllMenuInfoBtn, Qt::LeftButton);
    EXPECT_FALSE(Offered());
    ASSERT_TRUE(PumpUntil([&] { return state.MenuReadIndex > 20; }, 30s));
    // The controller falls silent part way: it is disconnected, and the
    // table mixes the two reads.
    bus.Edit(1, [](Station& s) { s.Faults().Silent = true; });
    ASSERT_TRUE(PumpUntil([&] { return ReadAllEnded() && !state.SlotRunning[0]; }, 30s));
    ASSERT_TRUE(PumpUntil([&] { return watch.Windows.size() == 1; }));
    bus.Edit(1, [](Station& s) { s.Faults().Silent = false; });
    EXPECT_FALSE(Offered());
    const int requests = MenuRequests();
    QTest::mouseClick(ui().UploadAllMenuBtn, Qt::LeftButton);
    QTest::mouseClick(ui().MSaveFBtn, Qt::LeftButton);
    PumpFor(50ms);
    EXPECT_EQ(watch.Windows.size(), 1u);
    EXPECT_EQ(MenuRequests(), requests);

    // Connected again, a Read All that completes offers them again.
    ConnectSlot(0, 1);
    QTest::mouseClick(ui().LoadAllMenuInfoBtn, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return ReadAllEnded(); }, 30s));
    EXPECT_TRUE(ui().UploadAllMenuBtn->isEnabled() && ui().MSaveFBtn->isEnabled());
}
