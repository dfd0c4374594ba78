#pragma once
// The bus scan: every station address of a range probed in every line format
// that the presets leave open, one probe at a time. No widgets: the settings
// window sends what each step gives (the line to take, the probe and how long
// to wait for it) and shows what was found, and feeds back the answer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/scan_format.h"

// Rows of the result grid, and so the devices a scan lists.
inline constexpr int MaxFound = 29;
// The address groups of 16 stations: 01H-10H ... F1H-F7H.
inline constexpr int AddressGroupCount = 16;
// What a probe that finds no station costs beyond its reply window: the
// layer's timer pass and the probe's way out.
inline constexpr int ScanProbeOverheadMs = 73;

struct ScanPresets {
    // 0: every station address; k (1-16): the 16 addresses from
    // (k - 1) * 16 + 1, the last group ending at 247.
    int AddressGroup = 0;
    // The digits the user knows; the scan tries every value of the others.
    FormatDigits Digits{};
};

struct ScanRange {
    int First;
    int Last;
};
ScanRange RangeOf(int AddressGroup);

// The formats a scan tries, in the order of their index: those that agree
// with every known digit. RTU always goes at 8 data bits, whatever data
// length is known for ASCII.
std::vector<int> ScanFormats(const FormatDigits& Presets);

// The probe: a read of one register at 0x4701 of the station.
std::vector<uint8_t> ProbeFrame(CommMode Mode, uint8_t Station);
// Whether the answer text (ASCII without CR LF; RTU in hex pairs) is a
// station's answer to the probe: its address, function 3 and byte count 2.
// The checksum and the data are not looked at.
bool AnswersProbe(std::string_view Answer, CommMode Mode, int Station);
// How long a probe in the format waits for its first answer byte, in ticks:
// its own time on the line, then GapTicks for the station.
int ProbeWindowTicks(int Index, int GapTicks);

struct ScanStep {
    struct Find {
        int Row;              // 1 to MaxFound
        std::string Address;  // "05H"
        std::string Format;   // "19200,8,E,1,RTU  "
    };
    // The answer just taken came from a station, listed in this row. A find
    // past the last row is counted but not listed.
    std::optional<Find> Found;
    // Bytes came that are no answer to the probe (a late answer, another
    // station, noise): the line is kept quiet a while before the next one.
    bool Unsound = false;
    // The scan has completed: nothing more to send.
    bool Ended = false;
    // The port takes the line of ScanIndex before the probe goes.
    bool NewFormat = false;
    std::vector<uint8_t> Probe;
    int ReplyTicks = 0;
};

class BusScan {
public:
    // A scan on COM ComPort from the first format and address; GapTicks is
    // the time a station has to answer (ScanGapTicks).
    ScanStep Start(const ScanPresets& Presets, int ComPort, int GapTicks);
    // The answer collected for the probe that is out (empty: none came):
    // taken, then the next probe or the end.
    ScanStep Answered(std::string_view Answer);
    // The scan ends where it is.
    void Stop() { ScanRunning = false; }

    // "Estimate time left : " with the minutes and seconds the probes still
    // to go take.
    std::string TimeLeftText() const;
    CommMode Framing() const { return FramingOf(ScanIndex); }

    int ScanIndex = 0;
    int ScanAddr = 0;
    int ScanFirstAddr = 0;
    int ScanLastAddr = 0;
    int ScanProbesDone = 0;
    int ScanProbeTotal = 0;
    // Devices found, also those past the list.
    int FoundCount = 0;
    // The format index of the device in each row, from 1.
    std::array<int, MaxFound + 1> FoundList{};
    bool ScanRunning = false;
    // The status text of the format being tried.
    std::string StatusText;

private:
    ScanStep Probe(bool NewFormat) const;
    int ProbeCostMs(int Index) const;

    std::vector<int> formats_;
    size_t formatAt_ = 0;
    int comPort_ = 0;
    int gapTicks_ = 0;
};
