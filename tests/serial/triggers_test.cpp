/*
 * Drives TFakeDispatcher through its triggers, using a fake clock: timers, the available-bytes
 * threshold, data patterns and status watches. A Listener, registered as the event handler,
 * records each notification as message, handle and the low 16 bits of its parameter. On an
 * available-bytes notice it also reads up to readEach bytes back. Each test queues input or moves
 * the clock, then calls Pass, which checks the triggers and delivers notifications; Take then
 * collects what arrived. The last tests cover tick conversions, timers over long spans and a
 * handler that runs late.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <thread>

#include "serial/error_codes.h"
#include "tests/serial/fake_dispatcher.h"
#include "tests/serial/ui_runners.h"
#include "tests/support/fake_clock.h"

namespace {
struct Note {
    uint32_t msg, handle, data;
    bool operator==(const Note&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Note& n) {
    return os << std::hex << "{" << n.msg << "," << n.handle << "," << n.data << "}";
}

// Records every notification; reads as many bytes as it is told to.
struct Listener {
    TFakeDispatcher* d = nullptr;
    std::vector<Note> notes;
    std::string read;
    uint32_t readEach = 0xFFFF;

    static void Handle(void* self, uint32_t Msg, uint32_t Handle, int32_t lParam) {
        auto& l = *static_cast<Listener*>(self);
        // Only the low word is kept; the counts and lengths compared here all fit in it.
        l.notes.push_back({Msg, Handle, static_cast<uint32_t>(lParam) & 0xFFFF});
        if (Msg != TriggerAvailMsg) return;
        uint8_t c;
        // Reading stops at readEach bytes or when GetChar reports no byte, so readEach 0 reads
        // nothing.
        for (uint32_t i = 0; i < l.readEach && l.d->GetChar(c) == 0; ++i) l.read.push_back(static_cast<char>(c));
    }
};

class Triggers : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(d.Open(), 0);
        listener.d = &d;
        d.RegisterEventTriggerHandler({&listener, &Listener::Handle});
    }
    // exchange hands over the notes and leaves the list empty for the next check.
    std::vector<Note> Take() { return std::exchange(listener.notes, {}); }

    TFakeClock clock;
    TFakeDispatcher d;
    Listener listener;
};
}  // namespace

TEST_F(Triggers, TimerFiresAfterItsTickBoundaryAndNotBefore) {
    const int32_t h = d.AddTimerTrigger();
    // The first handle given out is 8. Handles step by 8 and keep their low three bits for the
    // trigger type, as the status handles show below.
    ASSERT_EQ(h, 8);
    ASSERT_EQ(d.SetTimerTrigger(h, 18, true), 0);
    // 18 ticks have now passed, but the timer fires only on a pass after more than its 18, which
    // here means the 19th.
    clock.AdvanceTicks(18);
    d.Pass();
    EXPECT_TRUE(Take().empty());  // expires once the 18th tick is over
    clock.AdvanceTicks(1);
    d.Pass();
    EXPECT_EQ(Take(), (std::vector<Note>{{TriggerTimerMsg, 8, 0}}));
    clock.AdvanceTicks(100);
    d.Pass();
    EXPECT_TRUE(Take().empty());  // one-shot
}

TEST_F(Triggers, RearmDisarmAndTwoTimersInListOrder) {
    const int32_t a = d.AddTimerTrigger();
    const int32_t b = d.AddTimerTrigger();
    ASSERT_EQ(d.SetTimerTrigger(a, 5, true), 0);
    ASSERT_EQ(d.SetTimerTrigger(b, 3, true), 0);
    clock.AdvanceTicks(10);
    d.Pass();  // both expired: list order, both in the same pass
    // a was added first, so it is notified before b even though b expired sooner.
    EXPECT_EQ(Take(), (std::vector<Note>{{TriggerTimerMsg, uint32_t(a), 0}, {TriggerTimerMsg, uint32_t(b), 0}}));

    ASSERT_EQ(d.SetTimerTrigger(a, 0, true), 0);  // 0 reuses the last duration (5)
    clock.AdvanceTicks(5);
    d.Pass();
    EXPECT_TRUE(Take().empty());
    clock.AdvanceTicks(1);
    d.Pass();
    EXPECT_EQ(Take().size(), 1u);

    ASSERT_EQ(d.SetTimerTrigger(b, 2, true), 0);
    clock.AdvanceTicks(1);
    ASSERT_EQ(d.SetTimerTrigger(b, 4, true), 0);  // restarts from now
    clock.AdvanceTicks(3);
    d.Pass();
    // Rearmed for 4 ticks after one tick had passed, 3 more ticks are not enough.
    EXPECT_TRUE(Take().empty());
    ASSERT_EQ(d.SetTimerTrigger(b, 0, false), 0);  // disarmed
    clock.AdvanceTicks(50);
    d.Pass();
    EXPECT_TRUE(Take().empty());

    int64_t left = -1;
    EXPECT_EQ(d.SetTimerTrigger(999, 1, true), secBadTriggerHandle);
    EXPECT_EQ(d.TimerTicksRemaining(999, left), secBadTriggerHandle);
    // Even for a bad handle, the out value is set, to 0.
    EXPECT_EQ(left, 0);
}

TEST_F(Triggers, ExtendTimerMovesTheExpiry) {
    const int32_t h = d.AddTimerTrigger();
    ASSERT_EQ(d.SetTimerTrigger(h, 4, true), 0);
    ASSERT_EQ(d.ExtendTimer(h, 6), 0);
    int64_t left = 0;
    ASSERT_EQ(d.TimerTicksRemaining(h, left), 0);
    // ExtendTimer adds 6 ticks to the 4 already set, so 10 remain, and the timer fires only after
    // the 11th tick.
    EXPECT_EQ(left, 10);
    clock.AdvanceTicks(6);
    d.Pass();
    EXPECT_TRUE(Take().empty());
    clock.AdvanceTicks(5);
    d.Pass();
    EXPECT_EQ(Take().size(), 1u);
    EXPECT_EQ(d.ExtendTimer(999, 1), secBadTriggerHandle);
}

TEST_F(Triggers, OneAvailPerBatchCarryingTheUnreadCount) {
    d.ChangeLengthTrigger(1);
    listener.readEach = 2;
    d.Arrive("abcde");
    d.Pass();
    // Handle and parameter both carry the unread count, 5 here; the listener then reads 2 of those
    // bytes.
    EXPECT_EQ(Take(), (std::vector<Note>{{TriggerAvailMsg, 5, 5}}));
    d.Pass();
    EXPECT_TRUE(Take().empty());  // the three unread bytes are not announced again
    d.Arrive("f");
    d.Pass();
    // The 3 bytes left plus "f" make 4 unread, and the listener reads 2 more, "cd".
    EXPECT_EQ(Take(), (std::vector<Note>{{TriggerAvailMsg, 4, 4}}));  // all unread bytes
    EXPECT_EQ(listener.read, "abcd");
}

TEST_F(Triggers, ThresholdZeroTurnsAvailOff) {
    d.ChangeLengthTrigger(3);
    d.Arrive("ab");
    d.Pass();
    EXPECT_TRUE(Take().empty());  // below the threshold
    d.Arrive("c");
    d.Pass();
    EXPECT_EQ(Take().size(), 1u);

    // Threshold 0 stops available-bytes notices. Removing AvailTriggerHandle stops them too, even
    // with the threshold back at 1.
    d.ChangeLengthTrigger(0);
    d.Arrive("more");
    d.Pass();
    EXPECT_TRUE(Take().empty());
    d.ChangeLengthTrigger(1);
    EXPECT_EQ(d.RemoveTrigger(AvailTriggerHandle), 0);
    d.Arrive("x");
    d.Pass();
    EXPECT_TRUE(Take().empty());
}

TEST_F(Triggers, DataMatchAcrossTwoReadsAnnouncesTheBytesBeforeItFirst) {
    d.ChangeLengthTrigger(1);
    listener.readEach = 0;  // read nothing: keep the counts visible
    // Passing true lets "OK" match the lower-case "ok" below, and the match spans the two
    // arrivals.
    const int32_t ok = d.AddDataTrigger("OK", true);
    ASSERT_GT(ok, 0);
    d.Arrive("xyo");
    d.Pass();
    EXPECT_EQ(Take(), (std::vector<Note>{{TriggerAvailMsg, 3, 3}}));
    d.Arrive("k!");
    d.Pass();
    // The bytes before the pattern were announced already: the match comes,
    // then every unread byte including the pattern.
    EXPECT_EQ(Take(), (std::vector<Note>{{TriggerDataMsg, uint32_t(ok), 2}, {TriggerAvailMsg, 5, 5}}));

    TFakeDispatcher fresh;
    ASSERT_EQ(fresh.Open(), 0);
    Listener l2;
    l2.d = &fresh;
    l2.readEach = 0;
    fresh.RegisterEventTriggerHandler({&l2, &Listener::Handle});
    fresh.ChangeLengthTrigger(1);
    const int32_t h = fresh.AddDataTrigger("OK", true);
    fresh.Arrive("abcok");
    fresh.Pass();
    // In one read: the three bytes before the pattern first, then the match.
    EXPECT_EQ(l2.notes, (std::vector<Note>{{TriggerAvailMsg, 3, 3}, {TriggerDataMsg, uint32_t(h), 2},
                                           {TriggerAvailMsg, 5, 5}}));
}

TEST_F(Triggers, PatternLimitsAndBadHandles) {
    // Patterns of up to 21 characters are accepted and 22 are refused. Status types above 5 and
    // handles 0 and 4000 are rejected.
    EXPECT_EQ(d.AddDataTrigger("0123456789012345678901", false), secTriggerTooLong);
    EXPECT_GT(d.AddDataTrigger("012345678901234567890", false), 0);
    EXPECT_EQ(d.AddStatusTrigger(6), secBadArgument);
    EXPECT_EQ(d.RemoveTrigger(0), secBadTriggerHandle);
    EXPECT_EQ(d.RemoveTrigger(4000), secBadTriggerHandle);
}

TEST_F(Triggers, StatusTriggerOutputSent) {
    const int32_t h = d.AddStatusTrigger(stOutSent);
    // The status type sits in the handle's low three bits.
    ASSERT_EQ(h & 7, int32_t(stOutSent));
    ASSERT_EQ(d.SetStatusTrigger(h, 0, true), 0);
    d.Pass();
    EXPECT_TRUE(Take().empty());
    ASSERT_EQ(d.PutString("x"), 0);
    d.Pass();
    EXPECT_EQ(Take(), (std::vector<Note>{{TriggerStatusMsg, uint32_t(h), 0}}));
    ASSERT_EQ(d.PutString("y"), 0);
    d.Pass();
    EXPECT_TRUE(Take().empty());  // fired once until armed again
}

TEST_F(Triggers, StatusTriggerModemLineChange) {
    const int32_t h = d.AddStatusTrigger(stModem);
    ASSERT_EQ(h & 7, int32_t(stModem));
    d.Lines = ModemDSR;
    ASSERT_EQ(d.SetStatusTrigger(h, ModemCTS, true), 0);  // watches CTS, now off
    d.Lines = ModemDSR | ModemDCD;
    d.Pass();
    EXPECT_TRUE(Take().empty());  // other lines changed
    d.Lines = ModemCTS;
    d.Pass();
    // Only a change on the watched CTS line fires, here from off to on.
    EXPECT_EQ(Take(), (std::vector<Note>{{TriggerStatusMsg, uint32_t(h), 0}}));
    d.Lines = 0;
    d.Pass();
    EXPECT_TRUE(Take().empty());  // fired once until armed again
    ASSERT_EQ(d.SetStatusTrigger(h, ModemCTS, true), 0);
    d.Lines = ModemCTS;
    d.Pass();
    EXPECT_EQ(Take().size(), 1u);
}

// The caller's line-error bits name other device bits; the port reports
// the first error in order, and a report clears every error but a break.
TEST_F(Triggers, StatusTriggerLineErrorsWithTheirBitsRemapped) {
    struct Case {
        uint16_t watch;
        uint32_t deviceBit;
        uint32_t reported;  // GetLineError
    } cases[] = {
        {0x01, LineOverrun, 2},
        {0x02, LineParity, 3},
        {0x04, LineFraming, 4},
        {0x08, LineBreak, 9},
    };
    auto clear = [&] {
        d.CheckLineBreak();
        d.GetLineError();
    };
    const int32_t h = d.AddStatusTrigger(stLine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.watch);
        ASSERT_EQ(d.SetStatusTrigger(h, c.watch, true), 0);
        d.ErrorBits = c.deviceBit == LineOverrun ? LineParity : LineOverrun;  // not watched
        d.Pass();
        EXPECT_TRUE(Take().empty());
        clear();
        d.ErrorBits = c.deviceBit;
        d.Pass();
        EXPECT_EQ(Take(), (std::vector<Note>{{TriggerStatusMsg, uint32_t(h), 0}}));
        // GetLineError gives 2, 3, 4 or 9 for overrun, parity, framing and break, and clear
        // empties both the error and the break.
        EXPECT_EQ(d.GetLineError(), c.reported);
        clear();
    }
    ASSERT_EQ(d.SetStatusTrigger(h, 0x02, true), 0);
    d.ErrorBits = LineFraming | LineParity | LineBreak;
    d.Pass();
    EXPECT_EQ(Take().size(), 1u);
    // Parity is reported before framing, and that report also clears framing. The next call
    // therefore gives the break, which stays until CheckLineBreak takes it.
    EXPECT_EQ(d.GetLineError(), 3u);
    EXPECT_EQ(d.GetLineError(), 9u);
    EXPECT_TRUE(d.CheckLineBreak());
    EXPECT_EQ(d.GetLineError(), 0u);
}

TEST_F(Triggers, StatusTriggersOnOutputBufferFreeAndUsed) {
    TFakeDispatcher small;
    // A 16-byte output buffer: writing 10 bytes leaves 10 used and 6 free, which meets neither
    // threshold until Drain empties it.
    ASSERT_EQ(small.Open(16), 0);
    Listener l;
    l.d = &small;
    small.RegisterEventTriggerHandler({&l, &Listener::Handle});
    const int32_t used = small.AddStatusTrigger(stOutBuffUsed);
    const int32_t free = small.AddStatusTrigger(stOutBuffFree);
    ASSERT_EQ(small.PutString("0123456789"), 0);
    ASSERT_EQ(small.SetStatusTrigger(used, 4, true), 0);   // at most 4 waiting
    ASSERT_EQ(small.SetStatusTrigger(free, 10, true), 0);  // at least 10 free
    small.Pass();
    EXPECT_TRUE(l.notes.empty());  // 10 waiting, 6 free
    small.Drain();
    small.Pass();
    // The free trigger's parameter is the free space, 16 after the drain.
    EXPECT_EQ(l.notes, (std::vector<Note>{{TriggerStatusMsg, uint32_t(used), 0},
                                          {TriggerStatusMsg, uint32_t(free), 16}}));
}

TEST_F(Triggers, HandlesRunOutAndComeBackWhenFreed) {
    std::vector<int32_t> handles;
    int32_t h;
    while ((h = d.AddTimerTrigger()) > 0) handles.push_back(h);
    EXPECT_EQ(h, secNoMoreTriggers);
    // 4095 handles step by 8 from 8 to 32760, and all trigger kinds share them.
    ASSERT_EQ(handles.size(), 4095u);  // 8 to 32760
    EXPECT_EQ(d.AddDataTrigger("OK", false), secNoMoreTriggers);
    EXPECT_EQ(d.AddStatusTrigger(stOutSent), secNoMoreTriggers);
    ASSERT_EQ(d.RemoveTrigger(8000), 0);
    EXPECT_EQ(d.AddTimerTrigger(), secNoMoreTriggers);  // only handles up to 4096 are given out again
    ASSERT_EQ(d.RemoveTrigger(800), 0);
    // The freed handle 800 comes back with the status type stModem in its low bits.
    EXPECT_EQ(d.AddStatusTrigger(stModem), 800 | int32_t(stModem));
}

TEST_F(Triggers, RestoredTimersComeBackDisarmedAndNewHandlesAvoidThem) {
    const int32_t a = d.AddTimerTrigger();
    const int32_t b = d.AddTimerTrigger();
    ASSERT_EQ(d.SetTimerTrigger(b, 2, true), 0);
    d.ChangeLengthTrigger(1);
    TTriggerSave save;
    d.SaveTriggers(save);
    d.DonePort();

    ASSERT_EQ(d.Open(), 0);
    // Restored triggers keep their handles and the length threshold, but they come back disarmed.
    d.RestoreTriggers(save);
    EXPECT_EQ(d.LengthTrigger(), 1u);
    clock.AdvanceTicks(10);
    d.Pass();
    EXPECT_TRUE(Take().empty());  // b was armed before the close: it stays quiet
    const int32_t c = d.AddTimerTrigger();
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    ASSERT_EQ(d.SetTimerTrigger(b, 1, true), 0);  // restored handles still work
    clock.AdvanceTicks(2);
    d.Pass();
    // Rearming b works, and it fires after 2 ticks, which is more than its 1.
    EXPECT_EQ(Take(), (std::vector<Note>{{TriggerTimerMsg, uint32_t(b), 0}}));
}

TEST_F(Triggers, HandlerRemovedDuringANotificationIsOnlyMarked) {
    struct Remover {
        TFakeDispatcher* d;
        Listener* other;
        int calls = 0;
        static void Handle(void* self, uint32_t, uint32_t, int32_t) {
            auto& r = *static_cast<Remover*>(self);
            ++r.calls;
            r.d->DeregisterEventTriggerHandler({r.other, &Listener::Handle});
        }
    } remover{&d, &listener};
    TFakeDispatcher& port = d;
    // Registering again puts remover ahead of the listener, so the listener is removed during
    // remover's notification.
    port.DeregisterEventTriggerHandler({&listener, &Listener::Handle});
    port.RegisterEventTriggerHandler({&remover, &Remover::Handle});
    port.RegisterEventTriggerHandler({&listener, &Listener::Handle});
    const int32_t t = port.AddTimerTrigger();
    port.SetTimerTrigger(t, 1, true);
    clock.AdvanceTicks(2);
    port.Pass();
    EXPECT_EQ(remover.calls, 1);
    EXPECT_TRUE(Take().empty());  // removed before its turn came
}

TEST(Ticks, Conversions) {
    struct Case {
        int64_t (*f)(int64_t);
        int64_t in, out;
    } cases[] = {
        {Secs2Ticks, 1, 18},    {Secs2Ticks, 10, 182},    {Ticks2Secs, 18, 1},
        {Ticks2Secs, 0, 0},     {MSecs2Ticks, 1000, 18},  {MSecs2Ticks, 55, 1},
        {MSecs2Ticks, 54, 0},   {Ticks2Secs, 182, 10},
    };
    // The rate is about 18.2 ticks a second: 10 s give 182 ticks. Milliseconds round down, so 55
    // ms is 1 tick and 54 ms is 0.
    for (const Case& c : cases) EXPECT_EQ(c.f(c.in), c.out) << c.in;
}

TEST(Ticks, TimersStayRightFarPastTheOld32BitWrap) {
    TFakeClock clock;
    clock.Advance(int64_t{1} << 32);  // beyond 49.7 days of milliseconds
    EventTimer et;
    NewTimer(et, 3);
    EXPECT_FALSE(TimerExpired(et));
    clock.AdvanceTicks(4);
    EXPECT_TRUE(TimerExpired(et));
    EXPECT_EQ(ElapsedTime(et), 4);
    EXPECT_EQ(RemainingTime(et), 0);

    NewTimer(et, MaxTimerTicks + 100);
    // NewTimer caps a duration at MaxTimerTicks.
    EXPECT_EQ(et.ExpireTicks - et.StartTicks, MaxTimerTicks);

    NewTimerSecs(et, 2);
    EXPECT_EQ(RemainingTimeInSecs(et), 2);
    clock.AdvanceTicks(18);
    // 18 ticks convert to 1 second, as in the conversions above.
    EXPECT_EQ(ElapsedTimeInSecs(et), 1);
}

TEST(Ticks, DelayTicksSleepsAndEndsOnQuit) {
    // A zero wait returns 0 at once.
    EXPECT_EQ(DelayTicks(0, false), 0);
    // With a yield hook set, DelayTicks returns the hook's value rather than waiting out all 1000
    // ticks.
    SetYieldHook([] { return 18; });
    EXPECT_EQ(DelayTicks(1000, true), 18);  // a quit message ends the wait at once
    SetYieldHook(nullptr);
    EXPECT_EQ(DelayTicks(1, false), 0);
}

TEST(LateHandler, ReadsPastTheTimeLimitAreCountedExactlyOnce) {
    TLateRunner runner(std::chrono::milliseconds(3300));
    TFakeDispatcher d;
    ASSERT_EQ(d.Open(), 0);
    ReadingWindow window(d);
    d.Arrive("first");
    d.Pass();  // returns only once the late handler has run
    EXPECT_EQ(window.read, "first");
    // Reading the same bytes twice would show as doubled text or a wrong InBuffUsed, so both are
    // checked after each pass.
    EXPECT_EQ(d.InBuffUsed(), 0u);
    d.Arrive("second");
    d.Pass();
    EXPECT_EQ(window.read, "firstsecond");
    EXPECT_EQ(d.InBuffUsed(), 0u);
}
