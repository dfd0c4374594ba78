// The bus scan without a line: the formats and addresses it probes, what it
// takes for a find, how long it waits and what it says is left.
#include "app/bus_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/frame_helpers.h"
#include "serial/ticks.h"

namespace {
// Digit values: baud 9600 0, 19200 1, 38400 2, 4800 3, 2400 4; parity odd 0,
// even 1, none 2; 7 bits 0, 8 bits 1; 1 stop 0, 2 stops 1; ASCII 0, RTU 1.
FormatDigits Known(std::optional<int> Baud, std::optional<int> Parity, std::optional<int> Data,
                   std::optional<int> Stop, std::optional<int> Framing) {
    return {Baud, Parity, Data, Stop, Framing};
}
constexpr auto U = std::nullopt;

// The indices from First to Last, both included.
std::vector<int> Span(int First, int Last) {
    std::vector<int> v;
    for (int i = First; i <= Last; ++i) v.push_back(i);
    return v;
}
std::vector<int> Join(std::initializer_list<std::vector<int>> Parts) {
    std::vector<int> v;
    for (const auto& p : Parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

// The scan run to its end with no station answering: each probe's format
// and address.
std::vector<std::pair<int, int>> ProbesOf(BusScan& Scan, const ScanPresets& Presets) {
    std::vector<std::pair<int, int>> probes;
    for (ScanStep step = Scan.Start(Presets, 1, 2); !step.Ended; step = Scan.Answered("")) {
        EXPECT_EQ(step.Probe, ProbeFrame(FramingOf(Scan.ScanIndex), static_cast<uint8_t>(Scan.ScanAddr)));
        EXPECT_EQ(step.NewFormat, probes.empty() || probes.back().first != Scan.ScanIndex);
        probes.emplace_back(Scan.ScanIndex, Scan.ScanAddr);
    }
    return probes;
}
}  // namespace

TEST(BusScanTest, TriesEveryOpenFormatInTurnWithRtuAlwaysAtEightBits) {
    const struct Case {
        const char* name;
        FormatDigits presets;
        std::vector<int> formats;
    } cases[] = {
        // 60 ASCII formats, then 30 RTU ones at 8 data bits.
        {"all unknown", Known(U, U, U, U, U), Join({Span(0, 59), Span(75, 89), Span(105, 119)})},
        {"parity fixed to none", Known(U, 2, U, U, U),
         Join({Span(10, 14), Span(25, 29), Span(40, 44), Span(55, 59), Span(85, 89), Span(115, 119)})},
        {"only the framing unknown", Known(0, 0, 1, 0, U), {15, 75}},
        {"only the framing unknown, 7 bits", Known(1, 1, 0, 1, U), {36, 111}},
        // The RTU pass goes over every open format at 8 bits.
        {"7 bits with the framing unknown", Known(U, U, 0, U, U),
         Join({Span(0, 14), Span(30, 44), Span(75, 89), Span(105, 119)})},
        {"RTU without a data length", Known(3, U, U, 1, 1), {108, 113, 118}},
        {"everything known", Known(1, 1, 1, 0, 1), {81}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScanFormats(c.presets), c.formats);
        // Address group 16: stations 241 to 247.
        BusScan scan;
        const auto probes = ProbesOf(scan, {16, c.presets});
        EXPECT_EQ(scan.ScanProbeTotal, static_cast<int>(c.formats.size()) * 7);
        ASSERT_EQ(probes.size(), c.formats.size() * 7);
        for (size_t i = 0; i < probes.size(); ++i) {
            EXPECT_EQ(probes[i].first, c.formats[i / 7]);
            EXPECT_EQ(probes[i].second, 241 + static_cast<int>(i % 7));
        }
        EXPECT_FALSE(scan.ScanRunning);
        EXPECT_EQ(scan.ScanProbesDone, scan.ScanProbeTotal);
        EXPECT_EQ(scan.ScanIndex, FormatCount);
        EXPECT_EQ(scan.TimeLeftText(), "Estimate time left : 0 sec");
    }
}

TEST(BusScanTest, AddressGroupsAndTheirRanges) {
    const struct Case {
        int group, first, last;
    } cases[] = {{0, 1, 247}, {1, 1, 16}, {2, 17, 32}, {15, 225, 240}, {16, 241, 247}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        const ScanRange range = RangeOf(c.group);
        EXPECT_EQ(range.First, c.first);
        EXPECT_EQ(range.Last, c.last);
    }
    // All known, 01H~10H: 16 probes, then the end.
    BusScan scan;
    const auto probes = ProbesOf(scan, {1, Known(0, 0, 0, 0, 0)});
    EXPECT_EQ(probes.size(), 16u);
    EXPECT_EQ(probes.back(), std::make_pair(0, 16));
}

TEST(BusScanTest, TheProbeAndWhatCountsAsItsAnswer) {
    EXPECT_EQ(ProbeFrame(CommMode::Ascii, 1), (std::vector<uint8_t>{':', '0', '1', '0', '3', '4', '7', '0', '1',
                                                                     '0', '0', '0', '1', 'B', '3', '\r', '\n'}));
    EXPECT_EQ(ProbeFrame(CommMode::Rtu, 1), (std::vector<uint8_t>{0x01, 0x03, 0x47, 0x01, 0x00, 0x01, 0xC1, 0x7E}));
    const struct Case {
        const char* answer;
        CommMode mode;
        int station;
        bool found;
    } cases[] = {
        {":0103020064F6", CommMode::Ascii, 1, true},
        {":0103020064FF", CommMode::Ascii, 1, true},  // the checksum is not looked at
        {":0203020064F5", CommMode::Ascii, 1, false},  // another station
        {":01830278", CommMode::Ascii, 1, false},      // an exception answer
        {":F70302", CommMode::Ascii, 247, true},
        {"0103", CommMode::Ascii, 1, false},
        {"", CommMode::Ascii, 1, false},
        {"x:0103020064F6", CommMode::Ascii, 1, false},  // noise ahead of the frame
        {"050302012C4858", CommMode::Rtu, 5, true},
        {"05030", CommMode::Rtu, 5, false},
        {"0503040064012C", CommMode::Rtu, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(AnswersProbe(c.answer, c.mode, c.station), c.found);
    }
    // Noise far longer than a frame.
    EXPECT_FALSE(AnswersProbe(std::string(5000, '7'), CommMode::Ascii, 1));
}

TEST(BusScanTest, AFindIsListedWithItsAddressAndTheFormatTextOfTheStatus) {
    // Station 5 at 19200 8E1, found in the RTU pass after the ASCII one.
    BusScan scan;
    ScanStep step = scan.Start({1, Known(1, 1, 1, 0, U)}, 1, 2);
    EXPECT_EQ(scan.StatusText, "COM01,19200,8,E,1,ASCII");
    int probes = 1;
    while (!(scan.Framing() == CommMode::Rtu && scan.ScanAddr == 5)) {
        step = scan.Answered("");
        ++probes;
    }
    EXPECT_EQ(scan.StatusText, "COM01,19200,8,E,1,RTU  ");
    step = scan.Answered("050302012C4858");
    ASSERT_TRUE(step.Found);
    EXPECT_EQ(step.Found->Row, 1);
    EXPECT_EQ(step.Found->Address, "05H");
    EXPECT_EQ(step.Found->Format, "19200,8,E,1,RTU  ");
    EXPECT_EQ(scan.FoundCount, 1);
    EXPECT_EQ(scan.FoundList[1], 81);
    EXPECT_EQ(scan.ScanProbesDone, probes);

    // A scan that starts in RTU says so differently; 4-digit rates stand
    // right-aligned.
    scan.Start({1, Known(1, 1, 1, 0, 1)}, 12, 2);
    EXPECT_EQ(scan.StatusText, "COM12,19200,8,E,1,  RTU");
    scan.Start({1, Known(3, 2, 0, 1, 0)}, 3, 2);
    EXPECT_EQ(scan.StatusText, "COM03, 4800,7,N,2,ASCII");
}

TEST(BusScanTest, FindsPastTheLastRowAreCountedButNotListed) {
    BusScan scan;
    ScanStep step = scan.Start({0, Known(0, 0, 0, 0, 0)}, 1, 2);
    int rows = 0;
    for (int n = 1; n <= 31; ++n) {
        step = scan.Answered(":" + ByteToHex(static_cast<uint8_t>(scan.ScanAddr)) + "0302");
        if (step.Found) {
            EXPECT_EQ(step.Found->Row, ++rows);
        }
    }
    EXPECT_EQ(rows, MaxFound);
    EXPECT_EQ(scan.FoundCount, 31);
}

TEST(BusScanTest, AProbeWaitsForItsOwnTimeOnTheLineAndThenTheGap) {
    // 9600 7E1 ASCII (index 5): 18 ms on the line; 2400 7E1 ASCII (9): 71
    // ms; 38400 8N1 RTU (87): 3 ms; 2400 8E2 RTU (4+5+15+30+60).
    EXPECT_EQ(ProbeWindowTicks(5, 2), 3);
    EXPECT_EQ(ProbeWindowTicks(9, 2), 4);
    EXPECT_EQ(ProbeWindowTicks(87, 2), 3);
    EXPECT_EQ(ProbeWindowTicks(114, 2), 3);
    for (int index = 0; index < FormatCount; ++index) {
        SCOPED_TRACE(index);
        const size_t bytes = ProbeFrame(FramingOf(index), 1).size();
        EXPECT_GE(ProbeWindowTicks(index, 2) * TickMs, WireMs(index, bytes) + 2 * TickMs);
        EXPECT_LT(ProbeWindowTicks(index, 2) * TickMs, WireMs(index, bytes) + 3 * TickMs);
    }
}

TEST(BusScanTest, TheTimeLeftFollowsTheWindowOfEachFormat) {
    const struct Case {
        FormatDigits presets;
        int probesDone;
        const char* text;
    } cases[] = {
        // 247 probes of 73 ms and their window of 3 ticks: the next goes
        // when it ends.
        {Known(0, 0, 0, 0, 0), 0, "Estimate time left : 58 sec"},
        // 2400 baud ASCII: 4 ticks each.
        {Known(4, 1, 0, 0, 0), 0, "Estimate time left : 1  min,,12 sec"},
        {Known(4, 1, 0, 0, 0), 247 - 4, "Estimate time left : 1 sec"},
        // Both framings at 2400 8E1: 247 probes of 4 ticks, 247 of 3.
        {Known(4, 1, 1, 0, U), 0, "Estimate time left : 2  min,,11 sec"},
        {Known(4, 1, 1, 0, U), 247, "Estimate time left : 58 sec"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        BusScan scan;
        scan.Start({0, c.presets}, 1, 2);
        for (int i = 0; i < c.probesDone; ++i) scan.Answered("");
        EXPECT_EQ(scan.TimeLeftText(), c.text);
    }
}

TEST(BusScanTest, ControllerFramingKeepsTheDigitsAControllerTakes) {
    const struct Case {
        FormatDigits in, out;
    } cases[] = {
        {Known(0, 0, 0, 0, 1), Known(0, 0, 1, 0, 1)},  // RTU: 8 bits, then parity: 1 stop
        {Known(0, 1, 1, 1, 0), Known(0, 1, 1, 0, 0)},  // 8E2 becomes 8E1
        {Known(0, 2, 1, 1, 0), Known(0, 2, 1, 1, 0)},  // 8N2 stays
        {Known(0, 2, 0, 0, 0), Known(0, 2, 0, 1, 0)},  // 7N1 becomes 7N2
        {Known(U, U, U, U, 1), Known(U, U, 1, U, 1)},
        {Known(U, U, 1, U, U), Known(U, U, 1, U, U)},
        {Known(U, 2, 0, U, U), Known(U, 2, 0, 1, U)},
    };
    for (const Case& c : cases) EXPECT_EQ(ControllerFraming(c.in), c.out);
}

TEST(BusScanTest, FormatsMapToTheSettingsWordAndBack) {
    for (int index = 0; index < FormatCount; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(IndexOf(DigitsOf(FieldsOf(index))), index);
    }
    // 19200 8N2 RTU: settings word fields baud 3, parity 0, 8 bits, 2 stops.
    const int index = 1 + 2 * 5 + 15 + 30 + 60;
    EXPECT_EQ(FieldsOf(index), (SettingsFields{0, 3, 0, 1, 1, CommMode::Rtu}));
    const CommSettings line = LineOf(index, 4);
    EXPECT_EQ(line.ComPortNumber, 4);
    EXPECT_EQ(line.BaudRate, 19200);
    EXPECT_EQ(line.DataBits, 8);
    EXPECT_EQ(line.ParityCode, 0);
    EXPECT_EQ(line.StopBits, 2);
    EXPECT_EQ(line.CommMode, CommMode::Rtu);
    // A baud index or parity the scan has no value for is not known.
    SettingsFields odd{1, 6, 3, 1, 0, CommMode::Ascii};
    EXPECT_EQ(DigitsOf(odd), Known(U, U, 1, 0, 0));
}
