// The menu editor end to end: the window's handlers, the monitor's engine
// on the real serial layer, and a simulated model G controller with its
// menu settings on a pseudo-terminal.
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "monitor/menu_transfer.h"
#include "monitor/monitor_engine.h"
#include "sim/menu_settings.h"
#include "tests/monitor/link_rig.h"
#include "tests/app/modal_watch.h"
#include "tests/monitor/list_pick.h"
#include "tools/menu/level_and_hide_form.h"
#include "tools/menu/menu_items.h"
#include "tools/menu/menu_requests.h"
#include "tools/tools_constants.h"
#include "ui_level_and_hide_form.h"

using namespace std::chrono_literals;

namespace {
// A menu request as the controller saw it: register, and the value written
// (function 6) or 0 for a read.
struct MenuReq {
    // Register is the register addressed. Written is the value a function 6 write carried, or 0
    // for a read.
    int Register, Written;
    bool operator==(const MenuReq&) const = default;
};

// Registers and values print in hex, so a failed comparison shows 0x112A and not 4394.
std::ostream& operator<<(std::ostream& os, const MenuReq& r) {
    return os << "{0x" << std::hex << r.Register << ", 0x" << r.Written << std::dec << "}";
}

// A selection writes 0x2000 with the item number in the low bits, so P205 gives 0x20CD.
MenuReq Select(int Number) { return {0x112A, 0x2000 | Number}; }
MenuReq ReadLevel() { return {0x112B, 0}; }
MenuReq ReadHide() { return {0x112A, 0}; }

// Whole tables are compared at once, so one mismatch anywhere fails the check.
struct Tables {
    std::array<int, MenuItemCount> Level{}, Hide{};
    bool operator==(const Tables&) const = default;
};

// Levels, then hide states, one digit an item.
void PrintTo(const Tables& t, std::ostream* os) {
    // gtest calls this when a Tables comparison fails. Each column prints as a run of single
    // digits.
    for (const auto* column : {&t.Level, &t.Hide}) {
        *os << ' ';
        for (int v : *column) *os << v;
    }
}

struct MenuLink : LinkParts {
    // The constructor feeds the engine's requests to the line and resets the monitor state. It
    // then hooks the form to the engine, adds a model G controller at address 1 and starts slot 0.
    // It returns only once the model letter reads G, so every test starts with a known controller.
    MenuLink()
        : LinkParts(CommMode::Ascii), engine(state, settings, line, gap, view, hooks), form(state, {dialog, dialog}) {
        Deliver(engine.Requests);
        engine.Requests.ResetMonitorState();
        form.InstallHooks(hooks);
        AddController(1, ControllerModel::G);
        engine.Slots.RunBt0Click(0);
        EXPECT_TRUE(PumpUntil([&] { return state.ModelLetter[0] == ModelG; }));
    }

    // The controller's settings, as it holds them now.
    Tables Controller() {
        Tables t;
        // The station's settings are reached through bus.Edit, and each pass copies one item's
        // level and hide.
        bus.Edit(1, [&](Station& s) {
            const MenuSettings& m = *MenuSettingsOf(s);
            for (int i = 0; i < MenuItemCount; ++i) {
                t.Level[i] = m.Level[i];
                t.Hide[i] = m.Hide[i];
            }
        });
        return t;
    }
    // A function pointer is taken, so only captureless lambdas such as the ones in the tests can
    // be passed.
    void SetController(void (*Set)(int Index, uint16_t& Level, uint16_t& Hide)) {
        bus.Edit(1, [&](Station& s) {
            MenuSettings& m = *MenuSettingsOf(s);
            for (int i = 0; i < MenuItemCount; ++i) Set(i, m.Level[i], m.Hide[i]);
        });
    }
    Tables Editor() const { return {state.MenuLevelTable, state.MenuHideTable}; }

