// The ramp/soak editor end to end: the window's handlers, the monitor's
// engine on the real serial layer, and simulated controllers with their
// programs on a pseudo-terminal.
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

#include "monitor/model_g_pages.h"
#include "monitor/monitor_engine.h"
#include "monitor/stage_table.h"
#include "sim/ramp_programs.h"
#include "tests/app/modal_watch.h"
#include "tests/monitor/link_rig.h"
#include "tools/ramp_soak/ramp_soak_form.h"
#include "tools/ramp_soak/ramp_transfer.h"
#include "ui_ramp_soak_form.h"

using namespace std::chrono_literals;

namespace {
// Test rig that puts the monitor engine and the ramp/soak window on one LinkParts base. The engine
// and the form are built from the base's shared state and hooks, and a simulated controller
// answers at station 1. The helpers below read that controller's registers and the bus log, so a
// test can compare three things: what the window holds, what went over the line and what the
// controller ended with.
struct RampLink : LinkParts {
    RampLink(CommMode Mode, ControllerModel Model)
        : LinkParts(Mode), engine(state, settings, line, gap, view, hooks), form(state, {dialog, dialog}) {
        Deliver(engine.Requests);
        engine.Requests.ResetMonitorState();
        // InstallHooks runs before DecodeParameterPage is set on the next line, so that assignment
        // replaces any page decoder InstallHooks put in place.
        form.InstallHooks(hooks);
        // The model 'G' page gives the start pattern and step a read shows.
        hooks.DecodeParameterPage = [this] { DecodeModelGPage(state); };
        // Station 1 is started in slot 0, and the rig waits until the monitor has learnt its model
        // letter. Every test begins with the model known, since the program size follows from it.
        AddController(1, Model);
        engine.Slots.RunBt0Click(0);
        EXPECT_TRUE(PumpUntil([&] { return KnownModel(state.ModelLetter[0]); }));
        // Only model G uses the large layout of 16 patterns; every other model is taken as small,
        // with 8.
        kind = Model == ControllerModel::G ? RampKind::Large : RampKind::Small;
    }

    // A read is busy while either its request flag or its active flag is set, and a write while
    // its request flag is set; Idle needs all three clear.
    bool Idle() const { return !state.RampReadRequest && !state.RampReadActive && !state.RampWriteRequest; }
    // Runs a transfer that the click starts to its end.
    void Run(void (TRampSoak::*Click)()) {
        (form.*Click)();
        // The click must set a request at once; otherwise the wait below would pass without any
        // transfer having run.
        ASSERT_FALSE(Idle());
        // The engine advances the transfer as the event loop is pumped; 30 s bounds even the large
        // model's full transfer.
        ASSERT_TRUE(PumpUntil([&] { return Idle(); }, 30s));
    }

    // The program as the controller holds it.
    RampProgram Controller() {
        RampProgram p;
        bus.Edit(1, [&](Station& s) {
            const RegisterFile& r = s.Registers();
            const int n = PatternsOf(kind);
            const bool large = kind == RampKind::Large;
            const uint16_t steps = large ? ramp_registers::StepsLarge : ramp_registers::StepsSmall;
            // Small programs keep the per-pattern words right after the start-pattern register.
            // With n = 8, pattern 2's loop count sits at StartPattern + 1 + 8 + 2.
            const uint16_t settings = large ? ramp_registers::SettingsLarge : ramp_registers::StartPattern + 1;
            for (int k = 0; k < n * n; ++k) {
                // Entry k is pattern k / n, step k % n, with two words each. The set point word is
                // cast to int16_t, so values of 0x8000 and above come back negative, while the
                // time word stays unsigned.
                p.SetPoint[k] = static_cast<int16_t>(r.Get(static_cast<uint16_t>(steps + 2 * k)));
                p.StepTime[k] = r.Get(static_cast<uint16_t>(steps + 2 * k + 1));
            }
            for (int i = 0; i < n; ++i) {
                p.StepMax[i] = r.Get(static_cast<uint16_t>(settings + i));
                p.LoopCount[i] = r.Get(static_cast<uint16_t>(settings + n + i));
                p.LinkPattern[i] = r.Get(static_cast<uint16_t>(settings + 2 * n + i));
            }
            p.StartPattern = r.Get(ramp_registers::StartPattern);
            // Only the large kind has a start-step register; for small programs p keeps its
            // default StartStep.
            if (large) p.StartStep = r.Get(ramp_registers::StartStep);
        });
        return p;
    }
    // Writes straight into station 1's registers, to give the controller a program before a read.
    void SetRegister(uint16_t Register, uint16_t Value) {
        bus.Edit(1, [&](Station& s) { s.Registers().Set(Register, Value); });
    }

