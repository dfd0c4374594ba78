// The device copy without a window: the package file, the plan it gives,
// the frames, and the conversation fed through the second port's router.
#include "tools/device_copy/copy_conversation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/frame_helpers.h"
#include "app/message_strings.h"
#include "app/port1_router.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/copy_packages.h"
#include "tools/device_copy/copy_line.h"
#include "tools/device_copy/copy_package.h"
#include "tools/device_copy/copy_plan.h"
#include "tools/tools_constants.h"

namespace {
using Bytes = std::vector<uint8_t>;
using Kind = CopyOutcome::Kind;
// The handle put in the router's CopyTimer by Begin; TimeOut expires this same handle, so the two
// must match.
constexpr uint16_t CopyHandle = 8;

// Goes through a real file and ReadCopyPackage, as the window does; a refused draft fails the test
// but returns an empty package so the test can go on.
CopyPackage Package(const PackageDraft& D) {
    TempDir dir("copy-package");
    WriteFileBytes(dir / "set.pac", PackageBytes(D));
    const CopyPackageRead read = ReadCopyPackage(dir / "set.pac");
    EXPECT_TRUE(read.Package);
    return read.Package.value_or(CopyPackage{});
}

Bytes Text(const std::string& S) { return Bytes(S.begin(), S.end()); }

// The format word 0x1281 has high byte 0x12 (written at byte 261 by PackageBytes) and low byte
// 0x81; only the low byte is kept as CopyLineFormat, and the source station is the draft's default
// of 5.
TEST(CopyPackageFile, TakesAWholeModelCPackageWithTheLowByteOfItsFormat) {
    TempDir dir("copy-load");
    PackageDraft draft;
    draft.LineFormatWord = 0x1281;
    WriteFileBytes(dir / "set.PAC", PackageBytes(draft));
    const CopyPackageRead read = ReadCopyPackage(dir / "set.PAC");
    ASSERT_TRUE(read.Package);
    EXPECT_EQ(read.Package->Buffer, DraftBuffer(draft));
    EXPECT_EQ(read.Package->CopyLineFormat, 0x81);
    EXPECT_EQ(read.Package->CopySourceAddress, 5);
}

TEST(CopyPackageFile, RefusesWhatItCannotCopy) {
    TempDir dir("copy-refuse");
    const Bytes good = PackageBytes({});
    Bytes wrongCheck = good;
    // One byte of an otherwise good package changed, so only its check is wrong.
    ++wrongCheck[259];
    PackageDraft modelB;
    modelB.Model = 'B';
    // The station and format the copy would leave the controller at.
    const auto leaving = [](uint8_t Station, uint16_t Format) {
        PackageDraft d;
        d.Source = Station;
        d.LineFormatWord = Format;
        return PackageBytes(d);
    };
    // A station outside 1 to 247 or a line format the copy cannot use gets the same text as a
    // damaged file; only a package of another model gets its own text.
    const struct {
        const char* Name;
        std::optional<Bytes> Content;  // nothing: no file
        const char* Text;
        const char* Caption;
    } cases[] = {
        {"short.pac", Bytes(good.begin(), good.end() - 1), "File data length or content error !", "File Error"},
        {"long.pac", [&] { Bytes b = good; b.push_back(0); return b; }(), "File data length or content error !",
         "File Error"},
        {"check.pac", wrongCheck, "File data length or content error !", "File Error"},
        {"model-b.pac", PackageBytes(modelB), MsgCopyNotModelC, "File Error"},
        {"station-0.pac", leaving(0, 0x0081), "File data length or content error !", "File Error"},
        {"station-248.pac", leaving(248, 0x0081), "File data length or content error !", "File Error"},
        {"baud-5.pac", leaving(5, 0x0051), "File data length or content error !", "File Error"},
        {"parity-3.pac", leaving(5, 0x002D), "File data length or content error !", "File Error"},
        {"rtu-7-bits.pac", leaving(5, 0x00A3), "File data length or content error !", "File Error"},
        {"missing.pac", std::nullopt, "Can't perform one of the following file operations: Open, Seek, Read",
         "File Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The missing.pac case has no content, so no file is written and the read cannot open it.
        if (c.Content) WriteFileBytes(dir / c.Name, *c.Content);
        const CopyPackageRead read = ReadCopyPackage(dir / c.Name);
        EXPECT_FALSE(read.Package);
        EXPECT_STREQ(read.Refusal.Text, c.Text);
        EXPECT_STREQ(read.Refusal.Caption, c.Caption);
    }
}

// Every step in its order, as the package's bytes give it.
std::vector<CopyWrite> AllSteps(const CopyPackage& P) {
    // PlanCopyStep returns the write for step s or a later step, so the next step asked for
    // follows the Step of the last write returned, not s + 1; this is how the output-level writes
    // drop out when byte 15 is not 2.
    std::vector<CopyWrite> steps;
    for (int s = 0; s <= CopyLastStep; s = steps.back().Step + 1) steps.push_back(PlanCopyStep(P, s));
    return steps;
}

TEST(CopyPlan, TheModelCWritesThenAddressAndFormatLast) {
    for (const uint8_t outputs : {uint8_t{2}, uint8_t{1}, uint8_t{0}}) {
        SCOPED_TRACE(outputs);
        PackageDraft draft;
        draft.OutputsByte = outputs;
        const std::vector<CopyWrite> steps = AllSteps(Package(draft));
        const std::vector<ExpectedWrite> expected = ExpectedWrites(draft);
        // Byte 15 = 2 adds the two output-level writes, at 0x4702 and 0x4703: 28 writes, otherwise
        // 26.
        EXPECT_EQ(steps.size(), outputs == 2 ? 28u : 26u);
        ASSERT_EQ(steps.size(), expected.size());
        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(steps[i].Register, expected[i].Register);
            EXPECT_EQ(steps[i].Value, expected[i].Value);
        }
        EXPECT_EQ(steps.back().Step, CopyLastStep);
    }
}

TEST(CopyPlan, TheFormatWordNamesTheSourceStation) {
    PackageDraft draft;
    draft.LineFormatWord = 0x0081;
    draft.Source = 5;
    // The value is the source station in the high byte and the format word's low byte in the low
    // byte: 5 and 0x81 give 0x0581, 247 and 0x02 give 0xF702.
    EXPECT_EQ(PlanCopyStep(Package(draft), CopyLastStep), (CopyWrite{27, 0x470B, 0x0581}));
    draft.LineFormatWord = 0x0002;
    draft.Source = 247;
    EXPECT_EQ(PlanCopyStep(Package(draft), CopyLastStep), (CopyWrite{27, 0x470B, 0xF702}));
}

TEST(CopyPlan, TheFirstFrameByteForByte) {
    // The first write is (byte 12 & 0x7F) | 1 to 0x4717; the draft's byte 12 of 0x84 gives 0x0005,
    // so station 1, function 06 reads ":01064717000596" with CR LF, and the shown text drops the
    // CR LF.
    const CopyWrite first = PlanCopyStep(Package({}), 0);
    EXPECT_EQ(CopyFrame(CommMode::Ascii, 1, first), Text(":01064717000596\r\n"));
    EXPECT_EQ(CopyFrameText(CommMode::Ascii, CopyFrame(CommMode::Ascii, 1, first)), ":01064717000596");
    const Bytes rtu = CopyFrame(CommMode::Rtu, 1, first);
    const Bytes body = {0x01, 0x06, 0x47, 0x17, 0x00, 0x05};
    // The RTU frame is the same six bytes with the CRC after them, low byte first.
    const uint16_t crc = Crc16Modbus(body);
    EXPECT_EQ(rtu, (Bytes{0x01, 0x06, 0x47, 0x17, 0x00, 0x05, static_cast<uint8_t>(crc & 0xFF),
                          static_cast<uint8_t>(crc >> 8)}));
    // The RTU text is the frame in hex digits; its first 12 characters are the six body bytes.
    EXPECT_EQ(CopyFrameText(CommMode::Rtu, rtu).substr(0, 12), "010647170005");
}

TEST(CopyPlan, TheDestinationIsAStationAddress) {
    const struct {
        const char* Text;
        std::optional<uint8_t> Station;
    } cases[] = {{"1", 1},           {"247", 247},          {"010", 10},           {"0", std::nullopt},
                 {"248", std::nullopt}, {"257", std::nullopt}, {"999", std::nullopt}, {"", std::nullopt},
                 {"1a", std::nullopt},  {"-1", std::nullopt},  {"0001", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(CopyDestAddressOf(c.Text), c.Station) << c.Text;
}

TEST(CopyLine, TheListsItemsAndThePcSettingsAmongThem) {
    // The list indices as these cases show them: baud 0 to 4 are 9600, 19200, 38400, 4800, 2400;
    // data bits 0 is 7 and 1 is 8; parity 0 odd, 1 even, 2 none; stop 0 is 1 bit and 1 is 2 bits;
    // protocol 0 ASCII and 1 RTU.
    EXPECT_EQ(LineOfChoices({0, 0, 0, 0, 0}), (CopyLine{9600, 7, pOdd, 1, CommMode::Ascii}));
    EXPECT_EQ(LineOfChoices({4, 1, 2, 1, 1}), (CopyLine{2400, 8, pNone, 2, CommMode::Rtu}));
    EXPECT_EQ(LineOfChoices({2, 1, 1, 0, 1}), (CopyLine{38400, 8, pEven, 1, CommMode::Rtu}));
    EXPECT_EQ(LineOfChoices({3, 0, 0, 0, 0}).Baud, 4800);
    EXPECT_EQ(LineOfChoices({1, 0, 0, 0, 0}).Baud, 19200);

    CommSettings pc;
    pc.ProtocolCode = 0x124;  // 9600 7E1 ASCII
    DecodeProtocolCode(pc);
    // ChoicesOf goes the other way, from decoded PC settings to indices: even parity is index 1.
    EXPECT_EQ(ChoicesOf(pc), (CopyChoices{0, 0, 1, 0, 0}));
    pc.ProtocolCode = 0x1C3;  // 38400 8N2 RTU
    DecodeProtocolCode(pc);
    EXPECT_EQ(ChoicesOf(pc), (CopyChoices{2, 1, 2, 1, 1}));
    EXPECT_EQ(LineOfChoices(ChoicesOf(pc)), (CopyLine{38400, 8, pNone, 2, CommMode::Rtu}));
}

// The conversation over the router, as the port would bring each reply.
class Conversation : public testing::Test {
protected:
    // Builds a fresh conversation for station 1 in the given framing, with the mode also set in
    // the settings the router was built over, and puts CopyHandle in the router's state so TimeOut
    // can expire it.
    void Begin(CommMode Mode, const PackageDraft& Draft = {}) {
        settings.CommMode = Mode;
        conv.emplace(Package(Draft), 1, Mode);
        router.State().CopyTimer = CopyHandle;
    }
    // The router must be told to expect a DeviceCopy reply before the bytes come; once it says the
    // copy's reply is done, its result and reply go to ReplyDone, which gives the next outcome.
    CopyOutcome Reply(const Bytes& B) {
        router.Expect(Port1Tool::DeviceCopy);
        EXPECT_EQ(router.Received(B).Done, Port1Tool::DeviceCopy);
        return conv->ReplyDone(router.State().Port1Result, router.Reply(Port1Tool::DeviceCopy));
    }
    CopyOutcome TimeOut() {
        router.Expect(Port1Tool::DeviceCopy);
        EXPECT_EQ(router.TimerExpired(CopyHandle).Done, Port1Tool::DeviceCopy);
        return conv->ReplyDone(router.State().Port1Result, router.Reply(Port1Tool::DeviceCopy));
    }

    CommSettings settings;
    Port1Router router{settings};
    // Optional, so each Begin can put a new conversation in place within one test.
    std::optional<CopyConversation> conv;
};

TEST_F(Conversation, EveryEchoMovesItOnUntilTheLastWrite) {
    for (const CommMode mode : {CommMode::Ascii, CommMode::Rtu}) {
        SCOPED_TRACE(static_cast<int>(mode));
        Begin(mode);
        CopyOutcome out = conv->Start();
        std::vector<int> progress;
        int frames = 0;
        // Each reply is the frame just sent, the echo a write gets; the loop ends at the first
        // outcome that is not Send.
        while (out.What == Kind::Send) {
            ++frames;
            progress.push_back(out.Progress.value_or(-1));
            EXPECT_EQ(out.Frame, conv->Sent());
            out = Reply(out.Frame);
        }
        EXPECT_EQ(out.What, Kind::Completed);
        EXPECT_STREQ(out.Text, "DOR Download Completed!");
        // The default draft has byte 15 = 2, so all 28 writes go.
        EXPECT_EQ(frames, 28);
        EXPECT_EQ(progress.front(), 0);
        EXPECT_EQ(progress.back(), 100);
        // Progress starts at 0, ends at 100 and never goes back.
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    }
}

TEST_F(Conversation, AnyReplyButTheEchoEndsItAtThatStep) {
    const struct {
        CommMode Mode;
        const char* Name;
        Bytes (*Make)(const Bytes& Sent);
        const char* Text;
    } cases[] = {
        {CommMode::Ascii, "one character off",
         [](const Bytes& S) {
             Bytes b = S;
             // One character of the frame is changed to another digit, so the echo no longer
             // matches what was sent.
             b[12] = b[12] == '5' ? '6' : '5';
             return b;
         },
         "CHECKSUM ERROR"},
        {CommMode::Ascii, "an exception reply", [](const Bytes&) { return Text(":01860277\r\n"); }, "CHECKSUM ERROR"},
        // A good CRC is not enough: another station's echo, or another value.
        {CommMode::Rtu, "another station",
         [](const Bytes& S) {
             // The echo's six body bytes with the station changed to 2 and a CRC made over them,
             // so the CRC itself checks.
             Bytes b(S.begin(), S.begin() + 6);
             b[0] = 2;
             const uint16_t crc = Crc16Modbus(b);
             b.push_back(static_cast<uint8_t>(crc & 0xFF));
             b.push_back(static_cast<uint8_t>(crc >> 8));
             return b;
         },
         "CHECKSUM ERROR"},
        {CommMode::Rtu, "a bad CRC",
         [](const Bytes& S) {
             Bytes b = S;
             // The last CRC byte is changed, so the CRC no longer checks.
             b.back() ^= 1;
             return b;
         },
         "CHECKSUM ERROR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Begin(c.Mode);
        CopyOutcome out = conv->Start();
        // The first echo is taken, so the failure lands on the second write and CopyStep stays 1
        // after it.
        out = Reply(out.Frame);
        ASSERT_EQ(out.What, Kind::Send);
        const CopyOutcome end = Reply(c.Make(out.Frame));
        EXPECT_EQ(end.What, Kind::Failed);
        EXPECT_STREQ(end.Text, c.Text);
        // A failed outcome carries no progress.
        EXPECT_FALSE(end.Progress);
        EXPECT_EQ(conv->CopyStep(), 1);
    }
}

TEST_F(Conversation, ATimeOutSaysSoAndATooLongReplyIsNoFrame) {
    Begin(CommMode::Ascii);
    conv->Start();
    CopyOutcome out = TimeOut();
    EXPECT_EQ(out.What, Kind::Failed);
    EXPECT_STREQ(out.Text, "Received data time out error");

    // Begin again puts a new conversation in place for the second case.
    Begin(CommMode::Ascii);
    conv->Start();
    // One byte more than the router's buffer holds, starting as an ASCII frame does, is refused as
    // received data, not as a checksum.
    Bytes tooLong(Port1State::BufferSize + 1, 'A');
    tooLong[0] = ':';
    out = Reply(tooLong);
    EXPECT_EQ(out.What, Kind::Failed);
    EXPECT_STREQ(out.Text, "RCVDATA ERROR");
}

TEST_F(Conversation, NoiseBeforeAnEchoIsNoPartOfIt) {
    // A stray byte or two before the echo, 'x' and 0x00 before an ASCII frame or 0x00 before an
    // RTU frame, still lets the echo move the copy on to step 1.
    for (const auto& [mode, noise] : {std::pair{CommMode::Ascii, Bytes{'x', 0x00}}, std::pair{CommMode::Rtu, Bytes{0x00}}}) {
        Begin(mode);
        CopyOutcome out = conv->Start();
        Bytes reply = noise;
        reply.insert(reply.end(), out.Frame.begin(), out.Frame.end());
        out = Reply(reply);
        EXPECT_EQ(out.What, Kind::Send);
        EXPECT_EQ(conv->CopyStep(), 1);
    }
}
}  // namespace
