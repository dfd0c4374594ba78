/*
 * Builds the writes and frames of a device copy. It checks the typed destination address and maps
 * a step number to a register write, taken either from the model C download plan or as the final
 * address-and-format write. That write is packed as a function 06 request, and frames are rendered
 * as text for the window.
 */
#include "tools/device_copy/copy_plan.h"

#include "app/frame_helpers.h"
#include "app/modbus_frames.h"
#include "monitor/download_plan.h"
#include "monitor/monitor_constants.h"
#include "tools/tools_constants.h"

namespace {
constexpr uint8_t WriteFunction = 0x06;
}  // namespace

std::optional<uint8_t> CopyDestAddressOf(std::string_view Text) {
    // Three digits at most: no longer text can be an address, nor overflow.
    if (Text.empty() || Text.size() > 3) return std::nullopt;
    int address = 0;
    for (const char c : Text) {
        if (c < '0' || c > '9') return std::nullopt;
        address = address * 10 + (c - '0');
    }
    // "248" parses to 248 and is refused here, while "007" gives 7.
    if (address < CopyLeastAddress || address > CopyMostAddress) return std::nullopt;
    return static_cast<uint8_t>(address);
}

CopyWrite PlanCopyStep(const CopyPackage& Package, int Step) {
    const DownloadStep step = PlanDownloadStep(Package.Buffer, DownloadTarget{ModelC}, Step);
    // Any step that the plan does not answer with a write becomes the final write. That write puts
    // the source station in the high byte and the format in the low byte, so station 5 with format
    // 0x24 gives 0x0524.
    if (step.What == DownloadStep::Action::Write) return {step.Step, step.Register, step.Value};
    // The controller takes its new address and line format last, once
    // everything else is in.
    return {CopyLastStep, CopyAddressRegister,
            static_cast<uint16_t>(Package.CopySourceAddress << 8 | Package.CopyLineFormat)};
}

std::vector<uint8_t> CopyFrame(CommMode Mode, uint8_t Station, const CopyWrite& Write) {
    // The register and the value go high byte first, after the station and the function;
    // FrameRequest frames this six-byte body for Mode.
    const uint8_t body[] = {Station,
                            WriteFunction,
                            static_cast<uint8_t>(Write.Register >> 8),
                            static_cast<uint8_t>(Write.Register & 0xFF),
                            static_cast<uint8_t>(Write.Value >> 8),
                            static_cast<uint8_t>(Write.Value & 0xFF)};
    return FrameRequest(Mode, body);
}

std::string CopyFrameText(CommMode Mode, std::span<const uint8_t> Frame) {
    std::string text;
    if (Mode == CommMode::Rtu) {
        for (const uint8_t b : Frame) text += ByteToHex(b);
        return text;
    }
    // ASCII frames are already text, and only trailing CR and LF are trimmed.
    text.assign(Frame.begin(), Frame.end());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}
