// Enter in the monitor's numeric edits against simulated controllers of
// every model, read back from what reached the controller: a text the user
// has not changed writes the value the controller holds, however the page
// shows it (rounded, large, just shown in new decimals); a text that is no
// number writes nothing.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "monitor/write_map.h"
#include "tests/app/modal_watch.h"
#include "tests/monitor/list_pick.h"
#include "tests/monitor/monitor_on_line.h"

namespace {
// The register each edit shows, for model 'A', models 'B' and 'C', and model
// 'G'; 0: the model has no such edit.
struct EditRegister {
    // Compared by content with the name of a QLineEdit on the page, because ShownRegister compares
    // it as a string_view.
    const char* Edit;
    // Register per model column, where 0 means the model has no such edit. Models B and C share
    // the BC column, and ShownRegister removes C's missing alarm 3 from it.
    uint16_t A, BC, G;
};
// Each edit name appears once, since ShownRegister takes the first match. Two edits may share a
// register, as DeadBand1 and DeadBand2 do for B, C and G, and every such edit is still entered and
// checked on its own.
constexpr EditRegister EditRegisters[] = {
    {"HCPeriod1", 0x4712, 0x471B, 0x471B},   {"HCPeriodPID1", 0x4712, 0x471B, 0x471B},
    {"HCPeriod2", 0, 0x471C, 0x471C},        {"HCPeriodPID2", 0, 0x471C, 0x471C},
    {"Ti", 0x4709, 0x470D, 0x470D},          {"Td", 0x470A, 0x470E, 0x470E},
    {"CurrHi", 0x470C, 0x4715, 0},           {"CurrLo", 0x470D, 0x4716, 0},
    {"RTDGain", 0x4722, 0x4733, 0x4733},     {"TCOfs", 0x4727, 0x4734, 0x4734},
    {"TCGain", 0x4726, 0x4735, 0x4735},      {"mVOfs", 0, 0x4737, 0x4737},
    {"mVGain", 0, 0x4738, 0x4738},           {"RemoteOfs", 0, 0, 0x1121},
    {"RemoteGain", 0, 0, 0x1122},            {"IOffset", 0x470E, 0x470F, 0x470F},
    {"PDOffset", 0x4713, 0x4710, 0x4710},    {"OUTQ1", 0x471E, 0x4702, 0x4715},
    {"OUTQ2", 0, 0x4703, 0x4716},            {"RangeHi", 0x4706, 0x4704, 0x4704},
    {"RangeLo", 0x4707, 0x4705, 0x4705},     {"SV", 0x4701, 0x4701, 0x4701},
    {"Coeff", 0, 0x4711, 0x4711},            {"DeadBand1", 0, 0x4712, 0x4712},
    {"DeadBand2", 0, 0x4712, 0x4712},        {"Pb", 0x4708, 0x470C, 0x470C},
    {"Hyst1", 0x470B, 0x4713, 0x4713},       {"Hyst2", 0, 0x4714, 0x4714},
    {"UpLimit1", 0x4702, 0x4706, 0},         {"DnLimit1", 0x4703, 0x4707, 0},
    {"UpLimit2", 0x4704, 0x4708, 0},         {"DnLimit2", 0x4705, 0x4709, 0},
    {"UpLimit3", 0, 0x470A, 0},              {"DnLimit3", 0, 0x470B, 0},
    {"UpLimitX1", 0, 0, 0x4706},             {"DnLimitX1", 0, 0, 0x4707},
    {"UpLimitX2", 0, 0, 0x4708},             {"DnLimitX2", 0, 0, 0x4709},
    {"UpLimitX3", 0, 0, 0x470A},             {"DnLimitX3", 0, 0, 0x470B},
    {"DLSetX1", 0, 0, 0x110B},               {"DLSetX2", 0, 0, 0x110C},
    {"DLSetX3", 0, 0, 0x110D},               {"CurrX1Hi", 0, 0, 0x1116},
    {"CurrX1Lo", 0, 0, 0x1117},              {"CurrX2Hi", 0, 0, 0x1118},
    {"CurrX2Lo", 0, 0, 0x1119},              {"CurrX3Hi", 0, 0, 0x111A},
    {"CurrX3Lo", 0, 0, 0x111B},              {"SVSlope", 0, 0, 0x1104},
    {"PVGainX", 0, 0, 0x1100},               {"PVFilterRange", 0, 0, 0x1101},
    {"PVFilter", 0, 0, 0x1102},              {"Out1LimitH", 0, 0, 0x110E},
    {"Out1LimitL", 0, 0, 0x110F},            {"Out2LimitH", 0, 0, 0x1110},
    {"Out2LimitL", 0, 0, 0x1111},            {"PVTune", 0x4714, 0x471D, 0},
    {"PVTuneX", 0, 0, 0x471D},               {"ColdJ", 0x4723, 0x4736, 0x4736},
    {"RTDOfs", 0x4721, 0x4732, 0x4732},      {"FuzzyGain", 0, 0, 0x1127},
    {"FuzzyDeadband", 0, 0, 0x1128},         {"WaitTemper", 0, 0, 0x1112},
    {"WaitTime", 0, 0, 0x1113},              {"ProgStartSlope", 0, 0, 0x1114},
    {"RemoteTop", 0, 0, 0x112E},             {"RemoteBottom", 0, 0, 0x112F},
    {"PidSV", 0, 0, 0x475F},
};
// Model 'A' writes the output percentage it reads from 0x471E here.
constexpr uint16_t OutputPercentWriteA = 0x472A;
// The SV entry in every model column, used by the tests that pick decimal points.
constexpr uint16_t SetValueRegister = 0x4701;

// Model 'C' has no alarm 3.
constexpr std::string_view NoneOnModelC[] = {"UpLimit3", "DnLimit3"};

// Gives 0 for an edit the model lacks and for a name not in the table, and callers then expect
// Enter to write nothing. For example, model C with "UpLimit3" gives 0 before the table is
// searched, while model B with the same name gives 0x470A.
uint16_t ShownRegister(ControllerModel Model, std::string_view Edit) {
    if (Model == ControllerModel::C && std::ranges::find(NoneOnModelC, Edit) != std::end(NoneOnModelC)) return 0;
    for (const EditRegister& r : EditRegisters)
        if (r.Edit == Edit) return Model == ControllerModel::A ? r.A : Model == ControllerModel::G ? r.G : r.BC;
    return 0;
}

// Only model A's OUTQ1 writes somewhere other than where it is read: shown from 0x471E, written to
// 0x472A. Every other edit writes the register it shows.
uint16_t WrittenRegister(ControllerModel Model, std::string_view Edit) {
    return Model == ControllerModel::A && Edit == "OUTQ1" ? OutputPercentWriteA : ShownRegister(Model, Edit);
}

// Wraps modulo 65536 to give the two's-complement word, so Neg(-205) is 65331. The page shows that
// as "- 21" in tenths rounded.
constexpr uint16_t Neg(int V) { return static_cast<uint16_t>(V); }

// The controller's registers for one look of the page, and what some of its
// edits show then.
struct PageLook {
    // Passed to SCOPED_TRACE so a failure names the look.
    const char* Name;
    // Pairs of register and value laid over the station's initial registers, one Set each, so a
    // later pair wins.
    std::vector<std::pair<uint16_t, uint16_t>> Registers;
    // Pairs of edit and the exact text it must show once the page is read, checked before any
    // Enter.
    std::vector<std::pair<const char*, const char*>> Texts;
    bool Service = false;  // the service code typed: the calibration shown
    int Point = -1;        // model 'C': the decimal point picked for it
};

// Relies on the MonitorOnLine fixture for the simulated bus, the monitor state, the form and its
// control lookup.
class MonitorEnter : public MonitorOnLine {
protected:
    // Writes of Register that reached the controller from record From on.
    std::vector<uint16_t> WritesFrom(size_t From, uint16_t Register) const {
        // Only records at index From or later count, so a caller takes the log size before its
        // action to see just the writes that action caused.
        std::vector<uint16_t> values;
        const auto log = bus.Log().Records();
        for (size_t i = From; i < log.size(); ++i)
            if (log[i].Function == 0x06 && log[i].Address == Register) values.push_back(log[i].Value);
        return values;
    }

