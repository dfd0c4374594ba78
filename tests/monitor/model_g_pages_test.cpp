// The model 'G' extension pages and the input adjustment page.
#include <gtest/gtest.h>

#include <initializer_list>

#include "monitor/adjust_page.h"
#include "monitor/model_g_pages.h"
#include "tests/monitor/decoder_fixture.h"

namespace {
// Fixture for the model 'G' pages and the adjustment page, using slot 2. A result that lands on
// slot 0 would then show up as wrong.
struct Pages : testing::Test, DecoderFixture {
    // Slot 2 runs a controller of the model and is selected.
    void Start(uint8_t Model) { DecoderFixture::Start(Model, 2); }
    // Words are loaded first; then the page decoder for that stage reads them. Adjust does the
    // same with the adjustment-page decoder.
    PanelChanges Page(int Stage, std::initializer_list<uint32_t> W) {
        Words(Stage, W, 2);
        return DecodeModelGPage(s);
    }
    PanelChanges Adjust(int Stage, std::initializer_list<uint32_t> W) {
        Words(Stage, W, 2);
        return DecodeAdjustPage(s);
    }
};
}  // namespace

// Alarm modes are 0, 3 and 5, so alarm 1 is off. Alarm 3 is not offered. In the first word 0x0F09,
// the low byte 0x09 is alarm 1's option bits: bits 0 and 3 colour standby and peak purple, and
// clear inverse stays button face. The fifth and sixth words are the delays for alarms 2 and 3.
TEST_F(Pages, AlarmOptionsAndDelays) {
    Start(ModelG);
    s.Mirror.AlarmMode = {0, 3, 5};
    s.Alarm3Shown = false;
    PanelChanges c = Page(20, {0x0F09, 0x08, 0x0F, 0, 12, 7});
    // Alarm 1 is off: its panels are not offered, yet they show its bits.
    EXPECT_EQ(ShownOf(c, "ALMX1SbyPL"), 0);
    EXPECT_EQ(ColourOf(c, "ALMX1SbyPL"), ColourPurple);
    EXPECT_EQ(ColourOf(c, "ALMX1InvPL"), ColourButtonFace);
    EXPECT_EQ(ColourOf(c, "ALMX1PeakPL"), ColourPurple);
    EXPECT_EQ(s.Mirror.AlarmOptionBits[0], 0x09);
    EXPECT_EQ(ShownOf(c, "PeakHX1"), 1);
    // Alarm 2 with its peak bit.
    EXPECT_EQ(ShownOf(c, "ALMX2HoldPL"), 1);
    EXPECT_EQ(ShownOf(c, "PeakLX2"), 1);
    // Alarm 3 not offered: hidden whatever its mode and bits.
    EXPECT_EQ(ShownOf(c, "ALMX3SbyPL"), 0);
    EXPECT_EQ(ShownOf(c, "PeakHX3"), 0);
    EXPECT_EQ(TextOf(c, "DLSetX2"), "12");
    EXPECT_EQ(TextOf(c, "DLSetX3"), "7");
    // Once alarm 3 is offered, the third word 0x0F shows its peak panel. Alarm 2's bits, now 0,
    // hide its high peak.
    s.Alarm3Shown = true;
    c = Page(20, {0, 0, 0x0F, 0, 0, 0});
    EXPECT_EQ(ShownOf(c, "ALMX3PeakPL"), 1);
    EXPECT_EQ(ShownOf(c, "PeakHX3"), 1);
    EXPECT_EQ(ShownOf(c, "PeakHX2"), 0);
}

