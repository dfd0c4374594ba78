// The parameter buffer's upload and download on a fake line: how each
// starts (and what keeps it from starting), an upload that does not bring
// every byte, and a download step by step, to one controller or to all.
#include "monitor/buffer_transfer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/message_strings.h"
#include "tests/monitor/fake_dialogs.h"
#include "tests/monitor/slots_driver.h"

namespace {
// Model indices of the identify answer.
constexpr uint16_t IndexOf(uint8_t Model) { return Model == 'G' ? 6 : Model - 'A'; }

// Slot 0 runs a controller of the model at station 1, identified and polled.
struct TransferRig : SlotsDriver {
    explicit TransferRig(uint8_t Model) {
        transfer.InstallHooks(hooks);
        Slots().RunBt0Click(0);
        // Model 'C': security state 8, transfers allowed.
        Identify(IndexOf(Model), Model == 'C' ? std::vector<uint16_t>{8 << 3} : std::vector<uint16_t>{0, 1});
        state.EditAllowed[0] = 1;
        state.Mirror.Slot = 0;
        state.Mirror.Complete = true;
    }

    // The poll that is out is answered; the request after it goes.
    void AnswerPoll() {
        EXPECT_EQ(Last().Function, 0x03);
        Answer();
    }
    void AnswerUpload(int Index, int Value) { Answer({static_cast<uint16_t>(Index << 8 | Value)}); }
    bool Download(bool Broadcast) { return transfer.DOWNLOAD1Click(Broadcast, dialogs); }

    BufferTransfer transfer{state, view};
    FakeDialogs dialogs;
};

std::string Asked(const char* Question) { return std::string(Question) + " / " + MsgModelConfirmCaption; }
}  // namespace

