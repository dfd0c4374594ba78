/*
 * Checks how TTraceRecorder and TDispatchLog write their recordings to files. The trace records
 * bytes tagged as received or sent in a fixed-size ring. It dumps them under a heading for each
 * run of one kind, writing printable bytes as they are and others as bracketed codes, at most 78
 * columns to a line. The log holds timed entries of type, subtype, data and extra bytes in a ring
 * measured in bytes, drops whole oldest entries when full, and dumps them after a seven-line
 * header. A dump, an append, or a failed open frees the buffer and stops recording.
 */
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <regex>
#include <span>
#include <string>
#include <vector>

#include "serial/dispatch_log.h"
#include "serial/error_codes.h"
#include "serial/trace_recorder.h"

namespace fs = std::filesystem;

namespace {
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Splits at CRLF only. A final piece without CRLF is kept, but text ending in CRLF adds no empty
// last line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    if (from < text.size()) lines.push_back(text.substr(from));
    return lines;
}

// Views the characters as bytes without copying, so the string must outlive the span.
std::span<const uint8_t> Bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// A fixed header keeps dumped files independent of the compiler, the system and the clock, so they
// can match the golden files.
TDispatchLogHeader FixedHeader() {
    return {"Test compiler 1.0", "Test system 2.0", "01/02/03, 04:05:06"};
}

constexpr size_t kLogHeaderLines = 7;

class DumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tccomm-dump-XXXXXX").string();
        // mkdtemp replaces the X's in place with a unique name and creates the folder, so each
        // test writes into its own empty directory.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string Golden(const char* name) {
        return ReadFile(fs::path(TCCOMM_GOLDEN_DIR) / name);
    }

    // The trace of one block of bytes, dumped; the file's text.
    std::string TraceOf(char kind, std::string_view bytes, bool inHex, bool allHex) {
        TTraceRecorder trace;
        // 1000 entries is far more than any block the callers pass here, so no byte is lost to the
        // ring.
        EXPECT_EQ(trace.InitTracing(1000), 0);
        for (char c : bytes) trace.AddTraceEntry(kind, static_cast<uint8_t>(c));
        EXPECT_EQ(trace.DumpTrace(Path("t.trc"), inHex, allHex), 0);
        return ReadFile(Path("t.trc"));
    }

    // The lines of a dumped log after its header.
    std::vector<std::string> EntryLines(TDispatchLog& log, bool inHex = false,
                                        bool allHex = false) {
        EXPECT_EQ(log.DumpDispatchLog(Path("d.log"), inHex, allHex, "dev"), 0);
        std::vector<std::string> lines = SplitLines(ReadFile(Path("d.log")));
        EXPECT_GE(lines.size(), kLogHeaderLines);
        // min guards the erase when the file is shorter than a header; the EXPECT above has
        // already reported that case.
        lines.erase(lines.begin(), lines.begin() + std::min(lines.size(), kLogHeaderLines));
        return lines;
    }

    // The text after the fixed line start of a log holding the one entry.
    std::string EntryTail(TDispatchType type, TDispatchSubType sub, uint32_t data,
                          std::string_view bytes, bool inHex = false, bool allHex = false) {
        TDispatchLog log(FixedHeader);
        log.InitDispatchLogging(1000, 100);
        log.AddDispatchEntry(type, sub, 0, data, Bytes(bytes));
        const std::vector<std::string> lines = EntryLines(log, inHex, allHex);
        EXPECT_EQ(lines.size(), 1u);
        // The fixed start is 44 columns: 8 of time, 2 spaces, a 10-wide type, a 14-wide subtype, 8
        // hex digits of data and 2 spaces, as in "0000.000  Trigger   Timer         00000008  ".
        return lines.empty() ? std::string() : lines[0].substr(44);
    }

    std::string Path(const char* name) const { return (dir / name).string(); }

    fs::path dir;
};