    // The requests from the Skip-th on that Keep takes.
    template <class Keep>
    std::vector<RequestRecord> Requests(size_t Skip, Keep K) const {
        // Filters a copy of the whole log. Skip is normally a log size noted before a click, so
        // polling done earlier is left out, but polling during the transfer still reaches K.
        std::vector<RequestRecord> out;
        const auto all = bus.Log().Records();
        for (size_t i = Skip; i < all.size(); ++i)
            if (K(all[i])) out.push_back(all[i]);
        return out;
    }
    std::vector<RampWriteRequest> Writes(size_t Skip) const {
        std::vector<RampWriteRequest> out;
        // Every record with function code 0x06 becomes an address/value pair, in log order, so the
        // list compares directly with ProgramWriteStep's sequence.
        for (const RequestRecord& r : Requests(Skip, [](const RequestRecord& r) { return r.Function == 0x06; }))
            out.push_back({r.Address, r.Value});
        return out;
    }

    static QFileDialog& dialog() {
        // One dialog, made on the first call and shared by every rig; as a function-local static
        // it is built inside a test rather than when the program loads.
        static QFileDialog d;
        return d;
    }

    // Members are built in declaration order: the engine before the form, and both after the
    // LinkParts base whose members they take.
    MonitorEngine engine;
    TRampSoak form;
    // Set at the end of the constructor, once the model letter is known.
    RampKind kind;
};

// One register read.
bool ReadOf(const RequestRecord& R, int First, int Last) {
    // Only single-register reads count, so each request appears once in the address lists the
    // tests build; block reads and writes are left out.
    return R.Function == 0x03 && R.Count == 1 && R.Address >= First && R.Address <= Last;
}

// Keeps log order and duplicates, so repeated reads of one register show up as repeated entries.
std::vector<int> Addresses(const std::vector<RequestRecord>& Records) {
    std::vector<int> out;
    for (const RequestRecord& r : Records) out.push_back(r.Address);
    return out;
}
}  // namespace

// Model G in three stages. First a read must touch each step and setting register once, in order,
// then the start pattern and start step. Next a write must equal ProgramWriteStep's 563 steps.
// Finally a second read must bring back the edited start.
TEST(RampLink, AModelGReadsItsProgramsWritesThemAndReadsBackWhatItWrote) {
    RampLink rig(CommMode::Ascii, ControllerModel::G);
    // The start pattern and step are set in the controller first, so the read has values other
    // than the defaults to carry into the form.
    rig.SetRegister(ramp_registers::StartPattern, 2);
    rig.SetRegister(ramp_registers::StartStep, 5);
    size_t before = rig.bus.Log().Records().size();
    rig.Run(&TRampSoak::ReadSBtClick);
    // The programs, then the start pattern and step.
    std::vector<int> expected;
    // 0x1200 to 0x142F is 560 registers: 16 x 16 steps of two words make 512, and three words for
    // each of 16 patterns add 48.
    for (int r = 0x1200; r <= 0x142F; ++r) expected.push_back(r);
    expected.insert(expected.end(), {0x4767, 0x4760});
    EXPECT_EQ(Addresses(rig.Requests(before,
                                     [](const RequestRecord& r) {
                                         return ReadOf(r, 0x1200, 0x142F) || ReadOf(r, 0x4767, 0x4767) ||
                                                ReadOf(r, 0x4760, 0x4760);
                                     })),
              expected);
    EXPECT_EQ(rig.form.Program(), rig.Controller());
    EXPECT_EQ(rig.form.Program().StartPattern, 2);
    EXPECT_EQ(rig.form.Program().StartStep, 5);
    EXPECT_EQ(rig.form.CellText(1, 2), "100.0");
    EXPECT_EQ(rig.form.CellText(1, 35), "Pat. 1");
    Ui::RampSoakForm& ui = rig.form.Controls();
    EXPECT_TRUE(ui.WrBt->isEnabled());
    EXPECT_FALSE(ui.UpLoadBarP->isVisibleTo(&rig.form));
    EXPECT_TRUE(ui.ProgCurve->isVisibleTo(&rig.form));

    // A negative set point typed into pattern 15's step 15, and another start.
    ui.ProgTable->setCurrentCell(31, 15);
    rig.form.EditPBtClick();
    ui.SPEdit->setText("-25.5");
    rig.form.SPEditKeyPress();
    ui.ProgStart->setCurrentIndex(4);
    ui.ProgStartStep->setCurrentIndex(9);
    // Takes the two lists' indexes into the program as start pattern 4 and start step 9, which the
    // final read checks again.
    rig.form.ProgStartChange();
    // Copied before the click, so the expected write sequence comes from the program the write
    // started from.
    const RampProgram written = rig.form.Program();
    ASSERT_EQ(written.SetPoint[255], -255);
    before = rig.bus.Log().Records().size();
    rig.Run(&TRampSoak::WrBtClick);
    std::vector<RampWriteRequest> map;
    // The expected write is exactly the ordered sequence ProgramWriteStep gives for steps 0 to 562
    // of the large kind.
    for (int s = 0; s < 563; ++s) map.push_back(ProgramWriteStep(written, RampKind::Large, s));
    EXPECT_EQ(rig.Writes(before), map);
    EXPECT_EQ(rig.Controller(), written);
    EXPECT_TRUE(ui.ReadSBt->isEnabled());
    EXPECT_TRUE(LinkParts::Shown().empty());

    // Read at once, before the monitor's page has read the new start.
    rig.Run(&TRampSoak::ReadSBtClick);
    EXPECT_EQ(rig.form.Program(), written);
    EXPECT_EQ(ui.ProgStart->currentIndex(), 4);
    EXPECT_EQ(ui.ProgStartStep->currentIndex(), 9);
    EXPECT_EQ(rig.form.CellText(16, 32), "-25.5");
}