    // The menu requests from the Skip-th on; polls are left out.
    std::vector<MenuReq> MenuRequests(size_t Skip = 0) const {
        std::vector<MenuReq> out;
        for (const RequestRecord& r : bus.Log().Records())
            if (r.Address == 0x112A || r.Address == 0x112B)
                out.push_back({r.Address, r.Function == 0x06 ? r.Value : 0});
        out.erase(out.begin(), out.begin() + std::min(Skip, out.size()));
        return out;
    }
    // The rig has ended once none of the single load, Read All or Write All flags is still set.
    bool Ended() const { return !state.MenuLoadRequest && !state.MenuReadAllRequest && !state.MenuWriteAllRequest; }

    // One dialog is shared by both of the form's dialog slots, built on the first call.
    static QFileDialog& dialog() {
        static QFileDialog d;
        return d;
    }

    MonitorEngine engine;
    TLevelAndHide form;
};

void Varied(int i, uint16_t& Level, uint16_t& Hide) {
    Level = static_cast<uint16_t>(i * 7 % 3);
    Hide = static_cast<uint16_t>(i / 2 % 2);
}
}  // namespace

TEST(MenuLink, ReadAllAsksEachItemInTurnAndWriteAllSendsHideThenLevel) {
    MenuLink rig;
    rig.SetController(Varied);
    // Read All, as the expected list shows: for each item in index order, a selection, then a
    // level read, then a hide read.
    rig.form.LoadAllMenuInfoBtnClick();
    ASSERT_TRUE(PumpUntil([&] { return rig.Ended(); }, 30s));
    std::vector<MenuReq> expected;
    for (int i = 0; i < MenuItemCount; ++i)
        expected.insert(expected.end(), {Select(MenuItemNumberOf(i)), ReadLevel(), ReadHide()});
    EXPECT_EQ(rig.MenuRequests(), expected);
    EXPECT_EQ(rig.Editor(), rig.Controller());
    // Cell (2,1) is P101's level: Varied gives 0, so "Operation". Cell (6,3) is P203's hide state:
    // index 28 gives 28 / 2 % 2 = 0, so "Hide".
    EXPECT_EQ(rig.form.CellText(2, 1), "Operation");
    EXPECT_EQ(rig.form.CellText(6, 3), "Hide");
    // Row 32 of column 8 is P332, index 92, whose level is 644 % 3 = 2.
    EXPECT_EQ(rig.form.CellText(8, 32), QString::fromStdString(MenuLevelText(92 * 7 % 3)));
    EXPECT_TRUE(rig.form.Controls().UploadAllMenuBtn->isEnabled());

    // Every item changed, then written back.
    Tables wanted;
    for (int i = 0; i < MenuItemCount; ++i) {
        // The editor's tables are set directly and copied into wanted, so the check sees what
        // Write All had to send.
        wanted.Level[i] = rig.state.MenuLevelTable[i] = (i + 1) % 3;
        wanted.Hide[i] = rig.state.MenuHideTable[i] = (i + 1) % 2;
    }
    const size_t before = rig.MenuRequests().size();
    rig.form.UploadAllMenuBtnClick();
    ASSERT_TRUE(PumpUntil([&] { return rig.Ended(); }, 30s));
    expected.clear();
    for (int i = 0; i < MenuItemCount; ++i) {
        const int n = MenuItemNumberOf(i);
        // Write All sends, for each item, the hide state to 0x112A and then the level to 0x112B,
        // each as value << 12 | number. Hide 1 for P101, for example, is 0x1065.
        expected.insert(expected.end(), {{0x112A, wanted.Hide[i] << 12 | n}, {0x112B, wanted.Level[i] << 12 | n}});
    }
    EXPECT_EQ(rig.MenuRequests(before), expected);
    EXPECT_EQ(rig.Controller(), wanted);
    // At the end the progress bar is hidden and LinkParts::Shown() is empty.
    EXPECT_FALSE(rig.form.Controls().MenuBar->isVisible());
    EXPECT_TRUE(LinkParts::Shown().empty());
}

