#pragma once
// The controller protocol change: a new station address and line format
// written into one controller, then, when asked for, the request that the
// controllers on the line synchronise to it. One write at a time, each
// answered by its exact echo. No widgets: the settings window sends what
// each step gives and feeds back the answer.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/comm_settings.h"

// Ticks a write waits for the first byte of its echo.
inline constexpr int ChangeReplyTicks = 18;
// Addresses the address fields take.
inline constexpr int MaxFieldAddress = 255;

// The controller's own line-format byte of a format index (it differs from
// the settings word): bit 0 one stop bit, bit 1 RTU, bits 2-3 parity (0
// none, 1 even, 2 odd), bits 4-6 baud code (0 2400 .. 4 38400), bit 7 seven
// data bits.
uint8_t DeviceFormatByte(int Index);
// Whether Byte is the format byte of a format the protocol change can write:
// a known baud code and parity, and RTU only at 8 data bits.
bool IsDeviceFormatByte(uint8_t Byte);

// Step 1: the new address and format byte to register 0x470B; step 2: the
// synchronise request (1) to register 0x4722. Both to station Station, in
// the framing Mode.
std::vector<uint8_t> ChangeFrame(int Step, CommMode Mode, uint8_t Station, uint8_t NewAddr, uint8_t FormatByte);

// Whether the answer text (ASCII without CR LF; RTU in hex pairs) repeats
// the frame sent: in RTU all its bytes, in ASCII its text up to CR LF.
bool IsEcho(std::string_view Answer, std::span<const uint8_t> Sent, CommMode Mode);

struct ChangeStep {
    enum class Outcome {
        Send,       // Frame goes out in the present format
        Succeeded,  // the change is done
        TimedOut,   // no echo came
        BadEcho,    // the answer was not the echo
    };
    Outcome Result = Outcome::Send;
    int Step = 0;  // the progress: 0 to 3
    // Before the frame goes: the box that says the protocol is changing.
    bool AnnounceChange = false;
    // The controller took the new address and format, which are now the
    // present ones.
    bool Moved = false;
    // Succeeded with the synchronise request answered.
    bool Synchronised = false;
    std::vector<uint8_t> Frame;
};

class ProtocolChange {
public:
    // Starts from CurAddr at PresentFormat towards NewAddr at NewFormat (format
    // indices), and the synchronise request when Sync.
    ChangeStep Start(int PresentFormat, int NewFormat, bool Sync);
    // The answer collected for the write that is out (empty: none came),
    // while the change runs.
    ChangeStep Answered(std::string_view Answer);
    void Stop() { running_ = false; }
    bool Running() const { return running_; }

    int CurAddr = 1;
    int NewAddr = 1;
    int PresentFormat = 0;
    int NewFormat = 0;
    // The step: 0 decide, 1 address and format written, 2 synchronise
    // written or skipped, 3 done.
    int ScanIndex = 0;
    bool SyncDone = false;

private:
    ChangeStep Next(bool Fresh);
    ChangeStep Ended(ChangeStep::Outcome Result);

    bool sync_ = false;
    bool running_ = false;
    std::vector<uint8_t> sent_;
};

// An address field after an edit: the text it keeps, and the address when
// that text is one of 1-255. A character other than a digit, or a value
// outside 1-255, gives the previous text back; an empty text stays, with no
// address.
struct AddressEdit {
    std::string Text;
    std::optional<int> Value;
};
AddressEdit EditAddress(std::string_view Typed, std::string_view Previous);
