/*
 * Drives FwConversation through a Port1Router the way the port would feed it. Load builds an image
 * and a fresh conversation, Start and SendStep produce the frames to send, and Reply or TimeOut
 * pass what came back through the router into EvaluateStep. The tests check each frame, the wait
 * in ticks, notes, progress and the success display mode. They also check that every fault ends at
 * FwFailureStep with its text, and that erase time-outs lengthen the wait.
 */
#include "tools/firmware/fw_conversation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/message_strings.h"
#include "tests/tools/firmware_files.h"

namespace {
using Bytes = std::vector<uint8_t>;
using Kind = FwOutcome::Kind;
// Load stores this handle as FwTimer, so TimerExpired(FwHandle) completes the firmware reply as a
// time-out.
constexpr uint16_t FwHandle = 9;

// Only the string's characters are kept, without a terminating zero.
Bytes Text(const std::string& S) { return Bytes(S.begin(), S.end()); }

// The conversation over the router, on a line in ASCII: each reply goes
// through the router as the port would bring it.
class Conversation : public testing::Test {
protected:
    void Load(uint8_t Model, int Records) {
        FirmwareDraft draft;
        draft.Model = Model;
        draft.Records = SampleRecords(Records);
        const Bytes file = FirmwareFileBytes(draft);
        // The draft is not keyed, so key 0 loads it. emplace replaces any earlier conversation,
        // but the router and its state stay the same across Loads.
        image = LoadFirmwareRecords(file, *ReadFirmwareHeader(file), 0).Image;
        conv.emplace(router.State(), image, 1);
        router.State().FwTimer = FwHandle;
    }

    FwOutcome Reply(const Bytes& B) {
        router.Expect(Port1Tool::Firmware);
        // The bytes must complete the firmware reply in a single call; the router's result and
        // reply are then judged by the conversation.
        EXPECT_EQ(router.Received(B).Done, Port1Tool::Firmware);
        return conv->EvaluateStep(router.State().Port1Result, router.Reply(Port1Tool::Firmware));
    }
    FwOutcome TimeOut() {
        router.Expect(Port1Tool::Firmware);
        EXPECT_EQ(router.TimerExpired(FwHandle).Done, Port1Tool::Firmware);
        return conv->EvaluateStep(router.State().Port1Result, router.Reply(Port1Tool::Firmware));
    }

    int Step() const { return router.State().FwStep; }
    int Ticks() const { return router.State().FwReplyTicks; }

    // What a good controller answers to the frame sent at this step.
    Bytes GoodReply(const Bytes& Sent) const {
        // Before FwSwitchStep the ASCII line is echoed. Otherwise the reply reuses the sent
        // command byte, Sent[1], with status 0; for example, erase 01 03 01 01 06 gets a reply
        // with command 0x03.
        if (Step() < FwSwitchStep) return Sent;
        if (Step() == FwOptionStep) return BootLoaderFrame(0x05, Bytes{0xE5, 0xC7});
        if (Step() == FwSevenStep) return BootLoaderFrame(0x07, Bytes{0, 0});
        return BootLoaderFrame(Sent[1], Bytes{0});
    }

    // Runs with good answers until FwStep is Until; the last outcome.
    FwOutcome RunTo(int Until) {
        FwOutcome out = conv->Start();
        // Stops at Until or at any outcome other than Send. A SwitchLine needs SendStep to carry
        // on, unless Until has been reached.
        while (Step() != Until && out.What == Kind::Send) {
            out = Reply(GoodReply(out.Frame));
            if (out.What == Kind::SwitchLine && Step() != Until) out = conv->SendStep();
        }
        return out;
    }