TEST_F(DumpTest, TraceMatchesGolden) {
    TTraceRecorder trace;
    ASSERT_EQ(trace.InitTracing(200), 0);
    const auto add = [&](char kind, std::string_view bytes) {
        for (char c : bytes) trace.AddTraceEntry(kind, static_cast<uint8_t>(c));
    };
    add('T', ":010300000001FA\r\n");
    // Length 17 keeps the NUL and the 0xC8 after the CRLF, which a plain literal would cut off at
    // the NUL.
    add('R', std::string_view(":0103020000FA\r\n\0\xC8", 17));
    add('X', "a b");
    // 75 letters plus "[13]" for the CR come to 79 columns, one past the limit, so the golden file
    // shows a wrap.
    add('T', std::string(75, 'x') + "\r");
    ASSERT_EQ(trace.DumpTrace(Path("serial.trc"), false, false), 0);
    EXPECT_EQ(ReadFile(Path("serial.trc")), Golden("trace.txt"));
    EXPECT_FALSE(trace.HasTraceBuffer());
    EXPECT_FALSE(trace.IsTraceOn());
}

TEST_F(DumpTest, TraceByteRules) {
    struct Case {
        uint8_t c;
        bool inHex, allHex;
        const char* text;
    } cases[] = {
        {'A', false, false, "A"},     {' ', false, false, " "},   {'~', false, false, "~"},
        {13, false, false, "[13]"},   {0, false, false, "[0]"},   {127, false, false, "[127]"},
        {255, false, false, "[255]"}, {13, true, false, "[0D]"},  {' ', true, false, "[20]"},
        {'!', true, false, "!"},      {200, true, false, "[C8]"}, {'A', false, true, "[41]"},
        {' ', true, true, "[20]"},
    };
    // Printable ASCII from space to '~' is written as is, and other bytes as a bracketed decimal.
    // inHex makes the code two uppercase hex digits and brackets the space too. allHex brackets
    // every byte, so 'A' becomes [41].
    for (const Case& c : cases)
        EXPECT_EQ(TraceOf('R', std::string(1, static_cast<char>(c.c)), c.inHex, c.allHex),
                  std::string("Receive: \r\n") + c.text)
            << int(c.c) << " inHex " << c.inHex << " allHex " << c.allHex;
}

TEST_F(DumpTest, WrappedTraceDumpsOldestPairFirst) {
    TTraceRecorder trace;
    ASSERT_EQ(trace.InitTracing(4), 0);
    trace.AddTraceEntry('R', 'a');
    trace.AddTraceEntry('R', 'b');
    trace.AddTraceEntry('T', 'c');
    trace.AddTraceEntry('T', 'd');
    trace.AddTraceEntry('T', 'e');
    // A ring of 4 keeps b to e after a is overwritten. The dump starts at the oldest entry, and a
    // change of direction ends the line, leaves a blank one and writes a new heading.
    ASSERT_EQ(trace.DumpTrace(Path("w.trc"), false, false), 0);
    EXPECT_EQ(ReadFile(Path("w.trc")), "Receive: \r\nb\r\n\r\nTransmit: \r\ncde");
}

TEST_F(DumpTest, TraceLinesHoldAtMost78Columns) {
    struct Case {
        size_t letters;
        char last;
        bool inHex;
        std::vector<std::string> lines;
    } cases[] = {
        {77, 'b', false, {std::string(77, 'a') + "b"}},
        {78, 'b', false, {std::string(78, 'a'), "b"}},
        {74, '\r', true, {std::string(74, 'a') + "[0D]"}},
        {75, '\r', true, {std::string(75, 'a'), "[0D]"}},
        {156, 'b', false, {std::string(78, 'a'), std::string(78, 'a'), "b"}},
    };
    // An item is never split over two lines. 77 letters and 'b' fill 78 columns exactly, and so do
    // 74 letters and the four-character [0D]. One more letter pushes the last item onto a new
    // line.
    for (const Case& c : cases) {
        std::vector<std::string> expected{"Transmit: "};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(SplitLines(TraceOf('T', std::string(c.letters, 'a') + c.last, c.inHex, false)),
                  expected)
            << c.letters;
    }
}

