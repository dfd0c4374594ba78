/*
 * Exercises the reader of recorder files in both formats: OpenRecordFile takes a path and settles
 * the format, the header if there is one and the count of whole records, and LoadRecords copies a
 * window of those records into a ReplayCache. The fixture builds files with the record format's
 * own RecordBytes and HeaderBytes in a temporary directory, so what is read back can be compared
 * with what was written. The cases cover round trips of extreme values and the dropped marker,
 * windows beyond one cache, files refused at open or at load, records cut short at the end, and
 * how the extension chooses the format.
 */
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tools/recorder/record_format.h"
#include "tools/recorder/record_reader.h"

namespace {
// The dropped-device marker: Record keeps it as is for device 2 instead of negating it, and the
// tests expect it back unchanged.
constexpr int Marker = RecDroppedWord;

class RecordFileTest : public testing::Test {
protected:
    // Writes Bytes as a file in the temporary directory and returns its path; the stream closes at
    // the end of the statement, so the file is complete before it is opened.
    std::filesystem::path Write(const std::string& Name, const std::string& Bytes) {
        const std::filesystem::path path = dir.filePath(QString::fromStdString(Name)).toStdString();
        std::ofstream(path, std::ios::binary) << Bytes;
        return path;
    }

    // A record of device 1's value, device 2 the negated value, the rest 0.
    static std::string Record(int Value, bool Csv, int Index = 0) {
        // Device 1's word is bytes 0-1 and device 2's bytes 2-3, high byte first; bytes 20..24
        // hold the time fields and the 'Z' the binary record carries.
        std::array<uint8_t, RecordSampleSize> r{};
        const auto w = static_cast<uint16_t>(Value);
        r[0] = static_cast<uint8_t>(w >> 8), r[1] = static_cast<uint8_t>(w & 0xFF);
        // For -32768, negating gives 32768, which as uint16_t is 0x8000 and reads back as -32768,
        // the same as the int16_t cast the round trip expects.
        const auto n = static_cast<uint16_t>(Value == Marker ? Marker : -Value);
        r[2] = static_cast<uint8_t>(n >> 8), r[3] = static_cast<uint8_t>(n & 0xFF);
        r[20] = 12, r[21] = 34, r[22] = static_cast<uint8_t>(Index % 60), r[23] = 200, r[24] = 'Z';
        return RecordBytes(r, Csv, {12, 34, Index % 60, 456});
    }

    static std::string Header(bool Csv) {
        // Devices 1 and 2 in the first two header bytes and 5 at byte 10, as the tests read them
        // back.
        const std::array<uint8_t, RecDevices> addresses = {1, 2};
        return HeaderBytes(MakeRecordHeader(addresses, 5), Csv);
    }

    std::unique_ptr<ReplayCache> cache = std::make_unique<ReplayCache>();
    QTemporaryDir dir;
};

TEST_F(RecordFileTest, ValuesComeBackAsTheyWereWrittenInBothFormats) {
    // The extremes of a 16-bit word and the marker, each at its own record index so each time
    // differs in its third field.
    const std::vector<int> values = {123, -15, -5, 0, -32768, 32767, Marker};
    for (const bool csv : {false, true}) {
        std::string bytes = Header(csv);
        for (size_t i = 0; i < values.size(); ++i) bytes += Record(values[i], csv, static_cast<int>(i));
        const auto file = OpenRecordFile(Write(csv ? "round.csv" : "round.rec", bytes));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->Csv, csv);
        EXPECT_EQ(file->Total, 7);
        ASSERT_TRUE(file->Header);
        EXPECT_EQ((*file->Header)[0], 1);
        EXPECT_EQ((*file->Header)[1], 2);
        EXPECT_EQ((*file->Header)[10], 5);
        ASSERT_TRUE(LoadRecords(*file, 0, 7, *cache));
        EXPECT_EQ(cache->RecCacheStart, 0);
        EXPECT_EQ(cache->RecCacheEnd, 7);
        for (size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(cache->Values[0][i], values[i]) << i << (csv ? " csv" : " rec");
            EXPECT_EQ(cache->Values[1][i], values[i] == Marker ? Marker : static_cast<int16_t>(-values[i])) << i;
            EXPECT_EQ(cache->Values[2][i], 0);
            EXPECT_EQ(cache->Times[i], (SampleTime4{12, 34, static_cast<uint8_t>(i), 200}));
        }
    }
}