    // A write of Register reached the controller from record From on, and
    // its echo came back.
    bool Written(size_t From, uint16_t Register) {
        // Waiting for WritePending to clear as well means the write's exchange has finished. The
        // next Enter then starts from an idle state rather than racing a pending write.
        return PumpUntil([&] { return !WritesFrom(From, Register).empty() && !state.WritePending; });
    }

    // Into the edit, and Enter without typing.
    void PlainEnter(const std::string& Name) {
        auto* edit = Control<QLineEdit>(Name);
        // The click gives the edit focus, so Return goes to it with its text untouched.
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    void TypeServiceCode() {
        // A double click on the version label opens the code entry.
        QTest::mouseDClick(Control<QLabel>("FWVersion"), Qt::LeftButton);
        auto* code = Control<QLineEdit>("PassEdit");
        // Selecting first makes the typed code replace whatever the edit held.
        code->selectAll();
        QTest::keyClicks(code, "QXZ");
        QTest::keyClick(code, Qt::Key_Return);
        // RTDOfs becoming visible shows the calibration appeared. As an ASSERT inside a helper, a
        // failure returns only from this method.
        ASSERT_TRUE(PumpUntil([&] { return !Control<QWidget>("RTDOfs")->isHidden(); }));
    }

    // For each look: the controller set so, connected afresh and its page
    // read; then Enter without typing in every edit the page shows. An edit
    // of the model writes what the controller holds; any other writes
    // nothing. Every edit of the model is shown in some look.
    void EnterInEveryEdit(ControllerModel Model, const std::vector<PageLook>& Looks) {
        // Collects any window opened during the run, and the end of the method expects none.
        ModalWatch watch;
        Serve({Model});
        RegisterFile initial;
        // Taken once so each look starts from the same registers, not from the previous look's
        // changes.
        bus.Edit(1, [&](Station& s) { initial = s.Registers(); });
        std::set<std::string> entered;
        for (const PageLook& look : Looks) {
            SCOPED_TRACE(look.Name);
            bus.Edit(1, [&](Station& s) {
                s.Registers() = initial;
                for (const auto& [r, v] : look.Registers) s.Registers().Set(r, v);
            });
            // Disconnecting first makes ConnectSlot connect afresh, so the page is read from the
            // registers just set.
            if (state.SlotRunning[0]) Control<QPushButton>("RunBt0")->click();
            ConnectSlot(0, 1);
            ASSERT_TRUE(PumpUntil([&] { return PageShown(); }));
            // Service mode must be entered per look, because reconnecting may hide the calibration
            // again.
            if (look.Service) TypeServiceCode();
            if (look.Point >= 0) {
                Pick(*Control<QComboBox>("Pointer"), look.Point);
                LetPollingGoOn();
            }
            for (const auto& [edit, text] : look.Texts) EXPECT_EQ(Control<QLineEdit>(edit)->text().toStdString(), text);
            for (std::string_view name : WriteEditNames()) {
                const std::string edit(name);
                // Hidden edits are skipped here, which is why the check after the loop demands
                // that every edit of the model was visible in some look.
                if (!Control<QLineEdit>(edit)->isVisible()) continue;
                SCOPED_TRACE(edit);
                const uint16_t shown = ShownRegister(Model, edit);
                const size_t from = bus.Log().Records().size();
                // Read from the station before Enter, so the expected write is the stored value,
                // not the page's rounded text.
                const uint16_t held = shown ? bus.Register(1, shown) : 0;
                PlainEnter(edit);
                // For an edit the model lacks, Enter must not even start a write.
                if (!shown) {
                    EXPECT_FALSE(state.WritePending);
                    continue;
                }
                const uint16_t written = WrittenRegister(Model, edit);
                ASSERT_TRUE(Written(from, written));
                // Exactly one write, carrying the held value. SV holding 255 is shown "26" yet
                // must write 255, not 260.
                EXPECT_EQ(WritesFrom(from, written), std::vector<uint16_t>{held});
                entered.insert(edit);
            }
        }
        // Proves the looks cover the model: every edit with a nonzero register must have been
        // entered at least once.
        for (const EditRegister& r : EditRegisters) {
            if (ShownRegister(Model, r.Edit)) {
                EXPECT_TRUE(entered.contains(r.Edit)) << r.Edit << " was never shown";
            }
        }
        EXPECT_TRUE(watch.Windows.empty());
    }
};
}  // namespace

TEST_F(MonitorEnter, EveryEditOfAModelAWritesTheValueItHolds) {
    // Model A: SV 255 shows "26" and RangeLo Neg(-205) shows "- 21". Tenths are rounded for
    // display, while Enter writes the unrounded word.
    EnterInEveryEdit(
        ControllerModel::A,
        {{"PID, tenths shown rounded, service mode",
          {{0x4710, 0}, {0x4701, 255}, {0x4706, 4005}, {0x4707, Neg(-205)}, {0x4702, 55}, {0x470E, 5000}},
          {{"SV", "26"}, {"RangeHi", "401"}, {"RangeLo", "- 21"}, {"UpLimit1", "6"}, {"IOffset", "5000.0"}},
          true},
         {"a large PD offset", {{0x4709, 0}, {0x4713, 4000}}, {{"PDOffset", "4000.0"}}},
         {"manual, a large output", {{0x4711, 2}, {0x471E, 7000}}, {{"OUTQ1", "7000"}}},
         {"on-off, tenths shown rounded", {{0x4711, 1}, {0x4710, 0}, {0x470B, 15}}, {{"Hyst1", "2"}}}});
}

TEST_F(MonitorEnter, EveryEditOfAModelBWritesTheValueItHolds) {
    // No decimal point in "C": tenths, shown rounded.
    const std::pair<uint16_t, uint16_t> noPoint{0x4725, 0}, heatCool{0x471A, 2};
    // Model B: UpLimit3 holding 155 shows "16" with no decimal point, and Enter must still write
    // 155.
    EnterInEveryEdit(ControllerModel::B,
                     {{"PID, heat/cool, tenths shown rounded, service mode",
                       {noPoint, heatCool, {0x4701, 255}, {0x4704, 4005}, {0x470A, 155}},
                       {{"SV", "26"}, {"RangeHi", "401"}, {"UpLimit3", "16"}},
                       true},
                      {"a PD offset", {{0x470D, 0}, {0x4710, Neg(-15)}}, {{"PDOffset", "- 1.5"}}},
                      {"manual, heat/cool", {{0x4719, 2}, heatCool}, {{"OUTQ1", "45.0"}}},
                      {"on-off, heat/cool, tenths shown rounded",
                       {{0x4719, 1}, heatCool, noPoint, {0x4713, 15}, {0x4714, 25}},
                       {{"Hyst1", "2"}, {"Hyst2", "3"}}}});
}

TEST_F(MonitorEnter, EveryEditOfAModelCWritesTheValueItHolds) {
    // Outputs 1 and 2 as alarms: the alarm limits are shown.
    const std::pair<uint16_t, uint16_t> alarm1{0x471A, 2}, alarm2{0x471F, 2};
    // Model C: the second look picks item 0 of Pointer, and SV 355 shows "36".
    EnterInEveryEdit(ControllerModel::C,
                     {{"PID, heat and cool, service mode", {{0x4711, 12345}}, {{"Coeff", "123.45"}}, true},
                      {"no decimal point: tenths shown rounded",
                       {{0x4701, 355}, {0x4704, 4005}},
                       {{"SV", "36"}, {"RangeHi", "401"}},
                       false,
                       0},
                      {"alarms, a PD offset", {{0x470D, 0}, alarm1, alarm2, {0x4710, 7}}, {{"PDOffset", "0.7"}}},
                      {"manual", {{0x4719, 2}}, {}},
                      {"on-off", {{0x4719, 1}}, {}}});
}

TEST_F(MonitorEnter, EveryEditOfAModelGWritesTheValueItHolds) {
    // Option word: alarm 3 offered, output tuning 1 and 2 shown.
    const std::pair<uint16_t, uint16_t> alarm3{0x471F, 0x0714};
    // Model G: SV 12345 with two decimals shows "123.45". The third look's PidSV shows "0.300"
    // with three.
    EnterInEveryEdit(
        ControllerModel::G,
        {{"PID, slope SV, alarm 3, EU with two decimals",
          {{0x1120, 1}, alarm3, {0x4724, 2}, {0x4725, 2}, {0x4701, 12345}},
          {{"SV", "123.45"}, {"SVSlope", "0.10"}}},
         {"PD offset, remote SV", {{0x470D, 0}, {0x1120, 3}}, {}},
         {"fuzzy, ramp/soak SV, three decimals", {{0x4719, 3}, {0x1120, 2}, {0x4724, 2}, {0x4725, 3}},
          {{"PidSV", "0.300"}}},
         {"manual", {{0x4719, 2}}, {}},
         {"on-off, tenths shown rounded", {{0x4719, 1}, {0x4725, 0}, {0x4713, 15}}, {{"Hyst1", "2"}}}});
}

TEST_F(MonitorEnter, AModelCsNewDecimalsAreShownAtOnceAndEnterWritesTheValueHeld) {
    ModalWatch watch;
    // The station starts with SV 350, and no step of this test changes that stored value.
    Serve({ControllerModel::C}, [](uint8_t, Station& s) { s.Registers().Set(SetValueRegister, 350); });
    ConnectSlot(0, 1);
    ASSERT_TRUE(PumpUntil([&] { return PageShown(); }));
    auto* sv = Control<QLineEdit>("SV");
    ASSERT_EQ(sv->text().toStdString(), "35.0");
    const struct {
        int item;
        const char* sv;
        const char* rangeLow;
    } points[] = {{2, "3.50", "- 2.00"}, {0, "35", "- 20"}, {3, "0.350", "- 0.200"}};
    // Each pick must redraw SV and RangeLo in the new decimals at once. For example, item 2 turns
    // 350 into "3.50", while Enter still writes 350.
    for (const auto& p : points) {
        SCOPED_TRACE(p.item);
        const size_t from = bus.Log().Records().size();
        Pick(*Control<QComboBox>("Pointer"), p.item);
        // Before the page is read again.
        EXPECT_EQ(sv->text().toStdString(), p.sv);
        EXPECT_EQ(Control<QLineEdit>("RangeLo")->text().toStdString(), p.rangeLow);
        PlainEnter("SV");
        ASSERT_TRUE(Written(from, SetValueRegister));
        EXPECT_EQ(WritesFrom(from, SetValueRegister), std::vector<uint16_t>{350});
    }
    // Picking decimals never rescaled the stored set value.
    EXPECT_EQ(bus.Register(1, SetValueRegister), 350);
    EXPECT_TRUE(watch.Windows.empty());
}

TEST_F(MonitorEnter, ADecimalPointWrittenToTheControllerIsShownAsSoonAsItIsRead) {
    ModalWatch watch;
    Connect(ControllerModel::B);
    auto* sv = Control<QLineEdit>("SV");
    ASSERT_EQ(sv->text().toStdString(), "30.0");
    // What SV shows when the page's first answer brings the new decimals,
    // before the set value itself is read again.
    std::optional<std::string> shown;
    const auto decode = form.Hooks.DecodeParameterPage;
    // The original decode is copied before the hook is replaced and captured by value, so the
    // wrapper calls the old decoder instead of itself.
    form.Hooks.DecodeParameterPage = [&, decode] {
        const uint16_t before = state.DecimalPoint[0];
        decode();
        // Only the first decode that changes DecimalPoint[0] is recorded. That catches SV redrawn
        // from the new decimals before SV itself is reread.
        if (state.DecimalPoint[0] != before && !shown) shown = sv->text().toStdString();
    };
    Pick(*Control<QComboBox>("Pointer"), 2);
    ASSERT_TRUE(PumpUntil([&] { return shown.has_value(); }));
    // The held 300 with two decimals shows "3.00".
    EXPECT_EQ(*shown, "3.00");
    const size_t from = bus.Log().Records().size();
    PlainEnter("SV");
    ASSERT_TRUE(Written(from, SetValueRegister));
    EXPECT_EQ(WritesFrom(from, SetValueRegister), std::vector<uint16_t>{300});
    EXPECT_TRUE(watch.Windows.empty());
}

TEST_F(MonitorEnter, ATextThatIsNoNumberAfterThePointWritesNothing) {
    const struct {
        ControllerModel model;
        const char* edit;
        const char* typed;
        // When set, the one value Enter must write. Extra typed digits are cut off, not rounded:
        // Ti "12.59" gives 12, and SV "40.05" with one decimal gives 400.
        std::optional<uint16_t> written;  // none: nothing is written
    } cases[] = {
        {ControllerModel::B, "SV", "1.5e3", std::nullopt},
        {ControllerModel::B, "SV", "12.5x", std::nullopt},
        {ControllerModel::B, "SV", "1.2.3", std::nullopt},
        {ControllerModel::B, "Pb", "4.7 6", std::nullopt},
        // Digits past those shown are ignored.
        {ControllerModel::B, "SV", "40.05", 400},
        {ControllerModel::G, "Coeff", "1.5e3", std::nullopt},
        {ControllerModel::G, "Coeff", "1.005", 100},
        {ControllerModel::G, "PVGainX", "1.2.3", std::nullopt},
        {ControllerModel::G, "PVGainX", "1.2345", 1234},
        {ControllerModel::A, "Ti", "12.5x", std::nullopt},
        {ControllerModel::A, "Ti", "12.59", 12},
    };
    ModalWatch watch;
    // Three stations: model A at address 1, B at 2 and G at 3.
    Serve({ControllerModel::A, ControllerModel::B, ControllerModel::G});
    ConnectSlot(0, 1);
    ConnectSlot(1, 2);
    ConnectSlot(2, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " '" + c.typed + "'");
        // Matches the ConnectSlot order above: A in slot 0, B in slot 1, G in slot 2.
        const int slot = c.model == ControllerModel::A ? 0 : c.model == ControllerModel::B ? 1 : 2;
        if (state.SelectedSlot != slot) Select(slot);
        auto* edit = Control<QLineEdit>(c.edit);
        const std::string before = edit->text().toStdString();
        const uint16_t reg = ShownRegister(c.model, c.edit);
        const size_t from = bus.Log().Records().size();
        Enter(c.edit, c.typed);
        if (c.written) {
            ASSERT_TRUE(Written(from, reg));
            EXPECT_EQ(WritesFrom(from, reg), std::vector<uint16_t>{*c.written});
            continue;
        }
        EXPECT_FALSE(state.WritePending);
        // A rejected text also leaves the edit showing its earlier value.
        EXPECT_EQ(edit->text().toStdString(), before);
        // Letting polling continue gives any delayed write time to reach the log before the check
        // that none came.
        LetPollingGoOn(slot);
        EXPECT_TRUE(WritesFrom(from, reg).empty());
    }
    EXPECT_TRUE(watch.Windows.empty());
}
