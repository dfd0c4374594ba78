// Parameter writes end to end: the whole engine on the real serial layer,
// simulated controllers on a pseudo-terminal that take calibration only
// right after the unlock, or echo a write altered.
#include <gtest/gtest.h>

#include <vector>

#include "monitor/monitor_engine.h"
#include "monitor/parameter_page.h"
#include "monitor/parameter_writes.h"
#include "tests/monitor/fake_panel.h"
#include "tests/monitor/link_rig.h"

namespace {
struct WriteLink : LinkParts {
    WriteLink() : LinkParts(CommMode::Ascii), engine(state, settings, line, gap, view, hooks) {
        hooks.DecodeParameterPage = [this] { DecodeParameterPage(state, panel); };
        Deliver(engine.Requests);
        engine.Requests.ResetMonitorState();
    }

    // Slot 0 polls the controller at station 1, which allows edits; its
    // page has been read.
    void Connect() {
        engine.Slots.RunBt0Click(0);
        ASSERT_TRUE(PumpUntil([&] { return PageRead(state) && state.PollStage < StageDecision; }));
        state.EditAllowed[0] = 1;
    }

    // The requests the controller saw from record From on.
    std::vector<RequestRecord> Since(size_t From) const {
        const auto log = bus.Log().Records();
        return {log.begin() + static_cast<std::ptrdiff_t>(From), log.end()};
    }
    // Waits until the controller has been asked for the first words of the
    // parameter page since record From.
    bool PageReadSince(size_t From) const {
        return PumpUntil([&] {
            for (const RequestRecord& r : Since(From))
                if (r.Function == 0x03 && r.Address == 0x4720) return true;
            return false;
        });
    }

    FakePanel panel;
    MonitorEngine engine;
    ParameterWrites writes{state, view};
};

bool IsWrite(const RequestRecord& R, uint16_t Register, uint16_t Value) {
    return R.Function == 0x06 && R.Address == Register && R.Value == Value;
}
}  // namespace

TEST(WriteLink, ACalibrationGoesRightAfterTheUnlockAndThePageIsReadBack) {
    WriteLink rig;
    rig.AddController(1, ControllerModel::B);
    rig.Connect();
    const size_t from = rig.bus.Log().Records().size();
    rig.writes.RangeHiKeyPress("RTDOfs", "1.5", true);
    ASSERT_TRUE(rig.PageReadSince(from));
    const std::vector<RequestRecord> sent = rig.Since(from);
    size_t k = 0;
    while (k < sent.size() && sent[k].Function != 0x06) ++k;
    ASSERT_LT(k + 1, sent.size());
    EXPECT_TRUE(IsWrite(sent[k], 0x472A, 0x7E51));
    EXPECT_TRUE(IsWrite(sent[k + 1], 0x4732, 15));
    EXPECT_EQ(rig.bus.Register(1, 0x4732), 15);
    EXPECT_EQ(rig.state.ErrorCount[0], 0u);
    // Written once; then the page is read.
    size_t page = k + 2;
    while (page < sent.size() && !(sent[page].Function == 0x03 && sent[page].Address == 0x4720)) {
        EXPECT_NE(sent[page].Function, 0x06) << page;
        ++page;
    }
    EXPECT_LT(page, sent.size());
    EXPECT_TRUE(LinkParts::Shown().empty());
}

TEST(WriteLink, AnAlteredEchoDropsTheWriteSaysSoAndReadsThePageAgain) {
    WriteLink rig;
    FaultSet faults;
    faults.AlteredEcho = true;
    rig.AddController(1, ControllerModel::B, faults);
    rig.Connect();
    const size_t from = rig.bus.Log().Records().size();
    rig.state.RefreshPage = false;
    rig.writes.RangeHiKeyPress("SV", "31.5", true);
    ASSERT_TRUE(rig.PageReadSince(from));
    EXPECT_EQ(rig.view.errMessage, "Writing data compare fail !!!");
    EXPECT_EQ(rig.state.ErrorCount[0], 1u);
    EXPECT_FALSE(rig.state.WritePending);
    int writes = 0;
    for (const RequestRecord& r : rig.Since(from)) writes += IsWrite(r, 0x4701, 315) ? 1 : 0;
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(LinkParts::Shown().empty());
}