TEST_F(DumpTest, InitTracingRefusesEmptyAndOversizedRings) {
    TTraceRecorder trace;
    trace.StartTracing();
    EXPECT_FALSE(trace.IsTraceOn());
    // 0 and one past MaxTraceEntries are both refused and leave no buffer. StartTracing without a
    // buffer did not turn tracing on.
    for (uint32_t n : {0u, TTraceRecorder::MaxTraceEntries + 1}) {
        EXPECT_EQ(trace.InitTracing(n), secBadArgument) << n;
        EXPECT_FALSE(trace.HasTraceBuffer());
        EXPECT_FALSE(trace.IsTraceOn());
        trace.AddTraceEntry('R', 'x');  // no buffer: nothing to store into
    }
    // Even a ring of one entry is accepted, and a successful InitTracing turns tracing on.
    EXPECT_EQ(trace.InitTracing(1), 0);
    EXPECT_TRUE(trace.IsTraceOn());
}

TEST_F(DumpTest, TraceWithoutPairsWritesNoFile) {
    TTraceRecorder trace;
    // With nothing ever recorded, dumping returns 0 and creates no file.
    EXPECT_EQ(trace.DumpTrace(Path("none.trc"), false, false), 0);
    ASSERT_EQ(trace.InitTracing(8), 0);
    trace.AddTraceEntry('R', 'x');
    trace.ClearTracing();
    // ClearTracing empties the ring. An empty append still succeeds, writes nothing and frees the
    // buffer.
    EXPECT_EQ(trace.AppendTrace(Path("none.trc"), false, false), 0);
    EXPECT_FALSE(fs::exists(Path("none.trc")));
    EXPECT_FALSE(trace.HasTraceBuffer());
}

TEST_F(DumpTest, AppendAddsToTheFileAndDumpReplacesIt) {
    std::ofstream(Path("a.trc"), std::ios::binary) << "old\r\n";
    TTraceRecorder trace;
    trace.InitTracing(8);
    trace.AddTraceEntry('R', 'x');
    ASSERT_EQ(trace.AppendTrace(Path("a.trc"), false, false), 0);
    // Appending keeps the file's existing text and writes the trace straight after it.
    EXPECT_EQ(ReadFile(Path("a.trc")), "old\r\nReceive: \r\nx");

    TDispatchLog log(FixedHeader);
    log.InitDispatchLogging(100, 10);
    log.AddStringToLog(1, "y");
    ASSERT_EQ(log.AppendDispatchLog(Path("new.log"), false, false, "dev"), 0);
    // Appending to a file that does not exist creates it, writing the header first.
    EXPECT_EQ(SplitLines(ReadFile(Path("new.log"))).size(), kLogHeaderLines + 1);

    // The earlier append freed the buffer, so tracing has to be set up again before recording.
    trace.InitTracing(8);
    trace.AddTraceEntry('T', 'z');
    ASSERT_EQ(trace.DumpTrace(Path("a.trc"), false, false), 0);
    EXPECT_EQ(ReadFile(Path("a.trc")), "Transmit: \r\nz");
}

TEST_F(DumpTest, UnwritablePathEndsRecording) {
    const std::string path = Path("missing/folder.out");
    TTraceRecorder trace;
    trace.InitTracing(8);
    trace.AddTraceEntry('R', 'x');
    // A folder that does not exist makes the open fail. The recorder still frees its buffer and
    // stops, and the log below behaves the same way.
    EXPECT_EQ(trace.DumpTrace(path, false, false), secFileNotFound);
    EXPECT_FALSE(trace.HasTraceBuffer());
    EXPECT_FALSE(trace.IsTraceOn());

    TDispatchLog log(FixedHeader);
    log.InitDispatchLogging(100, 10);
    log.AddStringToLog(1, "x");
    EXPECT_EQ(log.AppendDispatchLog(path, false, false, "dev"), secFileNotFound);
    EXPECT_FALSE(log.HasLogBuffer());
    EXPECT_FALSE(log.IsLogOn());
}