TEST(BufferTransfer, AnUploadReadsEachModelsRegisterAfterItsChecks) {
    const struct Case {
        uint8_t model;
        uint16_t editAllowed;
        std::vector<Sent> first;  // what goes after the poll that was out
        const char* told;
    } cases[] = {
        {'A', 1, {{1, 0x06, 0x471B, 0x7E51}, {1, 0x03, 0x472F, 1}}, nullptr},
        {'A', 0, {}, MsgEnableComWriteFirst},
        {'B', 255, {{1, 0x03, 0x474C, 1}}, nullptr},
        {'C', 0, {{1, 0x03, 0x474C, 1}}, nullptr},
        {'G', 1, {{1, 0x03, 0x1001, 1}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        TransferRig rig(c.model);
        rig.state.EditAllowed[0] = c.editAllowed;
        rig.state.UploadIndex = 9;
        const bool started = rig.transfer.UPLOAD1Click();
        EXPECT_EQ(started, c.told == nullptr);
        if (c.told) {
            ASSERT_EQ(rig.view.told.size(), 1u);
            EXPECT_EQ(rig.view.told[0].Text, c.told);
            EXPECT_FALSE(rig.state.UploadRequest);
            EXPECT_FALSE(rig.view.progressVisible);
            continue;
        }
        EXPECT_TRUE(rig.view.progressVisible);
        EXPECT_EQ(rig.view.progress, 0);
        EXPECT_EQ(rig.state.UploadIndex, 0);
        rig.AnswerPoll();
        for (const Sent& s : c.first) {
            EXPECT_EQ(rig.Last(), s);
            if (s.Function == 0x06) rig.Echo();
        }
    }
    // Nothing starts while no slot runs.
    TransferRig idle('B');
    idle.Slots().RunBt0Click(0);
    EXPECT_FALSE(idle.transfer.UPLOAD1Click());
    EXPECT_FALSE(idle.Download(false));
}

TEST(BufferTransfer, AnUploadMissingAnIndexOrStoppedHalfWayLeavesTheBuffer) {
    TransferRig rig('B');
    rig.state.ParameterBuffer.fill(0xEE);
    const auto before = rig.state.ParameterBuffer;
    ASSERT_TRUE(rig.transfer.UPLOAD1Click());
    rig.AnswerPoll();
    // Index 5 comes twice and index 6 never, however long the image is read
    // round: twice round is enough.
    for (int i = 0; i < 511; ++i) rig.AnswerUpload(i % 256 == 6 ? 5 : i % 256, i % 256);
    EXPECT_TRUE(rig.view.told.empty());
    rig.AnswerUpload(5, 0);
    ASSERT_EQ(rig.view.told.size(), 1u);
    EXPECT_EQ(rig.view.told[0].Text, MsgUploadIncomplete);
    EXPECT_EQ(rig.state.ParameterBuffer, before);
    EXPECT_FALSE(rig.state.UploadActive);
    EXPECT_FALSE(rig.view.progressVisible);
    EXPECT_FALSE(rig.view.Enabled(MonitorMenu::DOWNLOAD1));
    EXPECT_NE(rig.Last().Register, 0x474C);  // polling goes on

    // Refused four times half way: the buffer keeps what it had.
    rig.view.told.clear();
    ASSERT_TRUE(rig.transfer.UPLOAD1Click());
    rig.AnswerPoll();
    for (int i = 0; i < 100; ++i) rig.AnswerUpload(i, 0x11);
    for (int k = 0; k < 4; ++k) rig.Deliver(rig.Frame({1, 0x83, 0x02}));
    ASSERT_EQ(rig.view.told.size(), 1u);
    EXPECT_EQ(rig.view.told[0].Text,
              "The parameter upload stopped at step 101 of 256 (register 0x474C): the controller answered \" Read "
              "error : illegal address  !!!\". The buffer was left as it was.");
    EXPECT_EQ(rig.state.ParameterBuffer, before);

    // A whole upload, its indices from 200 on round the image, is taken.
    rig.view.told.clear();
    rig.state.FirmwareVersion[0] = 0x0160;
    ASSERT_TRUE(rig.transfer.UPLOAD1Click());
    rig.AnswerPoll();
    for (int i = 0; i < 256; ++i) rig.AnswerUpload((200 + i) % 256, (200 + i) % 256 ^ 0x3C);
    for (int n = 0; n < 256; ++n) EXPECT_EQ(rig.state.ParameterBuffer[n], n ^ 0x3C);
    EXPECT_EQ(rig.state.ParameterBuffer[259], static_cast<uint8_t>('B' + 0x01 + 0x60));
    EXPECT_EQ(rig.state.BufferStation, 1);
    ASSERT_EQ(rig.view.told.size(), 1u);
    EXPECT_EQ(rig.view.told[0].Caption, MsgUploadDoneCaption);

    // An index whose answer was lost comes round again: the read goes on
    // until it has, and the upload is whole.
    rig.view.told.clear();
    ASSERT_TRUE(rig.transfer.UPLOAD1Click());
    rig.AnswerPoll();
    for (int i = 0; i < 256; ++i)
        if (i != 9) rig.AnswerUpload(i, i ^ 0x5A);
    EXPECT_TRUE(rig.view.told.empty());
    EXPECT_EQ(rig.Last().Register, 0x474C);
    for (int i = 0; i < 10; ++i) rig.AnswerUpload(i, i ^ 0x5A);
    for (int n = 0; n < 256; ++n) EXPECT_EQ(rig.state.ParameterBuffer[n], n ^ 0x5A);
    ASSERT_EQ(rig.view.told.size(), 1u);
    EXPECT_EQ(rig.view.told[0].Caption, MsgUploadDoneCaption);
}

TEST(BufferTransfer, ADownloadStartsOnlyAfterItsChecksAndQuestions) {
    const std::string broadcast = Asked(MsgConfirmBroadcast), other = Asked(MsgConfirmModelMismatch);
    const struct Case {
        const char* what;
        uint8_t device, buffer;
        bool all;
        uint16_t editAllowed;
        int svControl;
        bool yes;
        std::vector<std::string> asked;
        const char* told;
        bool started;
    } cases[] = {
        {"the same model", 'B', 'B', false, 1, 0, true, {}, nullptr, true},
        {"another model, Yes", 'B', 'C', false, 1, 0, true, {other}, nullptr, true},
        {"another model, No", 'B', 'C', false, 1, 0, false, {other}, nullptr, false},
        {"writes off", 'B', 'B', false, 0, 0, true, {}, MsgEnableComWriteFirst, false},
        {"writes off on model C", 'C', 'C', false, 0, 0, true, {}, nullptr, true},
        {"to all, Yes", 'A', 'A', true, 1, 0, true, {broadcast}, nullptr, true},
        {"to all, No", 'A', 'A', true, 1, 0, false, {broadcast}, nullptr, false},
        {"to all, another model", 'A', 'G', true, 1, 0, true, {broadcast, other}, nullptr, true},
        {"to all, writes off", 'A', 'A', true, 0, 0, true, {}, MsgEnableComWriteFirst, false},
        {"model G in ramp/soak", 'G', 'G', false, 1, 2, true, {}, MsgSwitchSvControl, false},
        {"model G with remote SV", 'G', 'G', false, 1, 3, true, {}, MsgSwitchSvControl, false},
        {"model G with slope SV", 'G', 'G', false, 1, 1, true, {}, nullptr, true},
        {"model G in ramp/soak, to all", 'G', 'G', true, 1, 2, true, {broadcast}, nullptr, true},
        {"model G, its page not read yet", 'G', 'G', false, 1, 0, true, {}, MsgPageNotRead, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransferRig rig(c.device);
        rig.state.ParameterBuffer[256] = c.buffer;
        rig.state.EditAllowed[0] = c.editAllowed;
        rig.state.Mirror.SvControl = c.svControl;
        rig.state.Mirror.Complete = c.told != MsgPageNotRead;
        rig.dialogs.yes = c.yes;
        EXPECT_EQ(rig.Download(c.all), c.started);
        EXPECT_EQ(rig.dialogs.asked, c.asked);
        EXPECT_EQ(rig.state.DownloadActive, c.started);
        EXPECT_EQ(rig.state.BroadcastActive, c.started && c.all);
        EXPECT_EQ(rig.view.progressVisible, c.started);
        ASSERT_EQ(rig.view.told.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(rig.view.told[0].Text, c.told);
        }
    }
}

TEST(BufferTransfer, NeitherStartsWhileAnotherTransferRunsNorADownloadOverAWaitingWrite) {
    const struct {
        const char* what;
        bool MonitorState::*running;
    } cases[] = {
        {"upload", &MonitorState::UploadActive},
        {"download", &MonitorState::DownloadActive},
        {"ramp/soak read", &MonitorState::RampReadActive},
        {"ramp/soak write", &MonitorState::RampWriteRequest},
        {"menu read all", &MonitorState::MenuReadAllRequest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TransferRig rig('B');
        rig.state.ParameterBuffer[256] = 'B';
        rig.state.*c.running = true;
        rig.state.UploadIndex = 17;
        EXPECT_FALSE(rig.transfer.UPLOAD1Click());
        EXPECT_FALSE(rig.Download(false));
        EXPECT_EQ(rig.state.UploadIndex, 17);
        EXPECT_FALSE(rig.state.UploadRequest);
        EXPECT_EQ(rig.state.DownloadActive, c.running == &MonitorState::DownloadActive);
        ASSERT_EQ(rig.view.told.size(), 2u);
        for (const auto& told : rig.view.told) EXPECT_EQ(told.Text, MsgTransferRunning);
    }
    // A change typed a moment before still goes out as typed.
    TransferRig rig('B');
    rig.state.ParameterBuffer[256] = 'B';
    rig.state.WriteRegister = 0x4723;
    rig.state.WriteValue = 1;
    rig.state.WritePending = true;
    EXPECT_FALSE(rig.Download(false));
    ASSERT_EQ(rig.view.told.size(), 1u);
    EXPECT_EQ(rig.view.told[0].Text, MsgWriteWaiting);
    EXPECT_EQ(rig.state.WriteRegister, 0x4723);
    EXPECT_EQ(rig.state.WriteValue, 1);
    // Reading the buffer takes no pending write.
    EXPECT_TRUE(rig.transfer.UPLOAD1Click());
}

TEST(BufferTransfer, ADownloadWritesStepByStepAndEndsWithThePageReadAgain) {
    TransferRig rig('C');
    for (int n = 0; n < 256; ++n) rig.state.ParameterBuffer[n] = static_cast<uint8_t>(n);
    rig.state.ParameterBuffer[15] = 1;  // 0x4702 and 0x4703 left out
    rig.state.ParameterBuffer[256] = 'C';
    ASSERT_TRUE(rig.Download(false));
    // A file opened while the download runs does not mix in.
    rig.state.ParameterBuffer.fill(0xFF);
    rig.AnswerPoll();
    std::vector<Sent> writes;
    while (rig.Last().Function == 0x06 && writes.size() < 30) {
        writes.push_back(rig.Last());
        if (writes.size() == 10) {
            EXPECT_EQ(rig.view.progress, 9 * 1000 / 27);
        }
        rig.Echo();
    }
    ASSERT_EQ(writes.size(), 25u);
    EXPECT_EQ(writes[0], (Sent{1, 0x06, 0x4717, (12 & 0x7F) | 1}));
    EXPECT_EQ(writes[9], (Sent{1, 0x06, 0x4701, 24 << 8 | 25}));
    EXPECT_EQ(writes[24], (Sent{1, 0x06, 0x4714, 38 << 8 | 39}));
    EXPECT_FALSE(rig.state.DownloadActive);
    EXPECT_FALSE(rig.state.WritePending);
    EXPECT_FALSE(rig.view.progressVisible);
    EXPECT_EQ(rig.view.progress, 0);
    // The page of the selected controller is read again at the next decision.
    for (int k = 0; k < 20 && rig.Last().Register != 0x4720; ++k) rig.Answer();
    EXPECT_EQ(rig.Last(), (Sent{1, 0x03, 0x4720, 8}));
}

TEST(BufferTransfer, AnImageWriteNotTakenAfterItsUnlockEndsTheDownloadAtTheFourthTry) {
    // The write after a good unlock is answered with another value, or the
    // unlock itself is: each try of the step counts, its unlock with it.
    for (bool unlockRefused : {false, true}) {
        SCOPED_TRACE(unlockRefused);
        TransferRig rig('B');
        rig.state.FirmwareVersion[0] = 0x0160;
        rig.state.ParameterBuffer[256] = 'B';
        ASSERT_TRUE(rig.Download(false));
        rig.AnswerPoll();
        // The steps before taken; at V1.60 the first image write is step 39.
        while (rig.Last().Register != 0x472A) rig.Echo();
        std::vector<Sent> tries;
        for (int k = 0; k < 12 && rig.state.DownloadActive; ++k) {
            tries.push_back(rig.Last());
            const bool refuse = unlockRefused == (rig.Last().Register == 0x472A);
            if (refuse)
                rig.Deliver(rig.Frame({1, 0x86, 3}));
            else
                rig.Echo();
        }
        EXPECT_FALSE(rig.state.DownloadActive);
        EXPECT_FALSE(rig.state.WritePending || rig.state.UnlockPending);
        const Sent unlock{1, 0x06, 0x472A, 0x7E51}, image{1, 0x06, 0x474C, 124 << 8};
        const std::vector<Sent> expected =
            unlockRefused ? std::vector<Sent>(4, unlock)
                          : std::vector<Sent>{unlock, image, unlock, image, unlock, image, unlock, image};
        EXPECT_EQ(tries, expected);
        ASSERT_EQ(rig.view.told.size(), 1u);
        EXPECT_EQ(rig.view.told[0].Text,
                  std::string("Writing the parameters stopped at step 39 of 99 (register 0x") +
                      (unlockRefused ? "472A" : "474C") +
                      "): the controller answered \"Write error : illegal data     !!!\". What was written before "
                      "stays written: the controller holds part of the buffer.");
        EXPECT_FALSE(rig.view.progressVisible);
        // Polling goes on.
        EXPECT_EQ(rig.Last().Function, 0x03);
    }
}

TEST(BufferTransfer, ABroadcastStepEndsByTheSilenceThatFollowsIt) {
    TransferRig rig('B');
    rig.state.FirmwareVersion[0] = 0x0160;
    rig.state.ParameterBuffer[256] = 'B';
    ASSERT_TRUE(rig.Download(true));
    rig.AnswerPoll();
    std::vector<Sent> sent;
    while (rig.Last().Station == 0 && sent.size() < 200) {
        sent.push_back(rig.Last());
        EXPECT_EQ(rig.state.MonitorReplyTicks, 5);
        rig.TimeOut();
    }
    // 92 writes, 54 of them into the image, each after its own unlock.
    ASSERT_EQ(sent.size(), 146u);
    int unlocks = 0;
    for (size_t k = 0; k < sent.size(); ++k) {
        if (sent[k].Register != 0x472A) continue;
        ++unlocks;
        EXPECT_EQ(sent[k].Data, 0x7E51);
        ASSERT_LT(k + 1, sent.size());
        EXPECT_EQ(sent[k + 1].Register, 0x474C);
    }
    EXPECT_EQ(unlocks, 54);
    EXPECT_EQ(sent.back().Register, 0x4726);
    EXPECT_FALSE(rig.state.DownloadActive);
    EXPECT_FALSE(rig.state.BroadcastActive);
    EXPECT_FALSE(rig.state.WritePending);
    EXPECT_FALSE(rig.state.UnlockPending);
    EXPECT_EQ(rig.state.ErrorCount[0], 0u);
    // Polling goes on at the controller's own station.
    EXPECT_EQ(rig.Last().Station, 1);
    EXPECT_EQ(rig.Last().Function, 0x03);
}