// For each case, one answer, for register held, is delayed by late. The read must still end with
// the form holding exactly the controller's program, the write offered and nothing told to the
// user.
TEST(RampLink, AReadWithOneAnswerComingLateTakesEachStepAsTheControllerHoldsIt) {
    // Late by less than the guard after its time-out, or by more: then it is
    // taken for the copy sent again, and the copy's own answer, an image
    // index further on, is dropped.
    const struct {
        ControllerModel model;
        int held;
        std::chrono::milliseconds late;
    } cases[] = {{ControllerModel::G, 0x1300, 300ms}, {ControllerModel::B, 0x474D, 300ms},
                 {ControllerModel::B, 0x474D, 1300ms}};
    for (const auto& [model, held, late] : cases) {
        SCOPED_TRACE(std::to_string(held) + ", " + std::to_string(late.count()) + " ms late");
        RampLink rig(CommMode::Ascii, model);
        // A set point and time of its own in every step.
        const bool large = model == ControllerModel::G;
        const uint16_t steps = large ? ramp_registers::StepsLarge : ramp_registers::StepsSmall;
        const int words = large ? 0x200 : 0x80;
        for (int k = 0; k < words; ++k)
            rig.SetRegister(static_cast<uint16_t>(steps + k), static_cast<uint16_t>(k % 2 == 0 ? k * 7 % 900 : k % 97));
        rig.HoldNextAnswer(1, static_cast<uint16_t>(held), late);
        QTest::mouseClick(rig.form.Controls().ReadSBt, Qt::LeftButton);
        ASSERT_TRUE(PumpUntil([&] {
            // Called on every pump round, so the held answer is let go while the read is still
            // running.
            rig.TimeOutHeldAnswer();
            return rig.Idle();
        }, 30s));
        EXPECT_TRUE(rig.TimeOutHeldAnswer());
        EXPECT_EQ(rig.form.Program(), rig.Controller());
        EXPECT_TRUE(rig.form.Controls().WrBt->isEnabled());
        EXPECT_TRUE(rig.view.told.empty());
    }
}

// Model B: the registers 0x474C and 0x474D are each read 256 times, all before 0x4767 to 0x477F.
// That last run is 25 registers, one more than three words for each of 8 patterns.
TEST(RampLink, AModelBReadTakesTheImagesAndSettingsAndItsWriteGoesTo0x4767Through0x47FF) {
    RampLink rig(CommMode::Ascii, ControllerModel::B);
    size_t before = rig.bus.Log().Records().size();
    rig.Run(&TRampSoak::ReadSBtClick);
    std::vector<int> expected(256, 0x474C);
    expected.insert(expected.end(), 256, 0x474D);
    for (int r = 0x4767; r <= 0x477F; ++r) expected.push_back(r);
    EXPECT_EQ(Addresses(rig.Requests(before, [](const RequestRecord& r) {
                  return ReadOf(r, 0x474C, 0x474D) || ReadOf(r, 0x4767, 0x477F);
              })),
              expected);
    EXPECT_EQ(rig.form.Program(), rig.Controller());
    // The parameter upload it starts with says nothing.
    EXPECT_TRUE(rig.view.told.empty());

    // p is the expected program, built by hand alongside the edits. Pattern 7's step 7 is index 7
    // * 8 + 7 = 63, -0.5 is -5 tenths, hour 15 is 900 minutes, and link index 0 points to pattern
    // 0.
    RampProgram p = rig.form.Program();
    p.SetPoint[63] = -5;
    p.StepTime[63] = 900;
    p.LinkPattern[7] = 0;
    rig.form.Controls().ProgStart->setCurrentIndex(1);
    rig.form.ProgStartChange();
    before = rig.bus.Log().Records().size();
    // Through the edit page: pattern 7's last set point, its time and link.
    Ui::RampSoakForm& ui = rig.form.Controls();
    // As in the G test, table (15, 7) is grid column 8, row 16: SV 7 of pattern 7. ProgTableClick
    // then takes grid coordinates, with row 17 being Time 7 and row 19 the link.
    ui.ProgTable->setCurrentCell(15, 7);
    rig.form.EditPBtClick();
    ui.SPEdit->setText("-0.5");
    rig.form.POKBtClick();
    rig.form.ProgTableClick(8, 17);
    ui.TimeHour->setCurrentIndex(15);
    // Hour 15 is stored as 900 minutes, the longest time, with the minute held at 0.
    rig.form.TimeHourChange();
    rig.form.ProgTableClick(8, 19);
    ui.StepLink->setCurrentIndex(0);
    rig.form.ApplyEditPage();
    p.StartPattern = 1;
    ASSERT_EQ(rig.form.Program(), p);
    rig.Run(&TRampSoak::WrBtClick);
    const auto writes = rig.Writes(before);
    // 153 writes for the 8x8 kind. Each is compared with ProgramWriteStep in turn, and the step
    // number is printed with any mismatch.
    ASSERT_EQ(writes.size(), 153u);
    for (int s = 0; s < 153; ++s) EXPECT_EQ(writes[s], ProgramWriteStep(p, RampKind::Small, s)) << s;
    EXPECT_EQ(rig.Controller(), p);
}