    CommSettings settings;
    Port1Router router{settings};
    FirmwareImage image;
    std::optional<FwConversation> conv;
};

TEST_F(Conversation, ADorIsUnlockedSwitchedAndWrittenRecordByRecord) {
    Load(FwModelDor, 3);
    FwOutcome out = conv->Start();
    ASSERT_EQ(out.What, Kind::Send);
    // A DOR begins with ASCII lines ending in CR LF, and echoing each one moves it on.
    EXPECT_EQ(out.Frame, Text(":0106472A7E51B9\r\n"));
    EXPECT_EQ(Ticks(), 36);
    out = Reply(out.Frame);
    EXPECT_EQ(out.Frame, Text(":0106474F3C9691\r\n"));
    out = Reply(out.Frame);
    EXPECT_EQ(out.What, Kind::SwitchLine);
    EXPECT_EQ(Step(), FwOptionStep);

    out = conv->SendStep();
    // A binary frame's last byte is the low byte of the sum of the bytes before it: 01 + 05 + 00 =
    // 06.
    EXPECT_EQ(out.Frame, (Bytes{0x01, 0x05, 0x00, 0x06}));
    EXPECT_EQ(Ticks(), 9);
    EXPECT_EQ(out.Note, (FwNote{MsgReadingOptionByte, FwColour::Lime}));
    // 1 + 5 + 2 + 0xE5 + 0xC7 = 0x1B4, so the sum byte is B4.
    out = Reply({0x01, 0x05, 0x02, 0xE5, 0xC7, 0xB4});
    EXPECT_EQ(out.Frame, (Bytes{0x01, 0x03, 0x01, 0x01, 0x06}));
    EXPECT_EQ(Ticks(), 1080);
    EXPECT_EQ(out.Note, (FwNote{MsgEraseSector, FwColour::Yellow}));
    EXPECT_EQ(out.Progress, 0);
    out = Reply(GoodReply(out.Frame));
    EXPECT_EQ(out.Frame, (Bytes{0x01, 0x07, 0x00, 0x08}));
    EXPECT_FALSE(out.Note);

    // Each record: 01 01 n, L, address, data, its checksum, the sum.
    for (int r = 0; r < 3; ++r) {
        out = Reply(GoodReply(out.Frame));
        ASSERT_EQ(out.What, Kind::Send);
        Bytes record = SlotBytes(SampleRecords(3)[static_cast<size_t>(r)]);
        record.pop_back();
        EXPECT_EQ(out.Frame, BootLoaderFrame(0x01, record)) << r;
        EXPECT_EQ(Ticks(), 180);
        // Progress is taken before each record is written: 0, 33 and 66 for three records.
        EXPECT_EQ(out.Progress, r * 100 / 3);
        if (r == 0)
            EXPECT_EQ(out.Note, (FwNote{MsgWriteDataToRom, FwColour::Yellow}));
        else
            EXPECT_FALSE(out.Note);
    }
    out = Reply(GoodReply(out.Frame));
    const int sum = image.FwProgramChecksum;
    // The verify frame sends the program checksum low byte first, while the file header stores it
    // high byte first. Its sum is 01 + 06 + 02 = 9 plus both checksum bytes.
    EXPECT_EQ(out.Frame, (Bytes{0x01, 0x06, 0x02, static_cast<uint8_t>(sum & 0xFF), static_cast<uint8_t>(sum >> 8),
                                static_cast<uint8_t>((sum & 0xFF) + (sum >> 8) + 9)}));
    EXPECT_EQ(Ticks(), 36);
    EXPECT_EQ(out.Progress, 100);
    EXPECT_EQ(out.Note, (FwNote{MsgVerifyMemoryChecksum, FwColour::Lime}));
    out = Reply(GoodReply(out.Frame));
    EXPECT_EQ(out.What, Kind::Success);
    // A DOR ends with display mode 254, while a ZUR ends with 255.
    EXPECT_EQ(out.DispMode, 254);
    EXPECT_EQ(out.Note, (FwNote{MsgProgramUpdateSuccess, FwColour::Lime}));
    EXPECT_EQ(Step(), FwSuccessStep);
}

TEST_F(Conversation, AZurStartsAtItsBootLoaderAndEndsWithTheRepowerBox) {
    Load(FwModelZur, 1);
    // A ZUR has no ASCII unlock, so its first frame reads the option byte.
    EXPECT_EQ(conv->Start().Frame, (Bytes{0x01, 0x05, 0x00, 0x06}));
    const FwOutcome out = RunTo(FwSuccessStep);
    EXPECT_EQ(out.What, Kind::Success);
    EXPECT_EQ(out.DispMode, 255);
}

TEST_F(Conversation, ADorThatDoesNotAnswerItsUnlockGoesOnToTheBootLoader) {
    for (const int silentAt : {FwUnlockStep, FwEnableStep}) {
        Load(FwModelDor, 1);
        RunTo(silentAt);
        // Silence at the unlock or enable step is no fault; the line still switches to the boot
        // loader.
        EXPECT_EQ(TimeOut().What, Kind::SwitchLine) << silentAt;
        EXPECT_EQ(Step(), FwOptionStep);
    }
}

TEST_F(Conversation, EachFaultEndsTheUpdateWithItsText) {
    const struct {
        const char* What;
        uint8_t Model;
        int At;
        Bytes Reply;  // empty: no reply at all
        const char* Text;
    } cases[] = {
        {"altered echo", FwModelDor, FwEnableStep, Text(":0106474F3C9790\r\n"), MsgEnableFlashFail},
        {"no option byte", FwModelZur, FwOptionStep, {}, MsgRxTimeoutError},
        {"option byte", FwModelZur, FwOptionStep, {0x01, 0x05, 0x02, 0xE5, 0xC6, 0xB3}, MsgOptionByteIncorrect},
        {"reply sum", FwModelZur, FwOptionStep, {0x01, 0x05, 0x02, 0xE5, 0xC7, 0xB5}, MsgRxChecksumError},
        {"erase", FwModelZur, FwEraseStep, BootLoaderFrame(0x03, Bytes{0x80}), MsgEraseSectorFail},
        {"record write", FwModelZur, FwFirstRecordStep + 1, BootLoaderFrame(0x01, Bytes{0x20}), MsgWriteDataFail},
        {"no record answer", FwModelZur, FwFirstRecordStep, {}, MsgRxTimeoutError},
        {"verify", FwModelZur, FwVerifyStep, BootLoaderFrame(0x06, Bytes{0xFF}), MsgMemoryChecksumFail},
    };
    for (const auto& c : cases) {
        Load(c.Model, 2);
        RunTo(c.At);
        // An empty reply stands for silence, so the case times out instead of replying.
        const FwOutcome out = c.Reply.empty() ? TimeOut() : Reply(c.Reply);
        EXPECT_EQ(out.What, Kind::Failure) << c.What;
        EXPECT_EQ(out.Note, (FwNote{c.Text, FwColour::Red})) << c.What;
        EXPECT_EQ(Step(), FwFailureStep) << c.What;
        // The bar stays where the update got to.
        EXPECT_FALSE(out.Progress) << c.What;
    }
    // Only the high four bits of a status say failure, and only 0xFF a failed verify.
    Load(FwModelZur, 1);
    RunTo(FwEraseStep);
    // Status 0x0F has only its low four bits set, so the erase goes on.
    EXPECT_EQ(Reply(BootLoaderFrame(0x03, Bytes{0x0F})).What, Kind::Send);
    RunTo(FwVerifyStep);
    // A verify status of 0xF0 is not 0xFF, so the update succeeds.
    EXPECT_EQ(Reply(BootLoaderFrame(0x06, Bytes{0xF0})).What, Kind::Success);
}

// Each erase time-out lengthens the next attempt's wait by 1080 ticks, twice at most.
TEST_F(Conversation, EraseTimeOutsLengthenTheNextEraseUpToACap) {
    // Each Load makes a new conversation, yet the longer wait carries over through the kept router
    // state, reaching 3240 on the third and fourth time-outs.
    for (const int ticks : {1080, 2160, 3240, 3240}) {
        Load(FwModelZur, 1);
        RunTo(FwEraseStep);
        EXPECT_EQ(Ticks(), ticks);
        EXPECT_EQ(TimeOut().Note, (FwNote{MsgRxTimeoutError, FwColour::Red}));
    }
}
}  // namespace
