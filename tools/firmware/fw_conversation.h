#pragma once
// The firmware update's conversation with a controller, step by step
// (FwStep). A DOR file: two Modbus ASCII writes at the PC's line settings
// unlock the controller and start its boot loader (0, 1), the line
// switches to the boot loader's 38400 8N1 (2), then as for a ZUR, whose
// controller waits in its boot loader already: option byte (3), erase (4),
// command 7 (5), one write per record (6 ..), verify, done. Each step sends
// one frame and takes one reply or time-out, collected by the second
// port's router. No widgets and no port: it is fed the router's outcome
// and returns what to do.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/port1_router.h"
#include "tools/firmware/firmware_file.h"

// The colours of the window's message panel.
enum class FwColour { White, Lime, Yellow, Red };

struct FwNote {
    std::string Text;
    FwColour Colour = FwColour::White;
    bool operator==(const FwNote&) const = default;
};

struct FwOutcome {
    enum class Kind {
        Send,        // Frame goes out; its reply time-out is FwReplyTicks
        SwitchLine,  // to the boot loader's line, then the ready box; SendStep again once it closes
        Success,     // the box DispMode follows
        Failure,     // Note says why
    };
    Kind What = Kind::Send;
    std::vector<uint8_t> Frame;
    std::optional<FwNote> Note;
    std::optional<int> Progress;  // 0-100
    int DispMode = FwReadyBox;
};

class FwConversation {
public:
    // State: the router's (FwStep, FwReplyTicks, FwEraseExtraTicks).
    // Station: the DOR's Modbus address.
    FwConversation(Port1State& State, const FirmwareImage& Image, uint8_t Station);

    // Step 0, or 3 for a ZUR.
    FwOutcome Start();
    // The frame of FwStep; at step 2 the switch of the line comes first.
    FwOutcome SendStep();
    // After each reply (Port1Complete, the reply as collected) or time-out.
    FwOutcome EvaluateStep(int Port1Result, std::span<const uint8_t> Reply);

    // The bar over the records: 0 until the first is written, 100 once all are.
    int Progress() const;

private:
    FwOutcome Fail(const char* Text);
    // The step's check of a good boot-loader reply: nothing, or why it failed.
    const char* CheckBootReply(std::span<const uint8_t> Reply);
    bool Dor() const { return image_.FwModelV == FirmwareModel::Dor; }

    Port1State& s_;
    const FirmwareImage& image_;
    uint8_t station_;
    std::vector<uint8_t> sent_;
};

// A boot-loader frame: SOH, Command, the length, Data, the sum.
std::vector<uint8_t> BootLoaderFrame(uint8_t Command, std::span<const uint8_t> Data);