TEST(MenuLink, AReadAllWithOneAnswerComingLateTakesEachItemAsTheControllerHoldsIt) {
    MenuLink rig;
    rig.SetController(Varied);
    // An item's level read is answered late, after its time-out.
    rig.HoldNextAnswer(1, 0x112B, 300ms);
    QTest::mouseClick(rig.form.Controls().LoadAllMenuInfoBtn, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] {
        // TimeOutHeldAnswer is tried on every pass so the held answer can be released while the
        // pump waits.
        rig.TimeOutHeldAnswer();
        return rig.Ended();
    }, 30s));
    EXPECT_TRUE(rig.TimeOutHeldAnswer());
    EXPECT_EQ(rig.Editor(), rig.Controller());
    // The read that timed out went once more, once the line was quiet.
    std::vector<MenuReq> expected;
    for (int i = 0; i < MenuItemCount; ++i) {
        expected.insert(expected.end(), {Select(MenuItemNumberOf(i)), ReadLevel(), ReadHide()});
        // Inserting at end() - 1 puts the repeated level read between P101's first level read and
        // its hide read.
        if (i == 0) expected.insert(expected.end() - 1, ReadLevel());
    }
    EXPECT_EQ(rig.MenuRequests(), expected);
    EXPECT_TRUE(rig.form.Controls().UploadAllMenuBtn->isEnabled());
}

TEST(MenuLink, AComboChangeDuringReadAllCorruptsNothing) {
    MenuLink rig;
    rig.SetController(Varied);
    Ui::LevelAndHideForm& ui = rig.form.Controls();
    ui.MenuNumber->setText("205");
    // A single load of P205 comes first, so the combo boxes show that item before Read All starts.
    rig.form.LoadMenuInfoBtnClick();
    ASSERT_TRUE(PumpUntil([&] { return rig.Ended(); }));
    const int index = *MenuItemIndexOf(205);
    // P205 is index 30: level 210 % 3 = 0, hide 15 % 2 = 1.
    EXPECT_EQ(ui.MenuLevelBox->currentIndex(), index * 7 % 3);
    EXPECT_EQ(ui.MenuHideBox->currentIndex(), index / 2 % 2);

    rig.form.LoadAllMenuInfoBtnClick();
    // Between an item's selection and its reads; the controller points at
    // the item a write names.
    ASSERT_TRUE(PumpUntil([&] {
        // The wait ends after an item's selection has been answered but before its level read. A
        // write sent now would come between the two.
        return rig.state.MenuReadIndex >= 5 && rig.state.MenuSelectDone && !rig.state.MenuLevelDone;
    }));
    const int item = rig.state.MenuReadIndex;
    // The new level always differs from the current one: 2 becomes 1, others go up by one. P205
    // holds level 0, so chosen is 1 and the write's value has no 0x2000 bit.
    Pick(*ui.MenuLevelBox, ui.MenuLevelBox->currentIndex() == 2 ? 1 : ui.MenuLevelBox->currentIndex() + 1);
    const int chosen = ui.MenuLevelBox->currentIndex();
    ASSERT_TRUE(rig.state.WritePending);
    ASSERT_TRUE(PumpUntil([&] { return rig.Ended(); }, 30s));

    // The write reached P205, the item shown in the boxes, and not the item Read All was on.
    EXPECT_EQ(rig.Controller().Level[index], chosen);
    EXPECT_EQ(rig.Editor(), rig.Controller());
    // Every item selected in its turn; the one the write came between is
    // selected again.
    std::vector<int> selected;
    // Selections are picked out by the 0x2000 bit, and the low 12 bits give the item number.
    for (const MenuReq& r : rig.MenuRequests())
        if (r.Written & 0x2000) selected.push_back(r.Written & 0xFFF);
    std::vector<int> expected{205};
    for (int i = 0; i < MenuItemCount; ++i) {
        expected.push_back(MenuItemNumberOf(i));
        // The write moved the controller to P205, so the item being read is selected again before
        // its reads.
        if (i == item) expected.push_back(MenuItemNumberOf(i));
    }
    EXPECT_EQ(selected, expected);
}

