// The poll scheduler end to end: the device slots started as the user does,
// the whole engine on the real serial layer, and the requests as the
// simulated controllers on the pseudo-terminal logged them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <vector>

#include "app/message_strings.h"
#include "monitor/monitor_engine.h"
#include "tests/monitor/link_rig.h"

using namespace std::chrono_literals;

namespace {
// One request as the tests compare it: station, function code, register, and a fourth field that
// holds the count for a read or the written value for a write; the defaulted == compares all four
// fields.
struct Req {
    int Station, Function, Register, Count;
    bool operator==(const Req&) const = default;
};

// Prints a Req in gtest failure messages with the function and register in hex; std::dec is put
// back before the count because hex stays set on the stream.
std::ostream& operator<<(std::ostream& os, const Req& r) {
    return os << "{" << r.Station << ", 0x" << std::hex << r.Function << ", 0x" << r.Register << ", " << std::dec
              << r.Count << "}";
}

// Turns a logged request into a Req; for function 0x06 the fourth field takes the written value
// instead of the count, so a write of 0x0140 to 0x4701 by station 1 becomes {1, 0x06, 0x4701,
// 0x0140}.
Req Of(const RequestRecord& r) {
    return {r.Station, r.Function, r.Address, r.Function == 0x06 ? r.Value : r.Count};
}

// The rig's parts with a whole MonitorEngine built on them; LinkParts is constructed first, so the
// state, settings, line and view that the engine is given already exist.
struct SchedulerLink : LinkParts {
    // The engine's request engine is handed to the rig before its monitor state is reset, so the
    // reset starts from the state the rig delivers to.
    explicit SchedulerLink(CommMode Mode) : LinkParts(Mode), engine(state, settings, line, gap, view, hooks) {
        Deliver(engine.Requests);
        engine.Requests.ResetMonitorState();
    }

    // The first Count requests the controllers saw. An RTU identify reply,
    // whole but not complete by its length, is ended by its time-out.
    std::vector<Req> Requests(size_t Count) {
        // Pumps until the controllers' log holds at least Count requests; if that never happens
        // EXPECT_TRUE records a failure and whatever was logged is compared instead.
        EXPECT_TRUE(PumpUntil([&] {
            if (settings.CommMode == CommMode::Rtu && state.RequestOutstanding &&
                state.MonitorRxCount >= state.RequestReplyLength)
                RunOutReplyTimer();
            // The log can already hold more than Count requests, because the engine keeps polling
            // while the predicate is checked.
            return bus.Log().Records().size() >= Count;
        }));
        std::vector<Req> out;
        for (const RequestRecord& r : bus.Log().Records()) {
            // Only the first Count records are kept, so the result lines up with an expected round
            // of that length.
            if (out.size() == Count) break;
            out.push_back(Of(r));
        }
        return out;
    }

    // Declared after the base, so it is built from the rig's parts only once they exist.
    MonitorEngine engine;
};

// The identify request that every slot sends first: function 0x67, register 0x0012, three words.
Req Identify(int Station) { return {Station, 0x67, 0x0012, 3}; }
Req Read(int Station, int Register, int Count) { return {Station, 0x03, Register, Count}; }
}  // namespace

