// The monitor window as a technician uses it with controllers of different
// models on one line: the selection moved from each controller to each
// other one by a click on its address panel, and the window closed and
// opened again. Each page must show what its own controller holds, as it
// does in a window that never showed another one, and Enter in a numeric
// edit writes exactly the value shown, or nothing.
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/link_arbiter.h"
#include "app/link_state.h"
#include "monitor/monitor_form.h"
#include "monitor/parameter_page.h"
#include "monitor/scaled_value.h"
#include "monitor/write_map.h"
#include "platform/qt_ui_runner.h"
#include "sim/controller_models.h"
#include "sim/sim_bus.h"
#include "tests/app/modal_watch.h"
#include "tests/support/event_loop.h"

namespace {
struct Controller {
    const char* Name;
    ControllerModel Model;
    // What it holds besides its model's usual values.
    std::vector<std::pair<uint16_t, uint16_t>> Registers;
    // The decimals its values show with.
    int Decimals;
};

// Station i + 1 is Controllers[i]. Where tenths are shown rounded, the
// values written back are whole units, so that what is shown is what the
// controller holds.
const std::vector<Controller> Controllers = {
    {"A, K-Type: tenths rounded", ControllerModel::A, {{0x4710, 0}, {0x470B, 10}}, TenthsRounded},
    {"B, C without a point, ON-OFF", ControllerModel::B, {{0x4725, 0}, {0x4719, 1}, {0x4713, 10}, {0x4714, 20}},
     TenthsRounded},
    {"B, EU with two decimals, manual", ControllerModel::B, {{0x4724, 2}, {0x4725, 2}, {0x4719, 2}}, 2},
    {"C unlocked", ControllerModel::C, {}, 1},
    {"C locked to PV,SV", ControllerModel::C, {{0x4751, 2 << 3}}, 1},
    {"G, C with three decimals, slope SV", ControllerModel::G, {{0x4725, 3}, {0x1120, 1}}, 3},
    {"G, F with one decimal, manual", ControllerModel::G, {{0x4724, 0}, {0x4719, 2}, {0x4704, 12288}}, 1},
    {"G, EU without a point, fuzzy, ramp/soak SV, alarm 3", ControllerModel::G,
     {{0x4724, 2}, {0x4725, 0}, {0x4719, 3}, {0x1120, 2}, {0x471F, 0x071C}, {0x4722, 2}}, 0},
};

uint8_t StationOf(size_t Index) { return static_cast<uint8_t>(Index + 1); }

bool Locked(size_t Index) { return Controllers[Index].Model == ControllerModel::C && !Controllers[Index].Registers.empty(); }

// The controllers on the four slots of one window: every two controllers
// are together in one of these groups.
constexpr std::array<std::array<size_t, 4>, 6> Groups = {{
    {0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 4, 5}, {0, 1, 6, 7}, {2, 3, 4, 5}, {2, 3, 6, 7}}};

// The slots 0 to 3 in an order in which each follows each other one once.
std::vector<int> EveryOrderedPair() {
    std::array<std::vector<int>, SlotCount> next;
    for (int i = 0; i < SlotCount; ++i)
        for (int j = 0; j < SlotCount; ++j)
            if (i != j) next[i].push_back(j);
    std::vector<int> stack{0}, order;
    while (!stack.empty()) {
        const int v = stack.back();
        if (next[v].empty()) {
            order.push_back(v);
            stack.pop_back();
        } else {
            stack.push_back(next[v].back());
            next[v].pop_back();
        }
    }
    std::reverse(order.begin(), order.end());
    return order;
}

template <class T>
T* Find(const QWidget& Window, const std::string& Name) {
    T* control = Window.findChild<T*>(QString::fromStdString(Name));
    EXPECT_NE(control, nullptr) << Name;
    return control;
}

// What the window shows of the selected controller: each visible control of
// the front panel, the parameter page and the security panel, with its
// text, choice, colour, place and whether it can be used.
using Snapshot = std::map<std::string, std::string>;

std::string Look(const QWidget& W) {
    std::string look = W.isEnabled() ? "" : "disabled ";
    look += "x=" + std::to_string(W.x()) + " ";
    if (W.autoFillBackground()) look += "bg=" + W.palette().color(QPalette::Window).name().toStdString() + " ";
    if (auto* edit = qobject_cast<const QLineEdit*>(&W)) return look + "text=" + edit->text().toStdString();
    if (auto* label = qobject_cast<const QLabel*>(&W)) return look + "text=" + label->text().toStdString();
    if (auto* list = qobject_cast<const QComboBox*>(&W))
        return look + "item=" + std::to_string(list->currentIndex()) + "/" + std::to_string(list->count()) + " " +
               list->currentText().toStdString();
    if (auto* button = qobject_cast<const QAbstractButton*>(&W))
        return look + "text=" + button->text().toStdString() + (button->isChecked() ? " checked" : "");
    if (auto* box = qobject_cast<const QGroupBox*>(&W)) return look + "title=" + box->title().toStdString();
    if (auto* bar = qobject_cast<const QProgressBar*>(&W)) return look + "level=" + std::to_string(bar->value());
    return look;
}

Snapshot PageOf(const QWidget& Window) {
    Snapshot page;
    for (const char* root : {"FrontPL", "ParaPL", "SecurityPL"}) {
        const auto* panel = Window.findChild<const QWidget*>(QString::fromLatin1(root));
        QList<const QWidget*> controls{panel};
        for (const QWidget* w : panel->findChildren<const QWidget*>()) controls << w;
        for (const QWidget* w : controls)
            if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")) &&
                w->isVisibleTo(&Window))
                page[w->objectName().toStdString()] = Look(*w);
    }
    return page;
}

