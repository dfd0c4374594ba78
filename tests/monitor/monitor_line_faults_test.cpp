// The monitor window on lines that misbehave, end to end through the real
// serial layer: a controller that answers late and answers the copy sent
// again too, a silent or slow controller beside a healthy one, and one late
// answer in a transfer.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/link_arbiter.h"
#include "app/link_state.h"
#include "monitor/monitor_form.h"
#include "monitor/parameter_page.h"
#include "platform/qt_ui_runner.h"
#include "sim/controller_models.h"
#include "sim/sim_bus.h"
#include "tests/support/event_loop.h"
#include "tests/support/modal_script.h"

namespace {
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// COM1 at 9600: 7E1 ASCII, 8N1 RTU.
constexpr int32_t Com1Ascii = 0x124;
constexpr int32_t Com1Rtu = 0x1A2;

const char* Name(CommMode Mode) { return Mode == CommMode::Rtu ? "RTU" : "ASCII"; }

// One line with its controllers, and the monitor window on it.
class Rig {
public:
    // Controllers of these models at stations 1, 2, ... in the framing, on
    // a line that keeps the pace of a real one when Paced; the window shown.
    Rig(CommMode Mode, std::initializer_list<ControllerModel> Models, bool Paced = false) {
        LineFormat format;
        if (Mode == CommMode::Rtu) {
            format.Mode = FrameMode::Rtu;
            format.DataBits = 8;
            format.Parity = ParityMode::None;
        }
        if (Paced) bus.Line().Pace(format.DataBits, format.Parity);
        uint8_t station = 1;
        for (ControllerModel model : Models) bus.AddStation(MakeController(station++, format, model));
        bus.Start();
        setenv("TCCOMM_PORTS", ("1=" + bus.SlavePath()).c_str(), 1);
        link.Settings.ProtocolCode = Mode == CommMode::Rtu ? Com1Rtu : Com1Ascii;
        DecodeProtocolCode(link.Settings);
        form.show();
    }
    ~Rig() {
        form.close();
        bus.Stop();
        unsetenv("TCCOMM_PORTS");
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    void Connect(int Slot) {
        form.findChild<QPushButton*>(QStringLiteral("RunBt%1").arg(Slot))->click();
        ASSERT_TRUE(PumpUntil(
            [&] { return state.SlotRunning[Slot] && !state.SlotNeedsIdent[Slot] && state.PollStage >= 2; }));
    }
    QString Text(const char* Edit) { return form.findChild<QLineEdit*>(QString::fromLatin1(Edit))->text(); }
    size_t Requests() const { return bus.Log().Records().size(); }
    QAction* Item(const char* Name) { return form.findChild<QAction*>(QString::fromLatin1(Name)); }
    std::map<uint16_t, uint16_t> Held(const std::vector<uint16_t>& Registers) {
        std::map<uint16_t, uint16_t> held;
        for (uint16_t r : Registers) held[r] = bus.Register(1, r);
        return held;
    }

    SimBus bus;
    LinkState link;
    LinkArbiter arbiter;
    MonitorState state;
    TPMonitor form{state, link, arbiter};
};

// The controller takes 20 ms to answer, and its next read of Register
// 1.3 s: it queues what comes meanwhile, and answers it all in order.
void Late(Station& S, uint16_t Register) {
    S.Faults().Delay = 20ms;
    S.Faults().LateAnswer = FaultSet::LateOnce{Register, 1300ms};
}

// The registers of the model G image.
std::vector<uint16_t> ImageRegistersG() {
    std::vector<uint16_t> r;
    for (uint16_t a = 0x1001; a <= 0x103C; ++a) r.push_back(a);
    for (uint16_t a = 0x1100; a <= 0x112F; ++a) r.push_back(a);
    return r;
}

class MonitorLineFaults : public testing::Test {
protected:
    // The port's events reach the window on the user-interface thread, as in the program.
    QtUiRunner runner;
};
}  // namespace

// The read before the process and set values' (as long as theirs) is
// answered 1.3 s late, and the copy sent again meanwhile is answered too:
// each answer is taken for its own request only.
TEST_F(MonitorLineFaults, AControllerAnsweringTheCopyTooNeverShowsAnotherRequestsValues) {
    for (CommMode mode : {CommMode::Ascii, CommMode::Rtu}) {
        SCOPED_TRACE(Name(mode));
        Rig rig(mode, {ControllerModel::G});
        rig.Connect(0);
        // Once the page has been read, the next read of 0x4717 is the live
        // values' one.
        ASSERT_TRUE(PumpUntil([&] { return rig.Text("PV0") == "25.3" && PageRead(rig.state); }));
        const size_t from = rig.bus.Log().Records().size();
        rig.bus.Edit(1, [](Station& s) { Late(s, 0x4717); });
        std::set<QString> pv, sv;
        ASSERT_TRUE(PumpUntil([&] {
            pv.insert(rig.Text("PV0"));
            sv.insert(rig.Text("SV0"));
            return rig.bus.Log().Records().size() >= from + 80;
        }, 30s));
        EXPECT_EQ(pv, std::set<QString>{"25.3"});
        EXPECT_EQ(sv, std::set<QString>{"30.0"});
        EXPECT_TRUE(rig.state.SlotRunning[0]);
    }
}

// One upload read is answered 1.3 s late and its copy is answered too: the
// upload holds what the controller holds, and written straight back it
// changes nothing.
TEST_F(MonitorLineFaults, AnUploadWithAQueuedCopyIsTheControllersAndWrittenBackChangesNothing) {
    for (CommMode mode : {CommMode::Ascii, CommMode::Rtu}) {
        SCOPED_TRACE(Name(mode));
        Rig rig(mode, {ControllerModel::G});
        const std::vector<uint16_t> registers = ImageRegistersG();
        rig.bus.Edit(1, [&](Station& s) {
            for (uint16_t r : registers) s.Registers().Set(r, static_cast<uint16_t>(r * 7 + 3));
            // SV control "Const SV", which a download needs, and a register
            // a download writes only bits 0-1 of.
            s.Registers().Set(0x1120, 0);
            s.Registers().Set(0x1103, 2);
            // Writes over the line allowed.
            s.Registers().Set(0x4717, s.Registers().Get(0x4717) | 1);
        });
        rig.Connect(0);
        ASSERT_TRUE(PumpUntil([&] { return rig.Item("UPLOAD1")->isEnabled() && rig.state.EditAllowed[0] == 1; }));
        const auto before = rig.Held(registers);
        rig.bus.Edit(1, [](Station& s) { Late(s, 0x1010); });
        ModalScript script({ModalScript::Press(QMessageBox::Ok)});
        rig.Item("UPLOAD1")->trigger();
        ASSERT_TRUE(PumpUntil([&] { return !script.Windows.empty(); }, 30s));
        EXPECT_EQ(script.Windows[0].Title, "Upload Done");
        const auto& b = rig.state.ParameterBuffer;
        for (size_t k = 0; k < registers.size(); ++k)
            EXPECT_EQ(b[2 * k] | b[2 * k + 1] << 8, before.at(registers[k])) << std::hex << registers[k];
        // Once the page shows what the controller holds.
        ASSERT_TRUE(PumpUntil([&] { return PageRead(rig.state); }));
        rig.Item("DOWNLOAD1")->trigger();
        ASSERT_TRUE(rig.state.DownloadActive);
        ASSERT_TRUE(PumpUntil([&] { return !rig.state.DownloadActive; }, 30s));
        const auto after = rig.Held(registers);
        for (uint16_t r : registers)
            EXPECT_EQ(after.at(r), before.at(r)) << std::hex << r;
    }
}

// One late answer in an upload of a model stepping through its image costs
// a few more reads, not the upload.
TEST_F(MonitorLineFaults, OneLateAnswerCostsAnImageUploadAFewMoreReadsNotTheUpload) {
    for (ControllerModel model : {ControllerModel::B, ControllerModel::C}) {
        SCOPED_TRACE(model == ControllerModel::B ? "B" : "C");
        Rig rig(CommMode::Rtu, {model});
        rig.Connect(0);
        ASSERT_TRUE(PumpUntil([&] { return rig.Item("UPLOAD1")->isEnabled(); }));
        // A clean upload first: what the controller holds.
        ModalScript script({ModalScript::Press(QMessageBox::Ok), ModalScript::Press(QMessageBox::Ok)});
        rig.Item("UPLOAD1")->trigger();
        ASSERT_TRUE(PumpUntil([&] { return !script.Windows.empty(); }, 30s));
        ASSERT_EQ(script.Windows[0].Title, "Upload Done");
        const auto held = rig.state.ParameterBuffer;
        rig.state.ParameterBuffer.fill(0);
        rig.bus.Edit(1, [](Station& s) { Late(s, 0x474C); });
        rig.Item("UPLOAD1")->trigger();
        ASSERT_TRUE(PumpUntil([&] { return script.Windows.size() == 2; }, 30s));
        EXPECT_EQ(script.Windows[1].Title, "Upload Done");
        // The image; the firmware version after it may have been read by the
        // polls between the two.
        for (size_t i = 0; i < 256; ++i) EXPECT_EQ(rig.state.ParameterBuffer[i], held[i]) << "byte " << i;
    }
}

// A healthy controller beside one that is silent, answers every read late,
// or answers only its identification, is never kept from the line for
// longer than the other's four time-outs.
TEST_F(MonitorLineFaults, AHealthyControllerIsNeverKeptWaitingLongerThanAnothersFourTimeOuts) {
    const struct {
        const char* What;
        void (*Set)(FaultSet&);
        bool Identified;
    } cases[] = {
        {"silent", [](FaultSet& f) { f.Silent = true; }, false},
        {"every answer 700 ms late", [](FaultSet& f) { f.Delay = 700ms; }, true},
        {"reads refused after its identification",
         [](FaultSet& f) { f.RefuseReads = FaultSet::ReadRefusal{2, std::nullopt}; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Rig rig(CommMode::Rtu, {ControllerModel::B, ControllerModel::B});
        rig.Connect(0);
        rig.bus.Edit(2, [&](Station& s) { c.Set(s.Faults()); });
        rig.form.findChild<QPushButton*>(QStringLiteral("RunBt1"))->click();
        // A controller that answers is identified first, both stages of it
        // in turn; from then on the slots take turns.
        if (c.Identified) {
            ASSERT_TRUE(PumpUntil([&] { return !rig.state.SlotNeedsIdent[1] && rig.state.PollStage >= 2; }, 20s));
        }
        // The gaps between requests to station 1, for a while.
        Clock::time_point last = Clock::now();
        size_t seen = rig.bus.Log().Records().size();
        Clock::duration longest{};
        test_loop::Turn([&] {
            const auto log = rig.bus.Log().Records();
            for (; seen < log.size(); ++seen) {
                if (log[seen].Station != 1) continue;
                longest = std::max(longest, Clock::now() - last);
                last = Clock::now();
            }
            return false;
        }, 6s);
        longest = std::max(longest, Clock::now() - last);
        // Four RTU time-outs are 2.2 s; the layer's timer may add 50 ms to each.
        EXPECT_LT(longest, 2800ms) << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count();
        EXPECT_TRUE(rig.state.SlotRunning[0]);
    }
}

// A stray byte after every answer, as from an RS-485 line without bias, or
// one every 300 ms whatever is on the line: the polls go on at their pace,
// and every value shown is the controller's.
TEST_F(MonitorLineFaults, StrayBytesNeitherStallThePollsNorShowAWrongValue) {
    const std::string zero(1, '\0');
    for (CommMode mode : {CommMode::Rtu, CommMode::Ascii}) {
        for (const bool trailer : {true, false}) {
            SCOPED_TRACE(std::string(Name(mode)) + (trailer ? ", a byte after every answer" : ", a byte every 300 ms"));
            Rig rig(mode, {ControllerModel::B}, true);
            rig.Connect(0);
            ASSERT_TRUE(PumpUntil([&] { return rig.Text("PV0") == "25.3"; }));
            if (trailer) {
                FaultSet f;
                f.Trailer = zero;
                rig.bus.SetLineFaults(f);
            } else {
                rig.bus.SetLineNoise(zero, 300ms);
            }
            const size_t from = rig.Requests();
            std::set<QString> pv;
            test_loop::Turn([&] {
                pv.insert(rig.Text("PV0"));
                return false;
            }, 3s);
            // A clean line carries some 100 in that time at 9600 baud, 75 in ASCII.
            EXPECT_GE(rig.Requests() - from, 40u);
            EXPECT_EQ(pv, std::set<QString>{"25.3"});
            EXPECT_TRUE(rig.state.SlotRunning[0]);
        }
    }
}

// On a line that never falls quiet the requests go anyway; a controller that
// cannot be polled there is stopped, and its row says why.
TEST_F(MonitorLineFaults, AControllerThatCannotBePolledOnALineNeverQuietIsStoppedAndSaysWhy) {
    Rig rig(CommMode::Rtu, {ControllerModel::B}, true);
    rig.Connect(0);
    rig.bus.SetLineNoise(std::string(1, '\0'), 2ms);
    ASSERT_TRUE(PumpUntil([&] { return !rig.state.SlotRunning[0]; }, 20s));
    auto* why = rig.form.findChild<QLabel*>(QStringLiteral("StopLb0"));
    EXPECT_FALSE(why->isHidden());
    EXPECT_FALSE(why->text().isEmpty());
}

// On a paced RTU line every request waits 3.5 characters after the last
// byte of the answer before it, and not much more.
TEST_F(MonitorLineFaults, EveryRtuRequestStartsThreeAndAHalfCharactersAfterTheAnswerBeforeIt) {
    Rig rig(CommMode::Rtu, {ControllerModel::B}, true);
    rig.Connect(0);
    const uint32_t errors = rig.state.ErrorCount[0];
    rig.bus.Line().RecordExchanges(true);
    ASSERT_TRUE(PumpUntil([&] { return rig.bus.Line().ExchangeCount() >= 60; }, 20s));
    rig.form.close();
    // 3.5 characters of 10 bits at 9600 baud. The simulator reads its clock
    // once a byte has gone, which a busy machine may hold up: each gap is
    // allowed that much less, and their median must be the silence. Without
    // it a request follows in a fraction of a millisecond. A machine so busy
    // that an answer came after its time-out lets the same request go again
    // at once, into the answer: one such gap for each failure counted.
    const auto silence = std::chrono::microseconds(3'500 * 10 * 1'000 / 9600);
    const std::vector<LineExchange> line = rig.bus.Line().Exchanges();
    std::vector<std::chrono::steady_clock::duration> gaps;
    uint32_t tooSoon = 0;
    for (size_t i = 1; i < line.size(); ++i) {
        gaps.push_back(line[i].RequestSeen - line[i - 1].AnswerDone);
        tooSoon += gaps.back() < silence - 1500us;
    }
    EXPECT_LE(tooSoon, rig.state.ErrorCount[0] - errors);
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    EXPECT_GE(gaps[gaps.size() / 2], silence - 100us);
}