// For each case a fresh rig gets its controllers at stations slot + 1, starts the slots in order,
// may set a program flag, and must log exactly the expected leading requests with no message shown
// and the port held by the monitor.
TEST(SchedulerLink, ARoundByRunningSlotsAndProgramFlags) {
    struct Slot {
        int slot;
        ControllerModel model;
    };
    struct Case {
        const char* what;
        CommMode mode;
        std::vector<Slot> started;  // in this order; stations 1-4 for slots 0-3
        int programSlot;          // -1: none
        // The leading requests the controllers must log, in order; later requests are not checked.
        std::vector<Req> round;
    } cases[] = {
        {"one model B slot",
         CommMode::Ascii,
         {{0, ControllerModel::B}},
         -1,
         {Identify(1), Read(1, 0x4724, 2), Read(1, 0x4717, 4), Read(1, 0x4700, 4), Read(1, 0x4728, 8),
          Read(1, 0x4700, 4), Read(1, 0x4723, 7), Read(1, 0x4751, 1), Read(1, 0x4700, 2), Read(1, 0x4700, 1),
          // The page of the newly selected slot, then the live values again.
          Read(1, 0x4720, 8), Read(1, 0x4710, 8), Read(1, 0x4718, 8), Read(1, 0x4708, 8), Read(1, 0x4701, 7),
          Read(1, 0x4717, 4), Read(1, 0x4700, 4)}},
        {"slots 0 and 2, the second started while polling",
         CommMode::Ascii,
         {{0, ControllerModel::B}, {2, ControllerModel::G}},
         -1,
         {Identify(1), Read(1, 0x4724, 2), Read(1, 0x4717, 4), Identify(3), Read(3, 0x4724, 2), Read(1, 0x4717, 4),
          Read(3, 0x4717, 4), Read(1, 0x4700, 4), Read(3, 0x4700, 4), Read(1, 0x4728, 8), Read(3, 0x4728, 8),
          Read(1, 0x4700, 4), Read(3, 0x4700, 4), Read(1, 0x4723, 7), Read(3, 0x4723, 7), Read(1, 0x4751, 1),
          Read(3, 0x11B0, 7), Read(1, 0x4700, 2), Read(3, 0x1182, 8), Read(1, 0x4700, 1), Read(3, 0x118B, 1),
          Read(1, 0x4720, 8)}},
        {"a program running on slot 2 of two",
         CommMode::Ascii,
         {{0, ControllerModel::A}, {2, ControllerModel::B}},
         2,
         {Identify(1), Read(1, 0x470F, 2), Read(1, 0x4728, 4), Identify(3), Read(3, 0x4724, 2), Read(1, 0x4728, 4),
          Read(3, 0x4717, 4), Read(1, 0x4700, 2), Read(3, 0x4700, 4), Read(1, 0x4718, 8), Read(3, 0x4728, 8),
          Read(1, 0x4700, 2), Read(3, 0x4700, 4), Read(1, 0x471C, 3), Read(3, 0x4723, 7), Read(1, 0x4733, 1),
          Read(3, 0x4751, 1), Read(3, 0x4762, 6), Read(1, 0x4700, 2), Read(3, 0x4700, 2)}},
        {"two RTU slots, each request after the gap",
         CommMode::Rtu,
         {{1, ControllerModel::C}, {3, ControllerModel::B}},
         -1,
         {Identify(2), Read(2, 0x4751, 1), Read(2, 0x471A, 6), Identify(4), Read(4, 0x4724, 2), Read(2, 0x471A, 6),
          Read(4, 0x4717, 4), Read(2, 0x4700, 4), Read(4, 0x4700, 4)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh rig for each case, so no log, slot or port state carries over from the previous
        // case.
        SchedulerLink rig(c.mode);
        // Every controller is on the line before any slot is started, so an identify request never
        // finds a silent station.
        for (const Slot& s : c.started) rig.AddController(static_cast<uint8_t>(s.slot + 1), s.model);
        for (const Slot& s : c.started) rig.engine.Slots.RunBt0Click(s.slot);
        // The program flag is set after the slots start and before any pumping, so it is already
        // set when stages are chosen.
        if (c.programSlot >= 0) rig.state.ProgramFlag[c.programSlot] = 1;
        EXPECT_EQ(rig.Requests(c.round.size()), c.round);
        // Shown() is static on LinkParts; an empty list means no message was put up to the user
        // during the round.
        EXPECT_TRUE(LinkParts::Shown().empty());
        EXPECT_EQ(rig.arbiter.PortOwner(), OwnerMonitor);
    }
}

// The pending upload, write and unlock are all raised together; the engine, not the order of the
// assignments, must put the unlock first, then the write, then the upload read.
TEST(SchedulerLink, TheUnlockGoesBeforeTheWriteAndTheWriteBeforeTheUpload) {
    SchedulerLink rig(CommMode::Ascii);
    rig.AddController(1, ControllerModel::A);
    rig.engine.Slots.RunBt0Click(0);
    rig.Requests(4);
    // Set in the reverse of the expected order, so that the engine's own ordering is what the test
    // sees.
    rig.state.UploadRequest = true;
    rig.state.UploadRegister = 0x472F;
    rig.state.WriteRegister = 0x4701;
    rig.state.WriteValue = 0x0140;
    rig.state.WritePending = true;
    rig.state.UnlockPending = true;
    // The number of requests logged before the flags took effect; Requests(4) has already waited
    // for at least four.
    const size_t before = rig.bus.Log().Records().size();
    // Waits for four more requests: room for one poll that was already out plus the three checked
    // below.
    const auto log = rig.Requests(before + 4);
    // At most the poll that was out, then the three in their order.
    size_t k = before - 1;
    while (k < log.size() && log[k].Function != 0x06) ++k;
    // With before = 4, the scan starts at index 3; finding the first write at index 5 means one
    // poll went out between, and anything later fails.
    ASSERT_LE(k, before + 1);
    ASSERT_LT(k + 2, log.size());
    // The unlock write to 0x471B comes first.
    EXPECT_EQ(log[k], (Req{1, 0x06, 0x471B, 0x7E51}));
    EXPECT_EQ(log[k + 1], (Req{1, 0x06, 0x4701, 0x0140}));
    EXPECT_EQ(log[k + 2], Read(1, 0x472F, 1));
    // The controller's register now holds the written value, so the write was applied and not only
    // logged.
    EXPECT_EQ(rig.bus.Register(1, 0x4701), 0x0140);
    // WritePending clears only once the engine has handled the write's answer.
    EXPECT_TRUE(PumpUntil([&] { return !rig.state.WritePending; }));
}

// A model C with bit 3 of its security word set must cycle through its locked stages and never
// read its parameter page.
TEST(SchedulerLink, ALockedModelCNeverReadsItsPage) {
    SchedulerLink rig(CommMode::Ascii);
    int locks = 0;
    // Counts how often the engine applies the security lock to the view.
    rig.hooks.ApplySecurityLock = [&] { ++locks; };
    rig.AddController(1, ControllerModel::C);
    // The security word is set on station 1 before its slot starts, so the first read of 0x4751
    // already sees it.
    rig.bus.Edit(1, [](Station& s) { s.Registers().Set(0x4751, 1 << 3); });  // "All Lock"
    rig.engine.Slots.RunBt0Click(0);
    // The locked model C round: the same stages the stage table gives for 'C' with the lock on,
    // such as 0x4751 at stage 1 and 0x4728 at stage 2.
    const std::vector<Req> round{Read(1, 0x4728, 1), Read(1, 0x4700, 2), Read(1, 0x4728, 1), Read(1, 0x4700, 2),
                                 Read(1, 0x4728, 1), Read(1, 0x4751, 1), Read(1, 0x4700, 2), Read(1, 0x4700, 1)};
    std::vector<Req> expected{Identify(1), Read(1, 0x4751, 1)};
    // The round must repeat twice after identify and the security read, which shows the page reads
    // never come in.
    for (int i = 0; i < 2; ++i) expected.insert(expected.end(), round.begin(), round.end());
    EXPECT_EQ(rig.Requests(expected.size()), expected);
    // State 1 is the locked level that the engine derived from the security word.
    EXPECT_EQ(rig.state.SecurityState[0], 1);
    // At least once, since the lock may be applied again on later reads of the word.
    EXPECT_GE(locks, 1);
    // The locked layout is shown once.
    EXPECT_EQ(rig.view.parameterPanelShown, 1);
    EXPECT_TRUE(rig.state.ParaPanelShown);
}

// Service mode is set after the slot starts; a model A must then write the unlock to 0x471B within
// its round and go on to read its adjust page, ending with Unlocked set.
TEST(SchedulerLink, AModelAInServiceModeReadsItsAdjustPageUnlocked) {
    SchedulerLink rig(CommMode::Ascii);
    rig.AddController(1, ControllerModel::A);
    rig.engine.Slots.RunBt0Click(0);
    rig.state.ServiceMode = true;
    const std::vector<Req> expected{
        Identify(1),          Read(1, 0x470F, 2),  Read(1, 0x4728, 4), Read(1, 0x4700, 2),
        Read(1, 0x4718, 8),   Read(1, 0x4700, 2),  Read(1, 0x471C, 3), Read(1, 0x4733, 1),
        Read(1, 0x4700, 2),   Read(1, 0x4700, 1),  Read(1, 0x4731, 1), Read(1, 0x4710, 8),
        Read(1, 0x4718, 8),   Read(1, 0x4708, 8),  Read(1, 0x4701, 7), {1, 0x06, 0x471B, 0x7E51},
        Read(1, 0x4720, 8),   Read(1, 0x4728, 4)};
    EXPECT_EQ(rig.Requests(expected.size()), expected);
    EXPECT_TRUE(rig.state.Unlocked);
}

TEST(SchedulerLink, ASlotThatStopsAnsweringIsDroppedWhileTheOtherGoesOn) {
    SchedulerLink rig(CommMode::Ascii);
    rig.AddController(1, ControllerModel::B);
    rig.AddController(2, ControllerModel::B);
    // Slot 1 is selected: its page does not come between the time-outs.
    rig.engine.Slots.RunBt0Click(1);
    rig.engine.Slots.RunBt0Click(0);
    // Waits for six requests so both slots are polling before station 1 goes silent.
    rig.Requests(6);
    // The other answers between the silent one's time-outs.
    rig.SilenceUntilDropped(1, 0);
    // The slot that kept answering is still running and still selected.
    EXPECT_TRUE(rig.state.SlotRunning[1]);
    EXPECT_EQ(rig.state.SelectedSlot, 1);
    // The silent slot is shown as disconnected.
    EXPECT_FALSE(rig.view.connected[0]);
    // Four requests went unanswered, and since then only the other slot's.
    auto unanswered = [&] {
        std::vector<size_t> at;
        const auto log = rig.bus.Log().Records();
        for (size_t i = 0; i < log.size(); ++i)
            if (!log[i].Answered) at.push_back(i);
        return at;
    };
    // Waits for exactly four unanswered requests and three more after the last: if the last
    // unanswered one is at index 20, the log must reach 24 records.
    ASSERT_TRUE(PumpUntil([&] {
        const auto at = unanswered();
        return at.size() == 4 && rig.bus.Log().Records().size() >= at.back() + 4;
    }));
    const auto log = rig.bus.Log().Records();
    // Every request after the last unanswered one goes to station 2.
    for (size_t i = unanswered().back() + 1; i < log.size(); ++i) EXPECT_EQ(log[i].Station, 2);
    // Checked again after the later requests, so no fifth unanswered request came in the meantime.
    EXPECT_EQ(unanswered().size(), 4u);
}

// A slot started while another port object holds the line must stay stopped, leave the line free
// and show one "already open" message; once the line is released, the same click starts it.
TEST(SchedulerLink, ALineHeldElsewhereLeavesTheSlotStoppedAndTheLineFree) {
    SchedulerLink rig(CommMode::Ascii);
    rig.AddController(1, ControllerModel::B);
    // A second port object opened on number 1 holds the line while the slot is started.
    TComPort other;
    other.SetComNumber(1);
    other.SetOpen(true);
    rig.engine.Slots.RunBt0Click(0);
    // The failed open leaves the slot stopped, the running count at zero and the port with no
    // owner.
    EXPECT_FALSE(rig.state.SlotRunning[0]);
    EXPECT_EQ(rig.state.RunningCount, 0);
    EXPECT_EQ(rig.arbiter.PortOwner(), OwnerFree);
    EXPECT_FALSE(rig.view.connected[0]);
    ASSERT_EQ(LinkParts::Shown().size(), 1u);
    EXPECT_NE(LinkParts::Shown()[0].find("already open"), std::string::npos);
    other.SetOpen(false);
    // Shown() is static, so it is cleared before the second attempt to keep the earlier message
    // out of later checks.
    LinkParts::Shown().clear();
    rig.engine.Slots.RunBt0Click(0);
    // With the line released, the monitor takes the port and the slot's first request is its
    // identify.
    EXPECT_EQ(rig.arbiter.PortOwner(), OwnerMonitor);
    EXPECT_EQ(rig.Requests(1), std::vector<Req>{Identify(1)});
}

// A slot stopped while its request is out must not stop any other slot, and its station must get
// no further request.
TEST(SchedulerLink, StoppingASlotThatDoesNotAnswerStopsNoOther) {
    SchedulerLink rig(CommMode::Ascii);
    // No controller behind DEVICE 2; DEVICE 1 has one.
    rig.AddController(1, ControllerModel::B);
    // Slot 1 is started first, so the first request goes to station 2, which has no controller.
    rig.engine.Slots.RunBt0Click(1);
    rig.engine.Slots.RunBt0Click(0);
    // Waits up to five seconds for that first request to be logged.
    ASSERT_TRUE(rig.bus.Log().WaitFor(1, 5s));
    ASSERT_TRUE(rig.state.RequestOutstanding);
    // Cancel DEVICE 2 while its request is out.
    rig.engine.Slots.RunBt0Click(1);
    // Only the slot with a controller is left running.
    EXPECT_EQ(rig.state.RunningCount, 1);
    // Any request to station 2 goes unanswered: its time-out is run out.
    const auto toStation2 = [&] {
        const auto log = rig.bus.Log().Records();
        return static_cast<size_t>(std::count_if(log.begin(), log.end(), [](const RequestRecord& r) { return r.Station == 2; }));
    };
    ASSERT_TRUE(PumpUntil([&] {
        // Runs out the reply timer only while the stopped slot's request is out, so the engine is
        // not left waiting on a station that never answers.
        if (rig.state.RequestOutstanding && rig.state.AddressedSlot == 1) rig.RunOutReplyTimer();
        // Pumps until slot 0 is identified as a model B and at least 30 requests are logged.
        return rig.state.ModelLetter[0] == 'B' && rig.bus.Log().Records().size() >= 30;
    }));
    // Only the one request sent before the stop reached station 2.
    EXPECT_EQ(toStation2(), 1u);
    EXPECT_EQ(rig.state.RunningCount, 1);
    EXPECT_TRUE(rig.state.SlotRunning[0]);
    EXPECT_TRUE(rig.view.connected[0]);
    EXPECT_EQ(rig.arbiter.PortOwner(), OwnerMonitor);
}

TEST(SchedulerLink, OneControllerAnsweringBadFramesStopsNoOtherFromBeingRead) {
    // Builds a FaultSet by applying a setter; the non-capturing lambdas below convert to the
    // function pointer it takes.
    const auto fault = [](void (*Set)(FaultSet&)) {
        FaultSet f;
        Set(f);
        return f;
    };
    const struct Case {
        const char* what;
        CommMode mode;
        FaultSet faults;
    } cases[] = {
        {"RTU, two bytes of noise ahead", CommMode::Rtu, fault([](FaultSet& f) { f.Noise = "\x55\x55"; })},
        {"ASCII, a wrong checksum", CommMode::Ascii, fault([](FaultSet& f) { f.BadChecksum = true; })},
        {"RTU, a wrong checksum", CommMode::Rtu, fault([](FaultSet& f) { f.BadChecksum = true; })},
        {"ASCII, another station's address", CommMode::Ascii, fault([](FaultSet& f) { f.WrongStation = true; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchedulerLink rig(c.mode);
        // Station 3, DEVICE 3, answers every request with a bad frame.
        for (uint8_t station = 1; station <= 4; ++station)
            rig.AddController(station, ControllerModel::B, station == 3 ? c.faults : FaultSet{});
        // All four slots are started, so slot 2 addresses station 3.
        for (int slot = 0; slot < 4; ++slot) rig.engine.Slots.RunBt0Click(slot);
        // An RTU answer that never completes by its length (an identify
        // answer, or one behind noise) is ended by its time-out once it is in.
        const auto runOut = [&] {
            // Noise bytes ahead of slot 2's reply count toward the bytes received, so with two
            // noise bytes the timer is run out only once RequestReplyLength + 2 bytes are in.
            const int noise = rig.state.AddressedSlot == 2 ? static_cast<int>(c.faults.Noise.size()) : 0;
            if (c.mode == CommMode::Rtu && rig.state.RequestOutstanding &&
                rig.state.MonitorRxCount >= rig.state.RequestReplyLength + noise)
                rig.RunOutReplyTimer();
        };
        ASSERT_TRUE(PumpUntil([&] {
            runOut();
            // Waits for slot 2 to be dropped.
            return !rig.state.SlotRunning[2];
        }));
        // The log length when slot 2 stopped; the reads after it are counted from this index.
        const size_t stopped = rig.bus.Log().Records().size();
        const auto readSince = [&](int Station) {
            const auto log = rig.bus.Log().Records();
            return std::count_if(log.begin() + static_cast<long>(stopped), log.end(),
                                 [&](const RequestRecord& r) { return r.Station == Station; });
        };
        // Each healthy station must be read at least ten times after the drop.
        ASSERT_TRUE(PumpUntil([&] {
            runOut();
            return readSince(1) >= 10 && readSince(2) >= 10 && readSince(4) >= 10;
        }));
        // Its identification went four times in a row, and never again.
        const auto log = rig.bus.Log().Records();
        // Indices of every request that went to station 3.
        std::vector<size_t> asked;
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].Station == 3) asked.push_back(i);
        // Exactly four requests reached station 3, all before the drop and none after.
        ASSERT_EQ(asked.size(), 4u);
        for (size_t k = 0; k < 4; ++k) {
            // Consecutive indices mean no request to another station came between the four
            // identify requests.
            EXPECT_EQ(asked[k], asked[0] + k);
            EXPECT_EQ(log[asked[k]].Function, 0x67);
        }
        EXPECT_FALSE(rig.view.connected[2]);
        for (int slot : {0, 1, 3}) {
            EXPECT_TRUE(rig.state.SlotRunning[slot]);
            EXPECT_EQ(rig.state.ModelLetter[slot], 'B');
        }
        // The three healthy slots stay running and are identified as model B.
        EXPECT_EQ(rig.state.RunningCount, 3);
        EXPECT_TRUE(LinkParts::Shown().empty());
    }
}