TEST(MenuLink, ValuesTheControllerHoldsOutsideTheRangesAreShownAndNeverWrittenBack) {
    MenuLink rig;
    rig.SetController([](int i, uint16_t& Level, uint16_t& Hide) {
        // Item 3 (P104) holds level 7 and item 40 (P215) holds hide 2. Every other value is in
        // range.
        Level = i == 3 ? 7 : 0;
        Hide = i == 40 ? 2 : 1;
    });
    rig.form.LoadAllMenuInfoBtnClick();
    ASSERT_TRUE(PumpUntil([&] { return rig.Ended(); }, 30s));
    EXPECT_EQ(rig.form.CellText(2, 4), "? 7");
    EXPECT_EQ(rig.form.CellText(6, 15), "? 2");
    const size_t before = rig.MenuRequests().size();
    ModalWatch watch;
    rig.form.UploadAllMenuBtnClick();
    // The message box is up right after the click, before any pumping. It names P104, the first
    // bad item in index order.
    ASSERT_EQ(watch.Windows.size(), 1u);
    EXPECT_EQ(watch.Windows[0].Text.toStdString(), std::string("P104") + MsgMenuOutOfRange);
    PumpFor(50ms);
    // No menu request went out after the refusal.
    EXPECT_EQ(rig.MenuRequests().size(), before);
}

