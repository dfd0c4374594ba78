/*
 * Drives Port1Router as the port handling does: a tool first claims the replies with Expect, its
 * request is noted with Sent, then bytes go in through Received and timer expiries through
 * TimerExpired. Each call returns a Port1Outcome listing the timer entries to apply and which
 * tool's reply is done. The finished reply is read back with Reply and Count, while Port1State
 * keeps the result, the firmware step and the handles. Line() tells how long the next request must
 * wait after a time-out, and Deliver hands an outcome to the attached Port1Client.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/frame_helpers.h"
#include "app/port1_router.h"
#include "tests/support/fake_clock.h"

namespace {
using Bytes = std::vector<uint8_t>;

constexpr uint16_t RecorderHandle = 8;
constexpr uint16_t FwHandle = 9;
constexpr uint16_t CopyHandle = 10;

// Counts ReplyDone calls so a test can see which attached tool was called back; PortGone is not
// counted.
struct CountingClient : Port1Client {
    void ReplyDone() override { ++calls; }
    void PortGone() override {}
    int calls = 0;
};

class RouterTest : public testing::Test {
protected:
    RouterTest() : router(settings, clock) {
        Port1State& s = router.State();
        s.RecorderTimer = RecorderHandle;
        s.FwTimer = FwHandle;
        s.CopyTimer = CopyHandle;
        // Only the recorder's reply ticks are set here; the copy's 126 and the firmware's 18 seen
        // below are not set by this fixture.
        s.RecorderReplyTicks = 2;
    }

    void Mode(CommMode M) { settings.CommMode = M; }

    // Feeds the deliveries in turn; the outcome of the last.
    Port1Outcome Feed(const std::vector<Bytes>& Deliveries) {
        Port1Outcome out;
        for (const Bytes& d : Deliveries) out = router.Received(d);
        return out;
    }

    Bytes Reply(Port1Tool Tool) {
        const auto r = router.Reply(Tool);
        return Bytes(r.begin(), r.end());
    }

    TFakeClock clock;
    CommSettings settings;
    Port1Router router;
};

// Entries must match in order, both handle and ticks. In the outcomes below, (handle, 0) comes
// first and (handle, ticks) follows only while the reply stays open.
bool SameTimers(const Port1Outcome& Out, const std::vector<std::pair<uint16_t, int>>& Want) {
    if (Out.Timers.size() != Want.size()) return false;
    for (size_t i = 0; i < Want.size(); ++i)
        if (Out.Timers[i].Handle != Want[i].first || Out.Timers[i].Ticks != Want[i].second) return false;
    return true;
}

TEST_F(RouterTest, RtuReadAnswerEndsAtTheLengthItsByteCountForetellsAcrossDeliveries) {
    Mode(CommMode::Rtu);
    ASSERT_TRUE(router.Expect(Port1Tool::Recorder));
    // Address, function 3, byte count 4, four data bytes and two CRC bytes give 3 + 4 + 2 = 9, so
    // the third byte already tells where the answer ends.
    const Bytes answer = {0x01, 0x03, 0x04, 0x00, 0x64, 0x00, 0xC8, 0xBA, 0x1D};

    Port1Outcome out = router.Received(Bytes(answer.begin(), answer.begin() + 2));
    EXPECT_TRUE(SameTimers(out, {{RecorderHandle, 0}, {RecorderHandle, 2}}));
    EXPECT_FALSE(out.Done);

    out = router.Received(Bytes(answer.begin() + 2, answer.begin() + 3));
    EXPECT_FALSE(out.Done);
    out = router.Received(Bytes(answer.begin() + 3, answer.begin() + 8));
    EXPECT_FALSE(out.Done);
    EXPECT_TRUE(router.Awaiting(Port1Tool::Recorder));

    out = router.Received(Bytes(answer.begin() + 8, answer.end()));
    ASSERT_EQ(out.Done, Port1Tool::Recorder);
    EXPECT_TRUE(SameTimers(out, {{RecorderHandle, 0}}));
    EXPECT_EQ(router.State().Port1Result, Port1Complete);
    EXPECT_EQ(Reply(Port1Tool::Recorder), answer);
    EXPECT_FALSE(router.Awaiting(Port1Tool::Recorder));
}

TEST_F(RouterTest, AnRtuExceptionAnswerEndsAtItsFifthByteWhenItsCrcHolds) {
    Mode(CommMode::Rtu);
    for (const Port1Tool tool : {Port1Tool::Recorder, Port1Tool::DeviceCopy}) {
        router.Expect(tool);
        // This is an exception answer: the function with its high bit set and a code, then the CRC
        // of those three bytes, low byte first. Four bytes keep it open and the fifth ends it.
        Bytes refusal = {0x01, 0x83, 0x02};
        const uint16_t crc = Crc16Modbus(refusal);
        refusal.push_back(static_cast<uint8_t>(crc & 0xFF));
        refusal.push_back(static_cast<uint8_t>(crc >> 8));
        EXPECT_FALSE(Feed({Bytes(refusal.begin(), refusal.begin() + 4)}).Done);
        EXPECT_EQ(Feed({{refusal.back()}}).Done, tool);
        EXPECT_EQ(Reply(tool), refusal);
    }
}

TEST_F(RouterTest, AfterATimeOutAnotherRequestWaitsAndALateAnswerReachesNoTool) {
    CommSettings line;
    line.CommMode = CommMode::Ascii;
    router.PortOpened();
    router.Line().SetLine(line);
    const Bytes request = {':', '0', '1', '\r', '\n'};
    const Bytes other = {':', '0', '2', '\r', '\n'};
    const auto waitMs = [&] { return router.Line().WaitUs(0, other, clock.NowUs()) / 1000; };
    EXPECT_EQ(waitMs(), 0);
    ASSERT_TRUE(router.Expect(Port1Tool::Recorder));
    router.State().RecorderReplyTicks = 15;
    router.Sent(Port1Tool::Recorder, request);
    clock.AdvanceTicks(15);
    EXPECT_EQ(router.TimerExpired(RecorderHandle).Done, Port1Tool::Recorder);
    // After 15 ticks of waiting, another request must wait 825 ms; the 525 below is that less the
    // 300 ms that passed.
    EXPECT_EQ(waitMs(), 825);
    // The answer comes late: it belongs to no request, and the guard is not
    // lengthened by it.
    clock.Advance(300);
    EXPECT_FALSE(router.Received(Bytes{':', '0', '1', '\r', '\n'}).Done);
    EXPECT_EQ(waitMs(), 525);
    // The same request may go again at once, but not on the port opened
    // again, as the device copy's START does: that is another conversation.
    EXPECT_EQ(router.Line().WaitUs(0, request, clock.NowUs()), 0);
    router.PortOpened();
    EXPECT_EQ(router.Line().WaitUs(0, request, clock.NowUs()) / 1000, 525);
    clock.Advance(525);
    EXPECT_EQ(waitMs(), 0);
}

TEST_F(RouterTest, BytesBeforeAReplyBeginsAreDroppedAndDoNotKeepItsTimeOutOff) {
    struct Row {
        CommMode Mode;
        Port1Tool Tool;
        Bytes Noise;
        Bytes Reply;
    };
    const Bytes rtuRead = {0x01, 0x03, 0x04, 0x00, 0x64, 0x00, 0xC8, 0xBA, 0x1D};
    const std::vector<Row> rows = {
        {CommMode::Ascii, Port1Tool::Recorder, {0x00, '0'}, {':', '0', '1', '\r', '\n'}},
        {CommMode::Ascii, Port1Tool::DeviceCopy, {0x00}, {':', '0', '1', '\r', '\n'}},
        {CommMode::Rtu, Port1Tool::Recorder, {0x00, 0xFF}, rtuRead},
        {CommMode::Rtu, Port1Tool::DeviceCopy, {0xF8}, rtuRead},
    };
    for (const Row& r : rows) {
        Mode(r.Mode);
        ASSERT_TRUE(router.Expect(r.Tool));
        // Noise gives no timer entries, so the time-out is not put off. The reply that follows is
        // kept without the noise.
        EXPECT_TRUE(router.Received(r.Noise).Timers.empty());
        EXPECT_EQ(router.Received(r.Reply).Done, r.Tool);
        EXPECT_EQ(Reply(r.Tool), r.Reply);
    }
}

TEST_F(RouterTest, RtuWriteEchoToTheCopyEndsAtItsEighthByte) {
    Mode(CommMode::Rtu);
    router.Expect(Port1Tool::DeviceCopy);
    // Address, function 6, register, value and CRC make eight bytes; the byte after them in the
    // same delivery is left out of the reply.
    const Bytes echo = {0x01, 0x06, 0x47, 0x17, 0x00, 0x05, 0xAA, 0xBB};
    Port1Outcome out = Feed({Bytes(echo.begin(), echo.begin() + 7)});
    EXPECT_FALSE(out.Done);
    EXPECT_TRUE(SameTimers(out, {{CopyHandle, 0}, {CopyHandle, 126}}));
    out = Feed({{echo.back(), 0x55}});
    EXPECT_EQ(out.Done, Port1Tool::DeviceCopy);
    EXPECT_EQ(Reply(Port1Tool::DeviceCopy), echo);
}

TEST_F(RouterTest, AsciiAnswerEndsAtAnLfAnywhereInADeliveryAndWhatFollowsIsDropped) {
    for (const Port1Tool tool : {Port1Tool::Recorder, Port1Tool::DeviceCopy}) {
        router.Expect(tool);
        const Port1Outcome out = Feed({{':', '0', '1'}, {'\r', '\n', ':', 'X'}});
        EXPECT_EQ(out.Done, tool);
        EXPECT_EQ(Reply(tool), (Bytes{':', '0', '1', '\r', '\n'}));
        // Port1LastByte is the LF, not the ':' and 'X' that followed it in the same delivery.
        EXPECT_EQ(router.State().Port1LastByte, '\n');
    }
}

TEST_F(RouterTest, BootLoaderReplyStartsAtItsSohAndItsLengthFollowsTheCommand) {
    router.State().FwStep = 3;
    router.Expect(Port1Tool::Firmware);
    // Noise, then the option byte answer of command 5: six bytes.
    Port1Outcome out = Feed({{0xFF, 0x3A, 0x01, 0x05, 0x02}, {0xE5, 0xC7}});
    EXPECT_FALSE(out.Done);
    EXPECT_TRUE(SameTimers(out, {{FwHandle, 0}, {FwHandle, 18}}));
    out = Feed({{0xB4}});
    EXPECT_EQ(out.Done, Port1Tool::Firmware);
    EXPECT_EQ(Reply(Port1Tool::Firmware), (Bytes{0x01, 0x05, 0x02, 0xE5, 0xC7, 0xB4}));

    // Command 2: five bytes, also in RTU.
    Mode(CommMode::Rtu);
    router.Expect(Port1Tool::Firmware);
    // The leading 0x00 is skipped and the 0x99 past five bytes is dropped; the mode does not
    // change the length.
    out = Feed({{0x00, 0x01, 0x02, 0x01, 0x00, 0x04, 0x99}});
    EXPECT_EQ(out.Done, Port1Tool::Firmware);
    EXPECT_EQ(Reply(Port1Tool::Firmware), (Bytes{0x01, 0x02, 0x01, 0x00, 0x04}));
}

TEST_F(RouterTest, FirmwareModbusStepsEndAtLfInAsciiAndOnlyByTheirTimerInRtu) {
    router.State().FwStep = 0;
    router.Expect(Port1Tool::Firmware);
    EXPECT_EQ(Feed({{':', '0', '1', '\r', '\n'}}).Done, Port1Tool::Firmware);

    Mode(CommMode::Rtu);
    router.Expect(Port1Tool::Firmware);
    // In RTU a Modbus step has no length to stop at, so nine bytes stay open until the firmware
    // timer expires, and the result is then complete.
    EXPECT_FALSE(Feed({{0x01, 0x06, 0x47, 0x2A, 0x7E, 0x51, 0x00, 0x00, 0x0A}}).Done);
    EXPECT_EQ(router.TimerExpired(FwHandle).Done, Port1Tool::Firmware);
    EXPECT_EQ(router.State().Port1Result, Port1Complete);
}

TEST_F(RouterTest, TimeOutIsACompleteReplyOnlyForRtuBytesOfAModbusFrame) {
    struct Case {
        Port1Tool Tool;
        CommMode Mode;
        int FwStep;
        Bytes Came;
        int Result;
    } cases[] = {
        // Five bytes that look like an exception answer but whose CRC fails.
        {Port1Tool::Recorder, CommMode::Rtu, 0, {0x01, 0x83, 0x02, 0x00, 0x00}, Port1Complete},
        {Port1Tool::Recorder, CommMode::Rtu, 0, {}, Port1TimedOut},
        {Port1Tool::Recorder, CommMode::Ascii, 0, {':', '0'}, Port1TimedOut},
        {Port1Tool::DeviceCopy, CommMode::Rtu, 0, {0x01}, Port1Complete},
        {Port1Tool::DeviceCopy, CommMode::Ascii, 0, {}, Port1TimedOut},
        {Port1Tool::Firmware, CommMode::Rtu, 1, {0x3A}, Port1Complete},
        {Port1Tool::Firmware, CommMode::Rtu, 5, {0x01, 0x07}, Port1TimedOut},
    };
    // A time-out counts as complete only for RTU Modbus bytes: the recorder's five bytes with a
    // bad CRC, the copy's one byte and firmware step 1's byte. No bytes, ASCII bytes, or bytes at
    // firmware step 5 leave the result timed out.
    for (const Case& c : cases) {
        Mode(c.Mode);
        router.State().FwStep = c.FwStep;
        router.Expect(c.Tool);
        router.Received(c.Came);
        const Port1Outcome out = router.TimerExpired(router.Timer(c.Tool));
        EXPECT_EQ(out.Done, c.Tool);
        EXPECT_TRUE(SameTimers(out, {{router.Timer(c.Tool), 0}}));
        EXPECT_EQ(router.State().Port1Result, c.Result) << static_cast<int>(c.Tool) << " step " << c.FwStep;
        EXPECT_FALSE(router.Awaiting(c.Tool));
    }
}

TEST_F(RouterTest, EraseStepTimeOutsLengthenTheNextWaitTwiceAtMost) {
    router.State().FwStep = FwEraseStep;
    std::vector<int> extra;
    for (int i = 0; i < 4; ++i) {
        extra.push_back(router.State().FwEraseExtraTicks);
        router.Expect(Port1Tool::Firmware);
        router.TimerExpired(FwHandle);
    }
    extra.push_back(router.State().FwEraseExtraTicks);
    // Each erase-step time-out adds 1080 ticks up to 2160, that is twice 1080; the third and
    // fourth time-outs add nothing.
    EXPECT_EQ(extra, (std::vector<int>{0, 1080, 2160, 2160, 2160}));

    // Another step's time-out leaves it.
    router.State().FwStep = 5;
    router.State().FwEraseExtraTicks = 0;
    router.Expect(Port1Tool::Firmware);
    router.TimerExpired(FwHandle);
    EXPECT_EQ(router.State().FwEraseExtraTicks, 0);
}

TEST_F(RouterTest, AReplyLongerThanTheBufferIsABadFrameOnEveryPath) {
    struct Case {
        Port1Tool Tool;
        CommMode Mode;
        Bytes Start;  // then filler bytes
    } cases[] = {
        {Port1Tool::Recorder, CommMode::Ascii, {':'}},               // noise with no LF
        {Port1Tool::Recorder, CommMode::Rtu, {0x01, 0x03, 0xFA}},    // a byte count past the buffer
        {Port1Tool::DeviceCopy, CommMode::Rtu, {0x01, 0x10}},        // no length foreseen
        {Port1Tool::Firmware, CommMode::Rtu, {0x3A}},                // a Modbus step in RTU
    };
    for (const Case& c : cases) {
        Mode(c.Mode);
        router.State().FwStep = 0;
        router.Expect(c.Tool);
        Bytes noise = c.Start;
        // Exactly BufferSize bytes leave the reply open. The two more overflow it, end it as a bad
        // frame and stop its timer, and Count shows that only BufferSize bytes were kept.
        noise.resize(Port1State::BufferSize, 0x30);
        EXPECT_FALSE(router.Received(noise).Done);
        const Port1Outcome out = router.Received(Bytes{0x30, 0x30});
        EXPECT_EQ(out.Done, c.Tool);
        EXPECT_TRUE(SameTimers(out, {{router.Timer(c.Tool), 0}}));
        EXPECT_EQ(router.State().Port1Result, Port1BadFrame);
        EXPECT_EQ(router.Count(c.Tool), static_cast<int>(Port1State::BufferSize));
    }
}

TEST_F(RouterTest, BytesAndExpiriesWithNoWaiterOrAnotherHandleAreDropped) {
    EXPECT_TRUE(SameTimers(router.Received(Bytes{':', '\n'}), {}));
    // With no tool waiting, the bytes are not even counted.
    EXPECT_EQ(router.State().Port1RxCount, 0);

    // The copy waits on handle 10; the recorder's stale handle 8 is ignored.
    router.Expect(Port1Tool::DeviceCopy);
    EXPECT_FALSE(router.TimerExpired(RecorderHandle).Done);
    // Handle 0 matches no tool either.
    EXPECT_FALSE(router.TimerExpired(0).Done);
    EXPECT_TRUE(router.Awaiting(Port1Tool::DeviceCopy));

    // A handle given out again after a reopen reaches only the tool that waits on it.
    router.State().CopyTimer = RecorderHandle;
    router.Expect(Port1Tool::DeviceCopy);
    EXPECT_EQ(router.TimerExpired(RecorderHandle).Done, Port1Tool::DeviceCopy);

    router.Expect(Port1Tool::DeviceCopy);
    // After Cancel nothing waits: the expiry matches no tool and bytes give no timer entries.
    router.Cancel(Port1Tool::DeviceCopy);
    EXPECT_FALSE(router.TimerExpired(RecorderHandle).Done);
    EXPECT_TRUE(router.Received(Bytes{'\n'}).Timers.empty());
}

TEST_F(RouterTest, AToolOfHigherPriorityTakesTheRepliesOverAndOneOfLowerWaits) {
    // By these calls the order is Recorder over Firmware over DeviceCopy. Expect from a lower tool
    // fails while a higher one waits, and once the recorder's reply is done the copy may claim
    // again.
    ASSERT_TRUE(router.Expect(Port1Tool::DeviceCopy));
    EXPECT_TRUE(router.Expect(Port1Tool::Firmware));
    EXPECT_FALSE(router.Expect(Port1Tool::DeviceCopy));
    EXPECT_TRUE(router.Expect(Port1Tool::Recorder));
    EXPECT_FALSE(router.Expect(Port1Tool::Firmware));
    EXPECT_TRUE(router.Awaiting(Port1Tool::Recorder));
    EXPECT_EQ(Feed({{':', '\n'}}).Done, Port1Tool::Recorder);
    EXPECT_TRUE(router.Expect(Port1Tool::DeviceCopy));
}

TEST_F(RouterTest, OnlyAnAttachedToolIsCalledBack) {
    CountingClient recorder;
    CountingClient copy;
    router.Attach(Port1Tool::Recorder, recorder);
    router.Attach(Port1Tool::DeviceCopy, copy);
    router.Expect(Port1Tool::Recorder);
    // Deliver calls back only the client attached for the tool that the outcome names.
    router.Deliver(router.Received(Bytes{':', '\n'}));
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_EQ(copy.calls, 0);

    // Its window closed while a request was out: the time-out reaches nobody.
    router.Expect(Port1Tool::Recorder);
    router.Detach(Port1Tool::Recorder);
    router.Deliver(router.TimerExpired(RecorderHandle));
    // Even an outcome built by hand naming the recorder calls nothing once the recorder is
    // detached.
    router.Deliver(Port1Outcome{{}, Port1Tool::Recorder});
    EXPECT_EQ(recorder.calls, 1);
}
}  // namespace

namespace {
TEST_F(RouterTest, BytesPastASoundRepliesLengthDoNotHoldItsTimerOpen) {
    struct Row {
        CommMode Mode;
        Bytes Request;
        size_t Length;  // of a sound reply
    };
    const std::vector<Row> rows = {
        // A read of one register: 7 bytes, and 15 characters in ASCII.
        {CommMode::Rtu, {0x01, 0x03, 0x47, 0x00, 0x00, 0x01, 0x90, 0x7E}, 7},
        {CommMode::Ascii, {':', '0', '1', '0', '3', '4', '7', '0', '0', '0', '0', '0', '1', 'B', '4', '\r', '\n'}, 15},
    };
    for (const Row& r : rows) {
        Mode(r.Mode);
        ASSERT_TRUE(router.Expect(Port1Tool::Recorder));
        router.Sent(Port1Tool::Recorder, r.Request);
        // A reply whose function byte a noise byte took the place of: no
        // length of its own, noise after it.
        Port1Outcome out = router.Received(Bytes{r.Mode == CommMode::Rtu ? uint8_t{0x01} : uint8_t{':'}});
        // Sent gives the reply's foreseen length, 7 bytes or 15 characters. Bytes up to that
        // length restart the timer and later ones give no entries, yet nothing ends the reply but
        // the timer.
        for (size_t n = 2; n <= r.Length + 3; ++n) {
            out = router.Received(Bytes{'0'});
            EXPECT_EQ(out.Timers.empty(), n > r.Length) << n;
            EXPECT_FALSE(out.Done);
        }
        EXPECT_TRUE(router.TimerExpired(RecorderHandle).Done);
    }
}
}  // namespace
