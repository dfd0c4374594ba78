/*
 * Tests that firmware files built byte by byte with the draft helpers are read back correctly.
 * ReadFirmwareHeader parses the header and feeds the model, version and checksum texts, and
 * LoadFirmwareRecords uses that header and a key to fill the image's record slots. The tests cover
 * plain and keyed files, each kind of bad file, which refusals are ContentError and which are
 * ChecksumError, and reading the bytes from disk.
 */
#include "tools/firmware/firmware_file.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

#include "app/frame_helpers.h"
#include "tests/tools/firmware_files.h"

namespace {
using Outcome = FirmwareLoad::Outcome;

// Loads a file's records with Key. If the header cannot be read, the test fails but goes on with
// an empty FirmwareLoad instead of dereferencing an empty header.
FirmwareLoad Load(const std::vector<uint8_t>& File, int Key = 0) {
    const auto header = ReadFirmwareHeader(File);
    EXPECT_TRUE(header);
    return header ? LoadFirmwareRecords(File, *header, Key) : FirmwareLoad{};
}

// The slots hold the records as they were before the key was added.
void ExpectSlots(const FirmwareImage& Image, const std::vector<FwRecordDraft>& Records) {
    // An ASSERT in a void helper returns at once, so the loop below never indexes past the image's
    // slots.
    ASSERT_EQ(Image.FwRecordCount(), static_cast<int>(Records.size()));
    for (size_t r = 0; r < Records.size(); ++r) {
        const std::vector<uint8_t> bytes = SlotBytes(Records[r]);
        // Only the first bytes.size() bytes of each slot are compared with the draft's L, address,
        // data and checksum.
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), Image.FwRecords[r].begin())) << "record " << r;
    }
}

TEST(FirmwareFile, APlainZurFileShowsItsHeaderAndLoadsItsRecords) {
    FirmwareDraft draft;
    draft.Records = SampleRecords(3);
    // MinorLow 12 shows as the letter C, so the version reads "V3.0C".
    draft.Major = 3, draft.MinorHigh = 0, draft.MinorLow = 12;
    const std::vector<uint8_t> file = FirmwareFileBytes(draft);
    const auto header = ReadFirmwareHeader(file);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->Model, FirmwareModel::Zur);
    EXPECT_FALSE(header->Keyed);
    EXPECT_EQ(ModelText(*header), "ZUR");
    EXPECT_EQ(VersionText(*header), "V3.0C");
    const int sum = ProgramChecksumOf(draft.Records);
    // The checksum text is the program sum's high byte, a space, then its low byte, both in hex.
    EXPECT_EQ(ChecksumText(*header), ByteToHex(static_cast<uint8_t>(sum >> 8)) + " " + ByteToHex(static_cast<uint8_t>(sum & 0xFF)));

    const FirmwareLoad load = Load(file);
    EXPECT_EQ(load.Result, Outcome::Ready);
    EXPECT_EQ(load.Image.FwModelV, FirmwareModel::Zur);
    EXPECT_EQ(load.Image.FwProgramChecksum, sum);
    ExpectSlots(load.Image, draft.Records);
}

TEST(FirmwareFile, TheModelByteNamesTheModel) {
    // A model byte of 13 still gives a readable header, but its records are refused with
    // ContentError.
    for (const auto& [byte, text] : {std::pair<uint8_t, const char*>{11, "ZUR"}, {12, "DOR"}, {13, "UnKnow"}}) {
        FirmwareDraft draft;
        draft.Model = byte;
        draft.Records = SampleRecords(1);
        const std::vector<uint8_t> file = FirmwareFileBytes(draft);
        EXPECT_EQ(ModelText(*ReadFirmwareHeader(file)), text);
        EXPECT_EQ(Load(file).Result, byte == 13 ? Outcome::ContentError : Outcome::Ready) << text;
    }
}