TEST_F(DumpTest, DispatchLogMatchesGolden) {
    TDispatchLog log(FixedHeader);
    log.InitDispatchLogging(4096, 64);
    using T = TDispatchType;
    using S = TDispatchSubType;
    const uint8_t ticks[] = {18, 0, 0, 0};
    std::string block;
    // Bytes 1 to 31 and 132 to 140 are all control or high bytes, so the entry prints a long run
    // of bracketed codes.
    for (int i = 1; i <= 40; ++i) block += static_cast<char>(i < 32 ? i : i + 100);
    log.AddDispatchEntry(T::Dispatch, S::ReadCom, 5, 3, Bytes(std::string_view("A\r\0", 3)));
    log.AddDispatchEntry(T::Dispatch, S::WriteCom, 1234567, 40, Bytes(block));
    log.AddDispatchEntry(T::Trigger, S::Avail, 1234568, 7);
    log.AddDispatchEntry(T::TriggerAlloc, S::StatusTrigger, 1234569, 12, Bytes("\x02"));
    log.AddDispatchEntry(T::TriggerDispose, S::StatusTrigger, 1234570, 12, Bytes("\x05"));
    log.AddDispatchEntry(T::TriggerAlloc, S::DataTrigger, 1234571, 11, Bytes("\r\n"));
    log.AddDispatchEntry(T::HandlerAlloc, S::Method, 1234572, 1);
    log.AddDispatchEntry(T::TriggerDataChange, S::TimerTrigger, 1234573, 8, Bytes("Deactivated"));
    log.AddDispatchEntry(T::TriggerDataChange, S::TimerTrigger, 1234574, 8, ticks);
    log.AddDispatchEntry(T::Telnet, S::None, 1234575, 24);
    log.AddStringToLog(1234576, "hello world");
    // A line full to its last column, then an item that would pass it.
    log.AddDispatchEntry(T::Dispatch, S::ReadCom, 1234577, 22,
                         Bytes(std::string(21, '\x01') + '\x0A'));
    // The device name is passed at dump time and appears only in the header.
    ASSERT_EQ(log.DumpDispatchLog(Path("serial.log"), false, false, "/dev/ttyS0"), 0);
    EXPECT_EQ(ReadFile(Path("serial.log")), Golden("dispatch.log"));
    EXPECT_FALSE(log.HasLogBuffer());
    EXPECT_FALSE(log.IsLogOn());
}

TEST_F(DumpTest, LogTimeIsSecondsWithMilliseconds) {
    struct Case {
        uint32_t ms;
        const char* text;
    } cases[] = {
        {0, "0000.000"},
        {5, "0000.005"},
        {1234567, "1234.567"},
        {12345678, "12345.678"},
        {4294967295u, "4294967.295"},
    };
    TDispatchLog log(FixedHeader);
    log.InitDispatchLogging(1000, 10);
    for (const Case& c : cases)
        log.AddDispatchEntry(TDispatchType::Trigger, TDispatchSubType::Timer, c.ms, 8);
    const std::vector<std::string> lines = EntryLines(log);
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string time = cases[i].text;
        // Times shorter than 8 characters are padded on the left. Longer ones, such as
        // "12345.678", widen the field and push the rest of the line to the right.
        if (time.size() < 8) time.insert(0, 8 - time.size(), ' ');
        EXPECT_EQ(lines[i], time + "  Trigger   Timer         00000008  ");
    }
}