TEST_F(RecordFileTest, TheNumberOfRecordsAndTheWindowsHeld) {
    // Three records and 10 bytes of a fourth.
    auto file = OpenRecordFile(Write("short.rec", Header(false) + Record(1, false) + Record(2, false) +
                                                      Record(3, false) + std::string(10, '\x7F')));
    ASSERT_TRUE(file);
    // The 10 trailing bytes make no record, so only whole records count.
    EXPECT_EQ(file->Total, 3);
    ASSERT_TRUE(LoadRecords(*file, 0, 3, *cache));
    EXPECT_EQ(cache->Values[0][2], 3);

    // More than the cache holds: read window by window.
    std::string big = Header(false);
    // i % 1000 keeps every value a small positive word and lets a window's first value show which
    // record it holds.
    for (int i = 0; i < 5000; ++i) big += Record(i % 1000, false);
    file = OpenRecordFile(Write("big.rec", big));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Total, 5000);
    // Capacity from record 0 fills the cache to 4096; the rest, 904 records, needs a second window
    // starting at 4096.
    ASSERT_TRUE(LoadRecords(*file, 0, ReplayCache::Capacity, *cache));
    EXPECT_EQ(cache->RecCacheEnd, 4096);
    ASSERT_TRUE(LoadRecords(*file, 4096, 904, *cache));
    EXPECT_EQ(cache->RecCacheStart, 4096);
    EXPECT_EQ(cache->RecCacheEnd, 5000);
    // Cache slots count from the window's start: slot 0 is record 4096, written as 4096 % 1000 =
    // 96, and slot 903 is record 4999, so 999.
    EXPECT_EQ(cache->Values[0][0], 96);
    EXPECT_EQ(cache->Values[0][903], 999);

    std::string csv = Header(true);
    // 4100 records go just past one cache's worth, and the last window of 4 ends on 4099.
    for (int i = 0; i < 4100; ++i) csv += Record(i, true);
    file = OpenRecordFile(Write("big.csv", csv));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Total, 4100);
    ASSERT_TRUE(LoadRecords(*file, 4096, 4, *cache));
    EXPECT_EQ(cache->Values[0][3], 4099);
}

TEST_F(RecordFileTest, FilesThatCannotBeReplayedAreRefusedWithNothingChanged) {
    // A good load first puts 7 in slot 0, so each refused load below can be seen to leave the
    // cache as it was.
    ASSERT_TRUE(LoadRecords(*OpenRecordFile(Write("good.rec", Header(false) + Record(7, false))), 0, 1, *cache));
    EXPECT_FALSE(OpenRecordFile(Write("tiny.rec", std::string(11, '\0'))));
    EXPECT_FALSE(OpenRecordFile(Write("empty.csv", "")));
    // CSV header fields must be two hexadecimal digits: a non-hex digit, a sign or a third digit
    // refuses the file.
    for (const char* header : {"10,11,00,00,00,00,00,00,00,00,0G,00", "10,-F,00,00,00,00,00,00,00,00,05,00",
                               "10,+F,00,00,00,00,00,00,00,00,05,00", "10,11,00,00,00,00,00,00,00,00,005,00"})
        EXPECT_FALSE(OpenRecordFile(Write("hex.csv", std::string(header) + "\r\n"))) << header;
    // A path that does not exist and a directory are refused alike.
    EXPECT_FALSE(OpenRecordFile(dir.filePath("missing.rec").toStdString()));
    EXPECT_FALSE(OpenRecordFile(dir.path().toStdString()));
    // Only what the writer writes: a signed whole part, one decimal, within
    // what a record holds; "3293.3" would be the dropped marker's number.
    for (const char* line : {"12,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,10:00:00.000",
                             "-214748364.8,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,10:00:00.000",
                             "3293.3,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,10:00:00.000",
                             "3276.8,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,10:00:00.000",
                             "-3276.9,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,10:00:00.000",
                             "1.25,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,10:00:00.000",
                             ".5,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,10:00:00.000",
                             "-.5,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,10:00:00.000",
                             "+1.5,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,10:00:00.000",
                             "1.-5,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,10:00:00.000",
                             "1.2.3,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,10:00:00.000",
                             "x.5,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,10:00:00.000",
                             "1.5,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,10:00",
                             "1.5,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,1:2:3.4",
                             "1.5,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,10:00:00.45",
                             "1.5,0.0,0.0"}) {
        // These files open, since the header is good; the bad line is only found when LoadRecords
        // reads it. 3276.8 and -3276.9 lie just outside -3276.8..3276.7, what a 16-bit word holds
        // in tenths.
        const auto file = OpenRecordFile(Write("bad.csv", Header(true) + line + "\r\n"));
        ASSERT_TRUE(file);
        EXPECT_FALSE(LoadRecords(*file, 0, 1, *cache)) << line;
        EXPECT_EQ(cache->Values[0][0], 7);
    }
}

