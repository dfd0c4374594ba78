// The parameter buffer's upload and download end to end: the whole engine on
// the real serial layer, simulated controllers on a pseudo-terminal that
// step through their image, want the unlock before an image write, and act
// on a broadcast without answering it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/message_strings.h"
#include "monitor/buffer_transfer.h"
#include "monitor/monitor_engine.h"
#include "tests/monitor/fake_dialogs.h"
#include "tests/monitor/link_rig.h"

namespace {
struct BufferLink : LinkParts {
    BufferLink() : LinkParts(CommMode::Ascii), engine(state, settings, line, gap, view, hooks) {
        Deliver(engine.Requests);
        engine.Requests.ResetMonitorState();
        transfer.InstallHooks(hooks);
    }

    // Slot 0 polls the controller at station 1 as one of this firmware that
    // allows edits over the line.
    void Connect(uint16_t Firmware) {
        engine.Slots.RunBt0Click(0);
        ASSERT_TRUE(PumpUntil([&] { return state.ModelLetter[0] != ModelUnknown && state.PollStage >= 2; }));
        state.EditAllowed[0] = 1;
        state.FirmwareVersion[0] = Firmware;
    }

    // The writes the controllers saw from record From on, unlocks apart.
    std::vector<RequestRecord> Writes(size_t From, int& Unlocks) const {
        std::vector<RequestRecord> writes;
        Unlocks = 0;
        const auto log = bus.Log().Records();
        for (size_t k = From; k < log.size(); ++k) {
            if (log[k].Function != 0x06) continue;
            if (log[k].Value == 0x7E51 && (log[k].Address == 0x472A || log[k].Address == 0x471B))
                ++Unlocks;
            else
                writes.push_back(log[k]);
        }
        return writes;
    }

    MonitorEngine engine;
    BufferTransfer transfer{state, view};
    FakeDialogs dialogs;
};

// A buffer whose every byte is its own: byte n = n * 3 + 1.
void Fill(ParameterBytes& B, uint8_t Model) {
    for (int n = 0; n < 256; ++n) B[n] = static_cast<uint8_t>(n * 3 + 1);
    B[256] = Model;
}

int Word(const ParameterBytes& B, int N) { return B[N] << 8 | B[N + 1]; }
}  // namespace

TEST(BufferLink, AnUploadUnlocksThenPlacesEveryByteWhereTheControllerSays) {
    BufferLink rig;
    rig.AddController(1, ControllerModel::A);
    rig.bus.Edit(1, [](Station& s) {
        s.Memory().Image(0x472F)->Index = 0x9C;  // where the controller happens to be
        for (int i = 0; i < 256; ++i)
            s.Memory().Parameters.Store(s.Registers(), static_cast<uint8_t>(i), static_cast<uint8_t>(i * 5 + 1));
    });
    rig.Connect(0x0320);
    const size_t from = rig.bus.Log().Records().size();
    ASSERT_TRUE(rig.transfer.UPLOAD1Click());
    ASSERT_TRUE(PumpUntil([&] { return !rig.view.told.empty(); }));
    EXPECT_EQ(rig.view.told[0].Text, "RUA V3.20 parameters successful upload into buffer");
    const auto& b = rig.state.ParameterBuffer;
    for (int i = 0; i < 256; ++i) EXPECT_EQ(b[i], static_cast<uint8_t>(i * 5 + 1)) << i;
    EXPECT_EQ(b[259], static_cast<uint8_t>('A' + 0x03 + 0x20));
    // The unlock goes first, then the image register is read 256 times.
    const auto log = rig.bus.Log().Records();
    size_t k = from;
    while (k < log.size() && log[k].Function != 0x06) ++k;
    ASSERT_LT(k + 256, log.size());
    EXPECT_EQ(log[k].Address, 0x471B);
    EXPECT_EQ(log[k].Value, 0x7E51);
    for (size_t r = k + 1; r <= k + 256; ++r) EXPECT_EQ(log[r].Address, 0x472F);
    EXPECT_TRUE(LinkParts::Shown().empty());
}