TEST_F(DumpTest, StatusTriggerEntriesNameTheirStatusType) {
    const char* names[] = {"(Not active)",         "(Modem status)",       "(Line status)",
                           "(Output buffer free)", "(Output buffer used)", "(Output sent)"};
    // Status types 0 to 5, given by the first extra byte, are written out in words on allocation
    // and disposal. Type 6 has no name and gives an empty tail. Other types or subtypes print the
    // byte as a code.
    for (TDispatchType type : {TDispatchType::TriggerAlloc, TDispatchType::TriggerDispose})
        for (uint8_t status = 0; status < std::size(names); ++status)
            EXPECT_EQ(EntryTail(type, TDispatchSubType::StatusTrigger, 9,
                                std::string(1, static_cast<char>(status))),
                      names[status]);
    EXPECT_EQ(EntryTail(TDispatchType::TriggerAlloc, TDispatchSubType::StatusTrigger, 9, "\x06"),
              "");
    EXPECT_EQ(EntryTail(TDispatchType::TriggerAlloc, TDispatchSubType::DataTrigger, 9, "\x02"),
              "[2]");
    EXPECT_EQ(
        EntryTail(TDispatchType::TriggerDataChange, TDispatchSubType::StatusTrigger, 9, "\x02"),
        "[2]");
}

TEST_F(DumpTest, TelnetEntriesNameTheirOption) {
    struct Case {
        uint32_t data;
        const char* bytes;
        const char* tail;
    } cases[] = {
        {0, "", "[Binary Transmission]"},
        {42, "", "[CHARSET]"},
        {43, "", ""},
        {1, "ab", "ab"},
    };
    // A Telnet entry's data is an option number, named in brackets when there are no extra bytes.
    // Option 43 has no name here, and extra bytes are printed in place of the name.
    for (const Case& c : cases)
        EXPECT_EQ(EntryTail(TDispatchType::Telnet, TDispatchSubType::None, c.data, c.bytes), c.tail)
            << c.data;
}

TEST_F(DumpTest, LogExtraBytesFollowTheHexChoices) {
    using T = TDispatchType;
    using S = TDispatchSubType;
    // User entries ignore allHex, so "a b\r" comes out raw, CR included, yet inHex still brackets
    // the space and CR in hex. Dispatch entries follow allHex and bracket every byte.
    EXPECT_EQ(EntryTail(T::User, S::None, 0, "a b\r", false, true), "a b\r");
    EXPECT_EQ(EntryTail(T::User, S::None, 0, "a b\r", true, false), "a[20]b[0D]");
    EXPECT_EQ(EntryTail(T::Dispatch, S::ReadCom, 4, "a b\r", false, true), "[61][20][62][0D]");
    EXPECT_EQ(EntryTail(T::Dispatch, S::ReadCom, 4, "a b\r", false, false), "a b[13]");
}

TEST_F(DumpTest, FullLogDropsWholeEntriesFromItsOldestEnd) {
    // Entries of varied lengths go round small rings; the log is looked at
    // after every count, so every way an entry meets the ring's end is seen.
    std::vector<std::string> added;
    for (int i = 0; i < 40; ++i)
        added.push_back(std::string(1 + i * 5 % 11, static_cast<char>('a' + i % 26)));
    const auto bytesFrom = [&](size_t from, size_t to) {
        return std::accumulate(
            added.begin() + from, added.begin() + to, size_t{0},
            [](size_t sum, const std::string& s) { return sum + 14 + s.size(); });
    };
    for (const size_t size : {41u, 64u, 97u}) {
        for (size_t count = 1; count <= added.size(); ++count) {
            TDispatchLog log(FixedHeader);
            log.InitDispatchLogging(size, 4);
            for (size_t i = 0; i < count; ++i)
                log.AddDispatchEntry(TDispatchType::Dispatch, TDispatchSubType::ReadCom, i, i,
                                     Bytes(added[i]));
            std::vector<std::string> kept;
            for (const std::string& line : EntryLines(log)) {
                // Each entry was logged with its number as both time and data.
                std::string ms = line.substr(0, 8);
                ms.erase(ms.find('.'), 1);
                // Time "0000.012" without its dot reads 12, which must equal data 0000000C. This
                // shows that each line's fields come from one entry.
                EXPECT_EQ(std::stoul(ms), std::stoul(line.substr(34, 8), nullptr, 16)) << line;
                kept.push_back(line.substr(44));
            }
            ASSERT_FALSE(kept.empty()) << size;
            // The kept lines must be the newest entries in order, their bytes must fit the ring,
            // and one more entry must not fit, so nothing is dropped without need.
            const size_t first = count - kept.size();
            EXPECT_EQ(kept, std::vector<std::string>(added.begin() + first, added.begin() + count))
                << size << " " << count;
            EXPECT_LE(bytesFrom(first, count), size);
            if (first > 0) {
                EXPECT_GT(bytesFrom(first - 1, count), size) << "dropped more than had to go";
            }
        }
    }
}