// The first word is the SV control mode. 1 shows the slope, 2 the ramp wait controls, and 3 the
// remote controls; 0 and 7 show none of them, yet the list index still takes 7. The third word is
// the remote gain and the eighth the fuzzy gain.
TEST_F(Pages, SvControlModesAndPvTuning) {
    Start(ModelG);
    const struct {
        uint32_t mode;
        int slope, ramp, remote;
    } cases[] = {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 1, 0}, {3, 0, 0, 1}, {7, 0, 0, 0}};
    for (const auto& k : cases) {
        const PanelChanges c = Page(22, {k.mode, 5, 6, 0, 0, 0, 0, 10});
        EXPECT_EQ(IndexOf(c, "CtrlSVSetX"), static_cast<int>(k.mode));
        EXPECT_EQ(ShownOf(c, "SVSlope"), k.slope) << k.mode;
        EXPECT_EQ(ShownOf(c, "SlopeUnit"), k.slope) << k.mode;
        EXPECT_EQ(ShownOf(c, "WaitTemper"), k.ramp) << k.mode;
        EXPECT_EQ(ShownOf(c, "Exec9PL"), k.ramp) << k.mode;
        EXPECT_EQ(ShownOf(c, "Exec12PL"), k.ramp) << k.mode;
        EXPECT_EQ(ShownOf(c, "Exec10PL"), k.remote) << k.mode;
        EXPECT_EQ(ShownOf(c, "RemoteBottom"), k.remote) << k.mode;
        EXPECT_EQ(TextOf(c, "RemoteGain"), "6");
        EXPECT_EQ(TextOf(c, "FuzzyGain"), "10");
    }
    // PV gain has three decimals (1234 gives "1.234") and the filter range two (10 gives "0.10").
    // The inverse word 0x02 colours output 2 only. The slope 0xFFF6 gives "- 1.0". The seventh
    // word chooses self tuning (1) or auto tuning (0).
    PanelChanges c = Page(23, {1234, 10, 8, 0x02, 0xFFF6, 3, 1, 0});
    EXPECT_EQ(TextOf(c, "PVGainX"), "1.234");
    EXPECT_EQ(TextOf(c, "PVFilterRange"), "0.10");
    EXPECT_EQ(TextOf(c, "PVFilter"), "8");
    EXPECT_EQ(ColourOf(c, "Out1InvPL"), ColourButtonFace);
    EXPECT_EQ(ColourOf(c, "Out2InvPL"), ColourPurple);
    EXPECT_EQ(TextOf(c, "SVSlope"), "- 1.0");
    EXPECT_EQ(IndexOf(c, "RemoteTypeX"), 3);
    EXPECT_EQ(TextOf(c, "ATXLb"), "Self tuning");
    EXPECT_EQ(TextOf(Page(23, {0, 0, 0, 0, 0, 0, 0, 0}), "ATXLb"), "Auto tuning");
    EXPECT_EQ(s.Mirror.OutputInverse, 0);
}

// Stage 24 picks the PID set, and stage 32 reads its SV (300 gives "30.0") into that set for slot
// 2. Set 6 is captioned "(auto)". Sets 7 and 0xFFFF get a plain caption and no text, and store
// nothing.
TEST_F(Pages, PidSetsAndTheirSetValues) {
    Start(ModelG);
    const struct {
        uint32_t set;
        const char* caption;
        const char* text;
    } cases[] = {{0, "PID SV0", "30.0"}, {2, "PID SV2", "30.0"}, {6, "PID SV(auto)", "30.0"}, {7, "PID SV", ""},
                 {0xFFFF, "PID SV", ""}};
    for (const auto& k : cases) {
        // A copy of the whole table, so the check for a set out of range covers every slot and
        // set.
        const auto before = s.PidSetValues;
        EXPECT_EQ(IndexOf(Page(24, {k.set}), "PIDitemX"), static_cast<int>(k.set));
        const PanelChanges c = Page(32, {300});
        EXPECT_EQ(TextOf(c, "PidSVLb"), k.caption);
        EXPECT_EQ(TextOf(c, "PidSV"), k.text);
        if (k.set > 6) {
            // No set or slot gains a value it does not have.
            EXPECT_EQ(s.PidSetValues, before);
        } else {
            EXPECT_EQ(s.PidSetValues[2][k.set], 300);
        }
    }
    // Slot 0's sets stay all zero, because only slot 2 was answered.
    EXPECT_EQ(s.PidSetValues[0], (std::array<uint16_t, PidSetCount>{}));
}