// Key 4213: records 0 and 1 lose 42 per byte, records 2-4 lose 13.
TEST(FirmwareFile, AKeyedFileLosesEachHalfsPartOfTheKey) {
    FirmwareDraft draft;
    draft.Model = FwModelDor;
    draft.Records = SampleRecords(5, 31);
    draft.Keyed = true;
    draft.Key = 4213;
    const std::vector<uint8_t> file = FirmwareFileBytes(draft);
    // Trace: five records give n / 2 = 2, so records 0 and 1 get 42. Byte 1 of record 0 is its
    // address high byte, 0x80, and L at byte 0 is left unkeyed.
    EXPECT_EQ(file[FwHeaderSize + 1], (0x80 + 42) & 0xFF);
    // A 31-byte record fills 1 + 2 + 31 + 1 = 35 bytes, so record 2 starts 70 bytes after the
    // header. Its address 0x803E has high byte 0x80, raised by 13.
    EXPECT_EQ(file[FwHeaderSize + 2 * 35 + 1], 0x80 + 13);
    EXPECT_TRUE(ReadFirmwareHeader(file)->Keyed);

    const FirmwareLoad load = Load(file, 4213);
    EXPECT_EQ(load.Result, Outcome::Ready);
    EXPECT_EQ(load.Image.FwModelV, FirmwareModel::Dor);
    ExpectSlots(load.Image, draft.Records);
    // Any other key fails a record's sum.
    for (const int wrong : {0, 4212, 4313, 1342}) EXPECT_EQ(Load(file, wrong).Result, Outcome::ContentError) << wrong;
}

TEST(FirmwareFile, ABadFileIsRefusedAndLoadsNothing) {
    const auto draft = [](auto Change) {
        FirmwareDraft s;
        s.Records = SampleRecords(3);
        Change(s);
        return FirmwareFileBytes(s);
    };
    std::vector<uint8_t> truncated = draft([](FirmwareDraft&) {});
    // Dropping the last byte cuts off the third record's checksum byte.
    truncated.resize(truncated.size() - 1);
    std::vector<uint8_t> badRecordSum = draft([](FirmwareDraft&) {});
    // Header plus 5 is record 0's third data byte, after L and the two address bytes, so flipping
    // one bit breaks that record's sum.
    badRecordSum[FwHeaderSize + 5] ^= 0x01;
    const struct {
        const char* What;
        std::vector<uint8_t> File;
        Outcome Result;
    } cases[] = {
        {"third record cut short", truncated, Outcome::ContentError},
        {"a record's sum", badRecordSum, Outcome::ContentError},
        {"more records than the file holds", draft([](FirmwareDraft& s) { s.Count = 4; }), Outcome::ContentError},
        {"no record", draft([](FirmwareDraft& s) { s.Records.clear(), s.Checksum = 0; }), Outcome::ContentError},
        {"more records than the table holds", draft([](FirmwareDraft& s) { s.Count = FwMaxRecords + 1; }),
         Outcome::ContentError},
        {"a record longer than a slot", draft([](FirmwareDraft& s) { s.Records = SampleRecords(2, 32); }),
         Outcome::ContentError},
        {"unknown model", draft([](FirmwareDraft& s) { s.Model = 10; }), Outcome::ContentError},
        {"program checksum", draft([](FirmwareDraft& s) { s.Checksum = ProgramChecksumOf(s.Records) ^ 0x100; }),
         Outcome::ChecksumError},
    };
    for (const auto& c : cases) {
        const FirmwareLoad load = Load(c.File);
        EXPECT_EQ(load.Result, c.Result) << c.What;
        EXPECT_TRUE(load.Image.FwRecords.empty()) << c.What;
    }
    // Slots of 31 data bytes, as many as the table holds: accepted.
    FirmwareDraft full;
    full.Records = SampleRecords(FwMaxRecords, FwMaxDataBytes);
    const FirmwareLoad load = Load(FirmwareFileBytes(full));
    EXPECT_EQ(load.Result, Outcome::Ready);
    EXPECT_EQ(load.Image.FwRecordCount(), FwMaxRecords);
    // A buffer one byte shorter than a header gives no header at all.
    EXPECT_FALSE(ReadFirmwareHeader(std::vector<uint8_t>(FwHeaderSize - 1)));
}

TEST(FirmwareFile, ReadsTheFileOrSaysWhyNot) {
    QTemporaryDir dir;
    // The temporary folder and the file in it are removed when dir goes out of scope.
    const std::filesystem::path path = dir.filePath(QStringLiteral("zur.kv")).toStdString();
    FirmwareDraft draft;
    draft.Records = SampleRecords(2);
    const std::vector<uint8_t> bytes = FirmwareFileBytes(draft);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    const FirmwareBytes read = ReadFirmwareBytes(path);
    EXPECT_EQ(read.Result, FirmwareBytes::Outcome::Read);
    EXPECT_EQ(read.Bytes, bytes);
    // A missing file is reported as OpenError.
    EXPECT_EQ(ReadFirmwareBytes(dir.filePath(QStringLiteral("none.kv")).toStdString()).Result,
              FirmwareBytes::Outcome::OpenError);
    // Reading a folder only has to fail; the test does not pin down which outcome it gives.
    EXPECT_NE(ReadFirmwareBytes(dir.path().toStdString()).Result, FirmwareBytes::Outcome::Read);
}
}  // namespace