TEST_F(DumpTest, EntryTooLargeForTheLogIsLeftOutWhole) {
    // 14 bytes of record: 26 extra bytes fill a 40-byte log exactly, 25 fit.
    struct Case {
        size_t extra;
        std::vector<std::string> tails;
    } cases[] = {
        {26, {"old"}},
        {25, {std::string(25, 'n')}},
    };
    for (const Case& c : cases) {
        TDispatchLog log(FixedHeader);
        log.InitDispatchLogging(40, 4);
        log.AddStringToLog(1, "old");
        log.AddStringToLog(2, std::string(c.extra, 'n'));
        std::vector<std::string> tails;
        for (const std::string& line : EntryLines(log)) tails.push_back(line.substr(44));
        // With 26 bytes, the new entry alone would take all 40 and is refused, so "old" stays.
        // With 25 it needs 39, so "old" (17 bytes) is dropped to make room.
        EXPECT_EQ(tails, c.tails) << c.extra;
    }
}

TEST_F(DumpTest, LogWithoutEntriesWritesNoFile) {
    TDispatchLog log(FixedHeader);
    EXPECT_EQ(log.DumpDispatchLog(Path("none.log"), false, false, "dev"), 0);
    log.InitDispatchLogging(100, 10);
    // A stopped log ignores new entries, so the dump again writes no file, yet it still frees the
    // buffer.
    log.StopDispatchLogging();
    log.AddStringToLog(1, "while stopped");
    EXPECT_EQ(log.DumpDispatchLog(Path("none.log"), false, false, "dev"), 0);
    EXPECT_FALSE(fs::exists(Path("none.log")));
    EXPECT_FALSE(log.HasLogBuffer());
}

TEST_F(DumpTest, LogHeaderLines) {
    TDispatchLog log([] {
        return TDispatchLogHeader{"c", std::string(90, 'o'), std::string(85, 'd')};
    });
    log.InitDispatchLogging(100, 10);
    log.AddStringToLog(1, "x");
    ASSERT_EQ(log.DumpDispatchLog(Path("h.log"), false, false, "/dev/ttyUSB0"), 0);
    const std::vector<std::string> lines = SplitLines(ReadFile(Path("h.log")));
    ASSERT_EQ(lines.size(), kLogHeaderLines + 1);
    EXPECT_EQ(lines[1], "Compiler : c");
    // The system and date texts are cut to 80 characters.
    EXPECT_EQ(lines[2], "Operating System : " + std::string(80, 'o'));
    EXPECT_EQ(lines[3], "Device: /dev/ttyUSB0");
    EXPECT_EQ(lines[4], "Date/time: " + std::string(80, 'd'));

    // CurrentDispatchLogHeader describes the running build, system and clock, so only the shape of
    // its fields is checked.
    const TDispatchLogHeader current = CurrentDispatchLogHeader();
    utsname system{};
    ASSERT_EQ(uname(&system), 0);
    EXPECT_EQ(current.Compiler.rfind("GNU C++ ", 0), 0u);
    EXPECT_EQ(current.OperatingSystem, std::string(system.sysname) + " " + system.release);
    EXPECT_TRUE(std::regex_match(current.DateTime, std::regex(R"(\d\d/\d\d/\d\d, \d\d:\d\d:\d\d)")))
        << current.DateTime;
}
}  // namespace