// The controls that differ, each as "name: shown / expected".
std::string Differences(const Snapshot& Shown, const Snapshot& Expected) {
    std::string out;
    auto look = [](const Snapshot& S, const std::string& Name) {
        const auto it = S.find(Name);
        return it == S.end() ? std::string("<hidden>") : it->second;
    };
    std::map<std::string, int> names;
    for (const auto& [name, _] : Shown) names[name];
    for (const auto& [name, _] : Expected) names[name];
    for (const auto& [name, _] : names)
        if (look(Shown, name) != look(Expected, name))
            out += "\n  " + name + ": " + look(Shown, name) + " / " + look(Expected, name);
    return out;
}

// A monitor window with a state of its own, as at start-up, shown.
struct Monitor {
    Monitor(LinkState& Link, LinkArbiter& Arbiter) : form(state, Link, Arbiter) { form.show(); }
    ~Monitor() {
        form.close();
        EXPECT_TRUE(PumpUntil([&] { return form.ComPort1.PortState() == psClosed; }));
    }
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    MonitorState state;
    TPMonitor form;
};

// The selected controller's page has been read and its front panel shows
// its live values, then a whole round of them more, which the page read
// may decide.
bool PageShown(Monitor& M) {
    const int slot = M.state.SelectedSlot;
    if (!IsSlot(slot) || !PageRead(M.state) || M.state.StatusByte[slot] == 255 ||
        Find<QLabel>(M.form, "PVDisp")->text().isEmpty() || !Find<QWidget>(M.form, "ParaPL")->isVisible())
        return false;
    const uint32_t read = M.state.ExecCount[slot];
    return PumpUntil([&] { return M.state.ExecCount[slot] > read + 12; });
}

class MonitorSelection : public testing::Test {
protected:
    MonitorSelection() {
        for (size_t i = 0; i < Controllers.size(); ++i) {
            Station station = MakeController(StationOf(i), LineFormat{}, Controllers[i].Model);
            for (const auto& [reg, value] : Controllers[i].Registers) station.Registers().Set(reg, value);
            bus.AddStation(std::move(station));
        }
        bus.Start();
        setenv("TCCOMM_PORTS", ("1=" + bus.SlavePath()).c_str(), 1);
        link.Settings.ProtocolCode = 0x124;
        DecodeProtocolCode(link.Settings);
    }
    ~MonitorSelection() override { unsetenv("TCCOMM_PORTS"); }

    // The slot connected to the controller, its live values shown.
    static void Connect(Monitor& M, int Slot, size_t Index) {
        const std::string n = std::to_string(Slot);
        Find<QSpinBox>(M.form, "ComAddr" + n)->setValue(StationOf(Index));
        Find<QPushButton>(M.form, "RunBt" + n)->click();
        auto* pv = Find<QLineEdit>(M.form, "PV" + n);
        ASSERT_TRUE(PumpUntil([&] { return pv->text() != "0" && !M.state.SlotNeedsIdent[Slot]; }))
            << Controllers[Index].Name;
    }

    // Slot 0 of a window that never showed another controller.
    Snapshot Fresh(size_t Index) {
        Monitor m(link, arbiter);
        Connect(m, 0, Index);
        EXPECT_TRUE(PumpUntil([&] { return PageShown(m); })) << Controllers[Index].Name;
        return PageOf(m.form);
    }

    // What the page shows is what the controller holds: the set value and
    // the range in its decimals, here and in its slot's row.
    void ExpectItsValues(Monitor& M, size_t Index, const std::string& Context) {
        const Controller& c = Controllers[Index];
        const uint8_t station = StationOf(Index);
        const auto text = [&](uint16_t Register) { return FormatScaledValue(bus.Register(station, Register), c.Decimals); };
        const auto shown = [&](const char* Name) { return Find<QLineEdit>(M.form, Name)->text().toStdString(); };
        EXPECT_EQ(shown(("PV" + std::to_string(M.state.SelectedSlot)).c_str()), text(0x4700)) << Context;
        EXPECT_EQ(Find<QLabel>(M.form, "SVDisp")->text().toStdString(), text(0x4701)) << Context;
        if (Locked(Index)) return;  // no page
        const bool a = c.Model == ControllerModel::A;
        EXPECT_EQ(shown("SV"), text(0x4701)) << Context;
        EXPECT_EQ(shown("RangeHi"), text(a ? 0x4706 : 0x4704)) << Context;
        EXPECT_EQ(shown("RangeLo"), text(a ? 0x4707 : 0x4705)) << Context;
    }