TEST_F(Pages, RangesOptionsEventsAndLimits) {
    Start(ModelG);
    // The first word, 5, gives a deadband of "0.5". The remote range 1000 gives "100.0", and
    // 0xFF9C, which is -100, gives "- 10.0".
    PanelChanges c = Page(27, {5, 0, 0, 0, 5, 0, 1000, 0xFF9C});
    EXPECT_EQ(TextOf(c, "FuzzyDeadband"), "0.5");
    EXPECT_EQ(IndexOf(c, "CT1MX"), 1);
    EXPECT_EQ(IndexOf(c, "CT2MX"), 0);
    EXPECT_EQ(TextOf(c, "RemoteTop"), "100.0");
    EXPECT_EQ(TextOf(c, "RemoteBottom"), "- 10.0");
    // The first word is the start step and the eighth the start pattern, which is also kept in the
    // mirror.
    c = Page(28, {3, 0, 0, 0, 0, 0, 0, 12});
    EXPECT_EQ(IndexOf(c, "StartStepX"), 3);
    EXPECT_EQ(IndexOf(c, "StartPatternX"), 12);
    EXPECT_EQ(s.Mirror.RampStartPattern, 12);

    // The options word decides which panels are offered for slot 2. The output mode matters as
    // well: 0x0008 offers CT2 under mode 2 but not under mode 4. Neither case touches slot 0's
    // status panel.
    const struct {
        uint32_t word;
        uint16_t mode;
        int ct1, ct2, event1, event3, retransmission, remote, status;
    } options[] = {
        {0x0008, 4, 0, 0, 0, 0, 0, 0, 1},  // CT2 with output 2 as alarm 3: not offered; the panel stays
        {0x0008, 2, 0, 1, 0, 0, 0, 0, 1},
        {0x0010, 0, 0, 0, 0, 0, 1, 0, 0},  // retransmission only: no status panel
        {0x0107, 0, 1, 0, 1, 1, 0, 1, 1},
    };
    for (const auto& k : options) {
        s.OutputMode[2] = k.mode;
        c = Page(29, {k.word});
        EXPECT_EQ(s.ModelGOptions[2], k.word);
        EXPECT_EQ(ShownOf(c, "CT1MX"), k.ct1) << k.word;
        EXPECT_EQ(ShownOf(c, "CT1Dev2"), k.ct1) << k.word;
        EXPECT_EQ(ShownOf(c, "CT2PL"), k.ct2) << k.word;
        EXPECT_EQ(ShownOf(c, "CT2Dev2"), k.ct2) << k.word;
        EXPECT_EQ(ShownOf(c, "Evt1MX"), k.event1) << k.word;
        EXPECT_EQ(ShownOf(c, "EV1LED2"), k.event1) << k.word;
        EXPECT_EQ(ShownOf(c, "EV3LB2"), k.event3) << k.word;
        EXPECT_EQ(ShownOf(c, "Exec8PL"), k.retransmission) << k.word;
        EXPECT_EQ(ShownOf(c, "RemoteDev2"), k.remote) << k.word;
        EXPECT_EQ(ShownOf(c, "StatusPl2"), k.status) << k.word;
        EXPECT_EQ(ShownOf(c, "StatusPl0"), -1);
    }
    // Stage 30's words are the three event modes; the second one, 4, is stored at index 1.
    c = Page(30, {1, 4, 9});
    EXPECT_EQ(IndexOf(c, "Evt1MX"), 1);
    EXPECT_EQ(IndexOf(c, "Evt3MX"), 9);
    EXPECT_EQ(s.EventMode[2][1], 4);
    // Output limits have one decimal (1000 gives "100.0" and 50 gives "5.0"), and the third word,
    // 800, is stored for slot 2. The wait temperature 25 gives "2.5", the wait time 10 stays "10",
    // and the start slope 5 gives "0.5".
    c = Page(31, {1000, 0, 800, 50, 25, 10, 5});
    EXPECT_EQ(TextOf(c, "Out1LimitH"), "100.0");
    EXPECT_EQ(TextOf(c, "Out2LimitL"), "5.0");
    EXPECT_EQ(TextOf(c, "WaitTemper"), "2.5");
    EXPECT_EQ(TextOf(c, "WaitTime"), "10");
    EXPECT_EQ(TextOf(c, "ProgStartSlope"), "0.5");
    EXPECT_EQ(s.OutputLimit[2][2], 800);

    // Another model's slot reads none of this.
    Start(ModelB);
    // A model 'B' slot decodes nothing on these pages, and its options word stays zero.
    EXPECT_TRUE(Page(29, {0xFFFF}).Empty());
    EXPECT_EQ(s.ModelGOptions[2], 0u);
}