TEST(BufferLink, ADownloadIsTakenByTheControllerEachImageWriteAfterItsUnlock) {
    const struct Case {
        const char* what;
        ControllerModel model;
        uint8_t letter;
        uint16_t firmware;
        int byte15, major;
        size_t writes;
        int unlocks;
    } cases[] = {
        {"model C without its outputs", ControllerModel::C, 'C', 0x0110, 1, 1, 25, 0},
        {"model B at V1.60", ControllerModel::B, 'B', 0x0160, 0, 1, 92, 54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BufferLink rig;
        rig.AddController(1, c.model);
        rig.Connect(c.firmware);
        auto& b = rig.state.ParameterBuffer;
        Fill(b, c.letter);
        b[15] = static_cast<uint8_t>(c.byte15);
        b[257] = static_cast<uint8_t>(c.major);
        const size_t from = rig.bus.Log().Records().size();
        ASSERT_TRUE(rig.transfer.DOWNLOAD1Click(false, rig.dialogs));
        ASSERT_TRUE(PumpUntil([&] { return !rig.state.DownloadActive; }));
        int unlocks = 0;
        const std::vector<RequestRecord> writes = rig.Writes(from, unlocks);
        EXPECT_EQ(writes.size(), c.writes);
        EXPECT_EQ(unlocks, c.unlocks);
        // The controller took every write.
        EXPECT_EQ(rig.state.ErrorCount[0], 0u);
        for (const RequestRecord& w : writes) EXPECT_EQ(w.Station, 1);
        EXPECT_EQ(rig.bus.Register(1, 0x4701), Word(b, 24));
        if (c.letter == 'C') {
            EXPECT_NE(rig.bus.Register(1, 0x4702), Word(b, 100));
        } else {
            // Image bytes 124-137 and 174-213, each taken after its unlock.
            rig.bus.Edit(1, [&](Station& s) {
                const auto image = [&s](int I) { return s.Memory().Parameters.Byte(s.Registers(), uint8_t(I)); };
                for (int i = 124; i <= 137; ++i) EXPECT_EQ(image(i), b[i]) << i;
                for (int i = 174; i <= 213; ++i) EXPECT_EQ(image(i), b[i]) << i;
            });
            // Not by its own write at V1.60: through the image, whose byte 179 it is.
            for (const RequestRecord& w : writes) EXPECT_NE(w.Address, 0x4756);
            EXPECT_EQ(rig.bus.Register(1, 0x4756), b[179]);
        }
        // The page is read again.
        EXPECT_TRUE(PumpUntil([&] { return rig.state.PollStage >= 15; }));
        EXPECT_TRUE(LinkParts::Shown().empty());
    }
}

TEST(BufferLink, ABroadcastReachesEveryControllerAndEachStepEndsByItsSilence) {
    BufferLink rig;
    rig.AddController(1, ControllerModel::C);
    rig.AddController(2, ControllerModel::C);
    rig.Connect(0x0110);
    auto& b = rig.state.ParameterBuffer;
    Fill(b, 'C');
    const size_t from = rig.bus.Log().Records().size();
    ASSERT_TRUE(rig.transfer.DOWNLOAD1Click(true, rig.dialogs));
    // Each broadcast goes unanswered; its wait is run out once the
    // controllers have seen it. The first four steps show it.
    int unlocks = 0;
    while (rig.Writes(from, unlocks).size() < 4) {
        const size_t seen = rig.bus.Log().Records().size();
        if (rig.bus.Log().Records().back().Station == 0 && rig.state.RequestOutstanding) rig.RunOutReplyTimer();
        ASSERT_TRUE(PumpUntil([&] { return rig.bus.Log().Records().size() > seen; }));
    }
    const std::vector<RequestRecord> writes = rig.Writes(from, unlocks);
    for (const RequestRecord& w : writes) {
        EXPECT_EQ(w.Station, 0);
        EXPECT_FALSE(w.Answered);
    }
    EXPECT_EQ(rig.state.DownloadStep, 3);
    for (uint8_t station : {1, 2}) {
        EXPECT_EQ(rig.bus.Register(station, 0x4717), (b[12] & 0x7F) | 1);
        EXPECT_EQ(rig.bus.Register(station, 0x4719), b[15]);
    }
    EXPECT_EQ(rig.state.ErrorCount[0], 0u);
    EXPECT_TRUE(LinkParts::Shown().empty());
}

TEST(BufferLink, ASlotStoppedWhileItsUploadIsOnTheWireLeavesTheBufferAsItWas) {
    BufferLink rig;
    rig.AddController(1, ControllerModel::G);
    rig.AddController(2, ControllerModel::B);
    // DEVICE 2 first, so that it is the selected one.
    rig.engine.Slots.RunBt0Click(1);
    rig.engine.Slots.RunBt0Click(0);
    ASSERT_TRUE(PumpUntil([&] {
        return rig.state.ModelLetter[1] == 'B' && rig.state.ModelLetter[0] == 'G' && rig.state.PollStage >= 2;
    }));
    rig.state.ParameterBuffer.fill(0xEE);
    const ParameterBytes before = rig.state.ParameterBuffer;
    ASSERT_TRUE(rig.transfer.UPLOAD1Click());
    // Near the end its answers take their time, so that a read is with the
    // controller, its answer still to come, whenever the test looks.
    ASSERT_TRUE(PumpUntil([&] { return rig.state.UploadIndex >= 210; }));
    rig.bus.Edit(2, [](Station& s) { s.Faults().Delay = std::chrono::milliseconds(100); });
    // At about 85 %, with one of its reads out (and with the controller),
    // DEVICE 2 is cancelled.
    ASSERT_TRUE(PumpUntil([&] {
        return rig.state.UploadIndex >= 218 && rig.state.RequestOutstanding &&
               rig.state.SentKind == RequestKind::Upload &&
               rig.bus.Log().Records().size() == rig.state.ExecCount[0] + rig.state.ExecCount[1];
    }));
    rig.engine.Slots.RunBt0Click(1);
    EXPECT_EQ(rig.state.SelectedSlot, 0);
    // That read's answer comes, then DEVICE 1 is polled.
    const size_t cancelled = rig.bus.Log().Records().size();
    ASSERT_TRUE(PumpUntil([&] { return rig.bus.Log().Records().size() >= cancelled + 3; }));
    const auto log = rig.bus.Log().Records();
    for (size_t i = cancelled; i < log.size(); ++i) EXPECT_EQ(log[i].Station, 1);
    EXPECT_EQ(rig.state.ParameterBuffer, before);
    ASSERT_EQ(rig.view.told.size(), 1u);
    EXPECT_EQ(rig.view.told[0].Text, "DEVICE 2 was disconnected: the transfer was stopped.");
    EXPECT_FALSE(rig.view.Enabled(MonitorMenu::DOWNLOAD1));
    EXPECT_FALSE(rig.view.progressVisible);
    EXPECT_EQ(rig.state.ErrorCount[1], 0u);
}

TEST(BufferLink, ADownloadStepTheControllerDoesNotTakeEndsTheDownloadAndPollingGoesOn) {
    const struct Case {
        const char* what;
        bool altered;
        const char* answer;
    } cases[] = {
        {"an altered echo", true, "Writing data compare fail !!!"},
        {"an exception reply", false, "Write error : illegal data     !!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BufferLink rig;
        rig.AddController(1, ControllerModel::C);
        rig.Connect(0x0110);
        auto& b = rig.state.ParameterBuffer;
        Fill(b, 'C');
        rig.bus.Edit(1, [&](Station& s) {
            if (c.altered)
                s.Faults().AlteredEcho = true;
            else
                s.Faults().Exception = 3;
        });
        const size_t from = rig.bus.Log().Records().size();
        ASSERT_TRUE(rig.transfer.DOWNLOAD1Click(false, rig.dialogs));
        ASSERT_TRUE(PumpUntil([&] { return !rig.state.DownloadActive; }));
        // The first step, four times in a row.
        int unlocks = 0;
        const std::vector<RequestRecord> writes = rig.Writes(from, unlocks);
        ASSERT_EQ(writes.size(), 4u);
        for (const RequestRecord& w : writes) {
            EXPECT_EQ(w.Address, 0x4717);
            EXPECT_EQ(w.Value, (b[12] & 0x7F) | 1);
        }
        ASSERT_EQ(rig.view.told.size(), 1u);
        EXPECT_EQ(rig.view.told[0].Text,
                  std::string("Writing the parameters stopped at step 1 of 27 (register 0x4717): the controller "
                              "answered \"") +
                      c.answer +
                      "\". What was written before stays written: the controller holds part of the buffer.");
        EXPECT_FALSE(rig.view.progressVisible);
        EXPECT_TRUE(rig.state.SlotRunning[0]);
        // Polling goes on, and the page is read again.
        EXPECT_TRUE(PumpUntil([&] { return rig.state.PollStage >= 15; }));
        EXPECT_EQ(rig.Writes(from, unlocks).size(), 4u);
        EXPECT_TRUE(LinkParts::Shown().empty());
    }
}

TEST(BufferLink, AnUploadWithOneAnswerComingLateHoldsEachWordOfTheController) {
    BufferLink rig;
    rig.AddController(1, ControllerModel::G);
    // Every word of the image its own: register r holds r * 3 + 1 (but
    // those the controller keeps for itself).
    std::vector<uint16_t> registers;
    for (uint16_t r = 0x1001; r <= 0x103C; ++r) registers.push_back(r);
    for (uint16_t r = 0x1100; r <= 0x112F; ++r) registers.push_back(r);
    rig.bus.Edit(1, [&](Station& s) {
        for (uint16_t r : registers) s.Registers().Set(r, static_cast<uint16_t>(r * 3 + 1));
    });
    rig.Connect(0x0160);
    rig.HoldNextAnswer(1, 0x1105, std::chrono::milliseconds(300));
    ASSERT_TRUE(rig.transfer.UPLOAD1Click());
    ASSERT_TRUE(PumpUntil([&] {
        rig.TimeOutHeldAnswer();
        return !rig.view.told.empty();
    }, std::chrono::seconds(30)));
    EXPECT_TRUE(rig.TimeOutHeldAnswer());
    EXPECT_EQ(rig.view.told[0].Text, "RUG V1.60 parameters successful upload into buffer");
    const auto& b = rig.state.ParameterBuffer;
    for (size_t i = 0; i < registers.size(); ++i)
        EXPECT_EQ(b[2 * i] | b[2 * i + 1] << 8, rig.bus.Register(1, registers[i])) << std::hex << registers[i];
    // Each register was read once, in order, but the late one: once more
    // when the line was quiet again.
    std::vector<uint16_t> read;
    for (const RequestRecord& r : rig.bus.Log().Records())
        if (r.Function == 0x03 && r.Address >= 0x1001 && r.Address <= 0x112F) read.push_back(r.Address);
    ASSERT_EQ(read.size(), registers.size() + 1);
    size_t k = 0;
    for (size_t i = 0; i < registers.size(); ++i) {
        EXPECT_EQ(read[k++], registers[i]);
        if (registers[i] == 0x1105) {
            EXPECT_EQ(read[k++], 0x1105);
        }
    }
    EXPECT_TRUE(LinkParts::Shown().empty());
}

TEST(BufferLink, AControllerThatFallsSilentMidDownloadIsToldWithTheStepAndWhatItHolds) {
    BufferLink rig;
    rig.AddController(1, ControllerModel::C);
    rig.Connect(0x0110);
    Fill(rig.state.ParameterBuffer, 'C');
    const size_t from = rig.bus.Log().Records().size();
    ASSERT_TRUE(rig.transfer.DOWNLOAD1Click(false, rig.dialogs));
    int unlocks = 0;
    ASSERT_TRUE(PumpUntil([&] { return rig.Writes(from, unlocks).size() >= 5; }));
    rig.SilenceUntilDropped(1, 0);
    // The step the controller stopped at: the first write it did not answer.
    const std::vector<RequestRecord> writes = rig.Writes(from, unlocks);
    size_t taken = 0;
    while (taken < writes.size() && writes[taken].Answered) ++taken;
    ASSERT_LT(taken, writes.size());
    char reg[8];
    std::snprintf(reg, sizeof reg, "%04X", writes[taken].Address);
    ASSERT_EQ(rig.view.told.size(), 1u);
    EXPECT_EQ(rig.view.told[0].Text, "DEVICE 1 does not answer and was disconnected: Writing the parameters stopped at "
                                     "step " + std::to_string(taken + 1) + " of 27 (register 0x" + reg +
                                         "). What was written before stays written: the controller holds part of "
                                         "the buffer.");
    EXPECT_FALSE(rig.state.DownloadActive);
    EXPECT_FALSE(rig.view.progressVisible);
}