    // Enter in each numeric edit the user can reach queues the value the
    // controller holds in the register written, or nothing.
    void ExpectEnterWritesWhatIsShown(Monitor& M, size_t Index, const std::string& Context) {
        const uint8_t station = StationOf(Index);
        for (std::string_view name : WriteEditNames()) {
            auto* edit = Find<QLineEdit>(M.form, std::string(name));
            if (!edit->isVisibleTo(&M.form) || !edit->isEnabled()) continue;
            QTest::keyClick(edit, Qt::Key_Return);
            if (!M.state.WritePending) continue;
            EXPECT_EQ(static_cast<uint16_t>(M.state.WriteValue), bus.Register(station, M.state.WriteRegister))
                << Context << ": " << name << " shows " << edit->text().toStdString();
        }
        if (Locked(Index)) return;
        QTest::keyClick(Find<QLineEdit>(M.form, "SV"), Qt::Key_Return);
        EXPECT_TRUE(M.state.WritePending && M.state.WriteRegister == 0x4701) << Context;
    }

    SimBus bus;
    QtUiRunner runner;
    LinkState link;
    LinkArbiter arbiter;
};
}  // namespace

// Four controllers on the four slots of a window, the selection moved from
// each to each other one.
class MonitorSelectionGroup : public MonitorSelection, public testing::WithParamInterface<size_t> {};

TEST_P(MonitorSelectionGroup, EachControllerShowsAndWritesOnlyItsOwnValuesWhicheverWasShownBefore) {
    ModalWatch watch;
    const auto& group = Groups[GetParam()];
    std::map<size_t, Snapshot> fresh;
    for (size_t k : group) fresh[k] = Fresh(k);

    Monitor m(link, arbiter);
    for (int slot = 0; slot < SlotCount; ++slot) Connect(m, slot, group[slot]);
    ASSERT_TRUE(PumpUntil([&] { return PageShown(m); }));
    long refused = 0;
    const std::vector<int> order = EveryOrderedPair();
    for (size_t step = 1; step < order.size(); ++step) {
        const size_t from = group[order[step - 1]], to = group[order[step]];
        const std::string context = std::string(Controllers[from].Name) + " -> " + Controllers[to].Name;
        QTest::mouseClick(Find<QLabel>(m.form, "Adr" + std::to_string(order[step]) + "Lb"), Qt::LeftButton);
        ASSERT_EQ(m.state.SelectedSlot, order[step]);
        // Until its page has been read nothing is written to it, whatever
        // the page showed before.
        QTest::keyClick(Find<QLineEdit>(m.form, "SV"), Qt::Key_Return);
        EXPECT_FALSE(m.state.WritePending) << context;
        refused += !Locked(to);
        ASSERT_TRUE(PumpUntil([&] { return PageShown(m); })) << context;
        EXPECT_EQ(Differences(PageOf(m.form), fresh[to]), "") << context;
        ExpectItsValues(m, to, context);
        ExpectEnterWritesWhatIsShown(m, to, context);
    }
    // Each refusal told the user why.
    ASSERT_TRUE(PumpUntil([&] {
        return std::count_if(watch.Windows.begin(), watch.Windows.end(), [](const ModalWatch::Seen& w) {
                   return w.Text.toStdString() == MsgPageNotRead;
               }) == refused;
    }));
}

INSTANTIATE_TEST_SUITE_P(EveryTwoControllers, MonitorSelectionGroup, testing::Range<size_t>(0, Groups.size()));

TEST_F(MonitorSelection, ReopenedTheWindowShowsTheNextControllersPageAsIfFresh) {
    ModalWatch watch;
    const size_t g = 7, b = 1;
    const Snapshot expected = Fresh(b);
    Monitor m(link, arbiter);
    Connect(m, 0, g);
    ASSERT_TRUE(PumpUntil([&] { return PageShown(m); }));
    ASSERT_TRUE(Find<QWidget>(m.form, "ClearBt1")->isVisible());
    m.form.close();
    ASSERT_TRUE(PumpUntil([&] { return m.form.ComPort1.PortState() == psClosed; }));
    m.form.show();
    // Nothing of the controller shown before is left before one is connected.
    for (const char* control : {"ClearBt1", "RTDOfs", "SecurityPL", "AddFuncPL"})
        EXPECT_FALSE(Find<QWidget>(m.form, control)->isVisible()) << control;
    EXPECT_EQ(Find<QLineEdit>(m.form, "SV")->text(), "");
    Connect(m, 1, b);
    ASSERT_TRUE(PumpUntil([&] { return PageShown(m); }));
    EXPECT_EQ(Differences(PageOf(m.form), expected), "");
    EXPECT_TRUE(watch.Windows.empty());
}