TEST(MenuLink, ReadAllAndWriteAllEndAtTheFourthTryOfAnItemTheControllerDoesNotTake) {
    const struct Case {
        const char* what;
        void (TLevelAndHide::*click)();
        MenuReq step;
        const char* told;
    } cases[] = {
        {"Read All", &TLevelAndHide::LoadAllMenuInfoBtnClick, Select(101),
         "Reading all menu items stopped at menu item P101 (register 0x112A): the controller answered \"Writing data "
         "compare fail !!!\". The items before it were read into the table."},
        {"Write All", &TLevelAndHide::UploadAllMenuBtnClick, {0x112A, 101},
         "Writing all menu items stopped at menu item P101 (register 0x112A): the controller answered \"Writing data "
         "compare fail !!!\". What was written before stays written: the controller holds part of the menu settings."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuLink rig;
        // With AlteredEcho the station's echo differs from the request, so every try of the first
        // step fails.
        rig.bus.Edit(1, [](Station& s) { s.Faults().AlteredEcho = true; });
        const size_t before = rig.MenuRequests().size();
        (rig.form.*c.click)();
        ASSERT_TRUE(PumpUntil([&] { return rig.Ended(); }));
        EXPECT_EQ(rig.MenuRequests(before), std::vector<MenuReq>(4, c.step));
        ASSERT_EQ(rig.view.told.size(), 1u);
        EXPECT_EQ(rig.view.told[0].Text, c.told);
        // The form is never shown, so isVisibleTo checks whether the bar itself was hidden.
        EXPECT_FALSE(rig.form.Controls().MenuBar->isVisibleTo(&rig.form));
        // Polling goes on, and another Read All may start.
        const size_t ended = rig.bus.Log().Records().size();
        // Ten more logged requests show that polling goes on, and the count after confirms none of
        // them touched the menu registers.
        ASSERT_TRUE(PumpUntil([&] { return rig.bus.Log().Records().size() >= ended + 10; }));
        EXPECT_EQ(rig.MenuRequests(before).size(), 4u);
        // Every transfer flag was cleared, so a new Read All is accepted.
        EXPECT_EQ(AskMenuReadAll(rig.state).Outcome, MenuAsk::Started);
    }
}

TEST(MenuLink, AReadAllThatFailsLeavesATableThatIsNeitherWrittenNorSavedUntilAWholeOneComes) {
    MenuLink rig;
    rig.SetController(Varied);
    Ui::LevelAndHideForm& ui = rig.form.Controls();
    rig.form.LoadAllMenuInfoBtnClick();
    ASSERT_TRUE(PumpUntil([&] { return rig.Ended(); }, 30s));
    ASSERT_TRUE(ui.UploadAllMenuBtn->isEnabled() && ui.MSaveFBtn->isEnabled());
    // Another controller's settings, which echoes the selection of P203 wrong.
    rig.SetController([](int i, uint16_t& Level, uint16_t& Hide) {
        Level = static_cast<uint16_t>((i + 1) % 3);
        Hide = static_cast<uint16_t>((i + 1) % 2);
    });
    Station::Handler writes;
    rig.bus.Edit(1, [&](Station& s) {
        writes = s.HandlerOf(0x06);
        // The wrapped write handler answers as before, except that its echo of the P203 selection
        // has the low bit of the value's low byte flipped.
        s.SetHandler(0x06, [writes](Station& St, const Pdu& Request) {
            std::optional<Pdu> answer = writes(St, Request);
            if (answer && WordAt(Request.Data, 0) == 0x112A && WordAt(Request.Data, 2) == (0x2000 | 203))
                answer->Data[3] ^= 1;
            return answer;
        });
    });
    rig.form.LoadAllMenuInfoBtnClick();
    ASSERT_TRUE(PumpUntil([&] { return rig.Ended(); }, 30s));
    ASSERT_EQ(rig.view.told.size(), 1u);
    // rfind with position 0 tests that the message starts with this text.
    EXPECT_EQ(rig.view.told[0].Text.rfind("Reading all menu items stopped at menu item P203 ", 0), 0u);
    // Up to P202 the new values, from P203 on the old ones: not offered, as
    // on an editor whose first Read All failed.
    EXPECT_FALSE(ui.UploadAllMenuBtn->isEnabled());
    EXPECT_FALSE(ui.MSaveFBtn->isEnabled());
    const size_t before = rig.MenuRequests().size();
    {
        // The watch is scoped to this block. Clicks on the disabled buttons open no dialog and
        // start no Write All.
        ModalWatch watch;
        QTest::mouseClick(ui.UploadAllMenuBtn, Qt::LeftButton);
        QTest::mouseClick(ui.MSaveFBtn, Qt::LeftButton);
        PumpFor(50ms);
        EXPECT_TRUE(watch.Windows.empty());
    }
    EXPECT_FALSE(rig.state.MenuWriteAllRequest);
    PumpFor(50ms);
    EXPECT_EQ(rig.MenuRequests(before).size(), 0u);
    // A Read All that completes makes the table whole again.
    rig.bus.Edit(1, [&](Station& s) { s.SetHandler(0x06, writes); });
    rig.form.LoadAllMenuInfoBtnClick();
    ASSERT_TRUE(PumpUntil([&] { return rig.Ended(); }, 30s));
    EXPECT_EQ(rig.Editor(), rig.Controller());
    QTest::mouseClick(ui.UploadAllMenuBtn, Qt::LeftButton);
    // The button is enabled again, and its click sets the Write All flag.
    EXPECT_TRUE(rig.state.MenuWriteAllRequest);
}

TEST(MenuLink, AControllerThatFallsSilentMidWriteAllIsToldWithTheItemAndWhatItHolds) {
    MenuLink rig;
    rig.SetController(Varied);
    rig.form.LoadAllMenuInfoBtnClick();
    ASSERT_TRUE(PumpUntil([&] { return rig.Ended(); }, 30s));
    const size_t from = rig.bus.Log().Records().size();
    rig.form.UploadAllMenuBtnClick();
    ASSERT_TRUE(PumpUntil([&] { return rig.bus.Log().Records().size() >= from + 10; }));
    // The station stops answering until slot 0 drops the connection.
    rig.SilenceUntilDropped(1, 0);
    const auto log = rig.bus.Log().Records();
    size_t first = from;
    while (first < log.size() && log[first].Answered) ++first;
    ASSERT_LT(first, log.size());
    ASSERT_EQ(log[first].Function, 0x06);
    ASSERT_EQ(rig.view.told.size(), 1u);
    // The item number is the written value's low 12 bits, and the register is whichever one that
    // request addressed.
    EXPECT_EQ(rig.view.told[0].Text, "DEVICE 1 does not answer and was disconnected: Writing all menu items stopped at "
                                     "menu item P" + std::to_string(log[first].Value & 0xFFF) + " (register 0x" +
                                         (log[first].Address == 0x112A ? "112A" : "112B") +
                                         "). What was written before stays written: the controller holds part of the "
                                         "menu settings.");
    // Dropping the controller also cleared the transfer flags.
    EXPECT_TRUE(rig.Ended());
}