TEST_F(Pages, AdjustPageOfEachModel) {
    // Model 'A': one answer, and the page ends there.
    Start(ModelA);
    // Model 'A' answers the whole page at stage 25, and the poll stage moves on to 26. Offsets
    // 0xFFF6 and 0xFFFC give "- 1.0" and "- 4", and the cold junction 2 gives "0.2". The controls
    // are shown at once, except the mV ones. Output type 2 is left untouched.
    PanelChanges c = Adjust(25, {1, 0xFFF6, 12, 2, 0, 0, 7, 0xFFFC});
    EXPECT_EQ(s.PollStage, 26);
    EXPECT_EQ(IndexOf(c, "OutputType1"), 1);
    EXPECT_EQ(TextOf(c, "RTDOfs"), "- 1.0");
    EXPECT_EQ(TextOf(c, "RTDGain"), "12");
    EXPECT_EQ(TextOf(c, "ColdJ"), "0.2");
    EXPECT_EQ(TextOf(c, "TCGain"), "7");
    EXPECT_EQ(TextOf(c, "TCOfs"), "- 4");
    EXPECT_TRUE(s.AdjustShown);
    EXPECT_EQ(ShownOf(c, "ClearBt1"), 1);
    EXPECT_EQ(ShownOf(c, "mVOfs"), 0);
    EXPECT_EQ(IndexOf(c, "OutputType2"), -100);

    // Model 'B': the controls appear with stage 26, not before.
    Start(ModelB);
    // For model 'B' the poll stage stays at 25, so stage 26 is still to come. The output types and
    // offsets are filled (3 gives "0.3"), but nothing is shown yet.
    c = Adjust(25, {5, 2, 3, 12, 0xFFFC, 7, 2});
    EXPECT_EQ(s.PollStage, 25);
    EXPECT_EQ(IndexOf(c, "OutputType1"), 5);
    EXPECT_EQ(IndexOf(c, "OutputType2"), 2);
    EXPECT_EQ(TextOf(c, "RTDOfs"), "0.3");
    EXPECT_EQ(TextOf(c, "TCOfs"), "- 4");
    EXPECT_EQ(ShownOf(c, "RTDOfs"), -1);
    EXPECT_FALSE(s.AdjustShown);
    c = Adjust(26, {0, 5});
    EXPECT_EQ(TextOf(c, "mVGain"), "5");
    EXPECT_EQ(ShownOf(c, "mVGainLb"), 1);
    EXPECT_TRUE(s.AdjustShown);
    // Shown once: the next pass only fills them.
    EXPECT_EQ(ShownOf(Adjust(26, {0, 6}), "mVGainLb"), -1);

    // Model 'G': output 1 as a current output takes alarm 2's place.
    Start(ModelG);
    // For model 'G', a first word of 2 hides alarm 2's delay, while a first word of 0 shows alarm
    // 2's mode. Stage 24 gives no changes on this page.
    EXPECT_EQ(ShownOf(Adjust(25, {2, 0, 0, 0, 0, 0, 0}), "DLSetX2"), 0);
    EXPECT_EQ(ShownOf(Adjust(25, {0, 0, 0, 0, 0, 0, 0}), "ALMX2Mode"), 1);
    EXPECT_TRUE(Adjust(24, {1}).Empty());
}

TEST_F(Pages, TheHiddenCodeField) {
    // The service code opens service mode where writes may go.
    Start(ModelB);
    s.EditAllowed[2] = 0;
    // The code enters service mode only when the selected slot allows editing. Refused here, the
    // firmware label is still shown and the security panel is left alone.
    PanelChanges c = PassEditEnter(s, "QXZ");
    EXPECT_FALSE(s.ServiceMode);
    EXPECT_EQ(ShownOf(c, "SecurityPL"), -1);
    EXPECT_EQ(ShownOf(c, "FWVersion"), 1);
    s.EditAllowed[2] = 1;
    s.RefreshPage = false;
    c = PassEditEnter(s, "QXZ");
    EXPECT_TRUE(s.ServiceMode);
    EXPECT_TRUE(s.RefreshPage);
    EXPECT_EQ(ShownOf(c, "AddFuncPL"), 0);
    Start(ModelC);
    PassEditEnter(s, "QXZ");
    EXPECT_TRUE(s.ServiceMode);
    // Anything else leaves service mode.
    s.AdjustShown = true;
    // The check is case-sensitive: "qxz" counts as any other text. It leaves service mode, clears
    // AdjustShown, and hides the offsets; model 'C' gets its security panel back.
    c = PassEditEnter(s, "qxz");
    EXPECT_FALSE(s.ServiceMode);
    EXPECT_FALSE(s.AdjustShown);
    EXPECT_EQ(ShownOf(c, "RTDOfs"), 0);
    EXPECT_EQ(ShownOf(c, "SecurityPL"), 1);
    // Not in the PV RECORD view, where the trend stands.
    s.Trend.TrendShown = true;
    EXPECT_EQ(ShownOf(PassEditEnter(s, "qxz"), "SecurityPL"), -1);
    Start(ModelG);
    EXPECT_EQ(ShownOf(PassEditEnter(s, ""), "AddFuncPL"), 1);
    // The debug panel.
    c = PassEditEnter(s, "trace up");
    EXPECT_EQ(ShownOf(c, "DebugPL"), 1);
    EXPECT_EQ(ShownOf(c, "ErrMessage"), 1);
    c = PassEditEnter(s, "trace low");
    EXPECT_EQ(ShownOf(c, "DebugPL"), 0);
    EXPECT_EQ(ShownOf(c, "FWVersion"), 1);
}