TEST_F(RecordFileTest, ARecordCutShortAtTheEndLeavesTheRecordsBeforeItReadable) {
    // The power went while the third record was written: any part of it.
    const std::string whole = Header(true) + Record(5, true, 0) + Record(6, true, 1);
    const std::string third = Record(7, true, 2);
    // Cut after 1 byte, in the middle and 3 bytes short of the end: in each case the third record
    // does not count.
    for (size_t cut : {size_t{1}, third.size() / 2, third.size() - 3}) {
        SCOPED_TRACE(cut);
        const auto file = OpenRecordFile(Write("cut.csv", whole + third.substr(0, cut)));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->Total, 2);
        // Asking for 3 loads only the 2 records there are, so RecCacheEnd is 2.
        ASSERT_TRUE(LoadRecords(*file, 0, 3, *cache));
        EXPECT_EQ(cache->RecCacheEnd, 2);
        EXPECT_EQ(cache->Values[0][1], 6);
    }
    // A whole last line that only lacks its line end is a record.
    const auto file = OpenRecordFile(Write("edited.csv", whole + third.substr(0, third.size() - 2)));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Total, 3);
    ASSERT_TRUE(LoadRecords(*file, 0, 3, *cache));
    EXPECT_EQ(cache->Values[0][2], 7);
    // A binary record cut short is left out the same way.
    const auto binary = OpenRecordFile(
        Write("cut.rec", Header(false) + Record(5, false) + Record(6, false) + Record(7, false).substr(0, 9)));
    ASSERT_TRUE(binary);
    EXPECT_EQ(binary->Total, 2);
}

TEST_F(RecordFileTest, CsvHeaderAndCaseOfTheExtension) {
    // The CSV header fields are hexadecimal, so 10 and 11 become 16 and 17; a header alone holds
    // no records.
    auto file = OpenRecordFile(Write("head.csv", "10,11,00,00,00,00,00,00,00,00,05,00\r\n"));
    ASSERT_TRUE(file && file->Header);
    EXPECT_EQ((*file->Header)[0], 16);
    EXPECT_EQ((*file->Header)[1], 17);
    EXPECT_EQ((*file->Header)[10], 5);
    EXPECT_EQ(file->Total, 0);

    // Not 12 fields: no header taken, the records still read.
    file = OpenRecordFile(Write("eleven.csv", "10,11\r\n" + Record(5, true)));
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->Header);
    EXPECT_EQ(file->Total, 1);
    EXPECT_TRUE(LoadRecords(*file, 0, 1, *cache));

    // Upper case: the binary format.
    file = OpenRecordFile(Write("upper.CSV", Header(false) + Record(5, false)));
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->Csv);
    EXPECT_EQ(file->Total, 1);
}
}  // namespace