// Model C holds a loop count of 150, above the 99 allowed. The read must be refused with that
// value named, and the editor must keep no program.
TEST(RampLink, AProgramTheControllerHoldsOutOfRangeIsRefusedAndTheEditorKept) {
    RampLink rig(CommMode::Ascii, ControllerModel::C);
    // With n = 8, the small per-pattern words follow 0x4767: step max from +1 and loop counts from
    // +9, so +9+2 is pattern 2's.
    rig.SetRegister(0x4767 + 9 + 2, 150);  // pattern 2's loop count
    ModalWatch watch;
    rig.Run(&TRampSoak::ReadSBtClick);
    // Run returns once the transfer flags clear, and the refusal window can come after that, so
    // the test waits for it.
    ASSERT_TRUE(PumpUntil([&] { return !watch.Windows.empty(); }));
    EXPECT_EQ(watch.Windows[0].Text.toStdString(),
              std::string(MsgRampReadOutOfRange) + "Pat. 2 Loop Count 150" + MsgRampReadLeft);
    // A refused read leaves the form's program at its empty default, and grid column 3, row 18
    // (pattern 2's loop count) stays blank.
    EXPECT_EQ(rig.form.Program(), RampProgram{});
    Ui::RampSoakForm& ui = rig.form.Controls();
    EXPECT_FALSE(ui.WrBt->isEnabled());
    EXPECT_FALSE(ui.SaveFBt->isEnabled());
    EXPECT_TRUE(ui.ReadSBt->isEnabled());
    EXPECT_EQ(rig.form.CellText(3, 18), "");
}

// With AlteredEcho set on station 1, the first write step (register 0x4767, value 0) is sent four
// times in all. The transfer then stops with one message to the user, and the controls are given
// back.
TEST(RampLink, AWriteWhoseEchoNeverMatchesEndsAtTheFourthTryAndGivesTheControlsBack) {
    RampLink rig(CommMode::Ascii, ControllerModel::G);
    rig.Run(&TRampSoak::ReadSBtClick);
    rig.bus.Edit(1, [](Station& s) { s.Faults().AlteredEcho = true; });
    const size_t before = rig.bus.Log().Records().size();
    rig.Run(&TRampSoak::WrBtClick);
    const auto writes = rig.Writes(before);
    EXPECT_EQ(writes.size(), 4u);
    EXPECT_EQ(writes.back(), (RampWriteRequest{0x4767, 0}));
    ASSERT_EQ(rig.view.told.size(), 1u);
    EXPECT_EQ(rig.view.told[0].Text,
              "Writing the ramp/soak programs stopped at step 1 of 563 (register 0x4767): the controller answered "
              "\"Writing data compare fail !!!\". What was written before stays written: the controller holds part of "
              "the programs.");
    Ui::RampSoakForm& ui = rig.form.Controls();
    EXPECT_TRUE(ui.WrBt->isEnabled());
    EXPECT_TRUE(ui.ReadSBt->isEnabled());
    EXPECT_FALSE(ui.UpLoadBarP->isVisibleTo(&rig.form));
    // Polling goes on.
    EXPECT_TRUE(PumpUntil([&] { return rig.bus.Log().Records().size() >= before + 10; }));
}
