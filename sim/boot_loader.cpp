/*
 * Simulates a boot loader that answers framed requests. Answer checks the line settings and the
 * frame, runs the command through Act and Write against an in-memory flash with per-byte written
 * flags, then wraps the result in an answer frame and applies the line faults. BootFramer gathers
 * incoming bytes into frames, and every call to Answer appends one record to the log.
 */
#include "sim/boot_loader.h"

#include <algorithm>

namespace {
constexpr char Soh = 0x01;
// SOH, command, length, sum.
constexpr size_t FrameOverhead = 4;

namespace command {
constexpr uint8_t Write = 0x01;
constexpr uint8_t Erase = 0x03;
constexpr uint8_t ReadOption = 0x05;
constexpr uint8_t Verify = 0x06;
constexpr uint8_t Seven = 0x07;
}  // namespace command

constexpr char OptionHigh = static_cast<char>(0xE5);
constexpr char OptionLow = static_cast<char>(0xC7);

uint8_t Byte(std::string_view s, size_t at) { return static_cast<uint8_t>(s[at]); }

uint8_t Sum(std::string_view bytes) {
    uint8_t sum = 0;
    for (const char c : bytes) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
    return sum;
}

// The answers of these commands carry two bytes.
bool LongAnswer(uint8_t c) { return c == command::ReadOption || c == command::Seven; }

bool WellFormed(std::string_view frame) {
    // 01 03 00 04 is well formed: it has four bytes, length 0, and 01 + 03 + 00 = 04.
    return frame.size() >= FrameOverhead && frame[0] == Soh && frame.size() == FrameOverhead + Byte(frame, 2) &&
           Sum(frame.substr(0, frame.size() - 1)) == Byte(frame, frame.size() - 1);
}

std::string Status(uint8_t status) { return std::string(1, static_cast<char>(status)); }
}  // namespace

bool AsksForBootLoader(const RegisterFile& registers) {
    return registers.Get(DorUnlockRegister) == DorUnlockValue && registers.Get(DorEnableRegister) == DorEnableValue;
}

std::array<uint8_t, BootLoader::MemorySize> BootLoader::Erased() {
    std::array<uint8_t, MemorySize> memory;
    memory.fill(0xFF);
    return memory;
}

std::optional<std::string> BootLoader::Answer(std::string_view frame, uint32_t speed, int stopBits) {
    BootRequest record{std::string(frame), speed, stopBits, false};
    // A wrong speed or stop-bit count, or a silent line, logs the request unanswered.
    if (speed != Baud || stopBits != StopBits || faults_.Line.Silent) {
        log_.push_back(std::move(record));
        return std::nullopt;
    }
    // A frame too short to hold a command is answered under command 0.
    const uint8_t cmd = frame.size() > 1 ? Byte(frame, 1) : 0;
    std::string body;
    if (WellFormed(frame))
        body = Act(cmd, frame.substr(3, frame.size() - FrameOverhead));
    else
        body = LongAnswer(cmd) ? std::string{static_cast<char>(boot_status::BadFrame), 0} : Status(boot_status::BadFrame);

    std::string answer{Soh, static_cast<char>(cmd), static_cast<char>(body.size())};
    answer += body;
    uint8_t sum = Sum(answer);
    // BadChecksum spoils the sum by one.
    if (faults_.Line.BadChecksum) sum = static_cast<uint8_t>(sum + 1);
    answer += static_cast<char>(sum);
    std::string bytes = faults_.Line.Noise + answer;
    // Noise goes ahead of the answer and counts toward CutAfter: three noise bytes plus a
    // five-byte answer cut after 6 leave the noise and three answer bytes. CutAfter 0 cuts
    // nothing.
    if (faults_.Line.CutAfter != 0 && faults_.Line.CutAfter < bytes.size()) bytes.resize(faults_.Line.CutAfter);
    record.Answered = true;
    log_.push_back(std::move(record));
    return bytes;
}

std::string BootLoader::Act(uint8_t cmd, std::string_view data) {
    switch (cmd) {
    case command::ReadOption:
        return {OptionHigh, faults_.WrongOptionByte ? static_cast<char>(OptionLow - 1) : OptionLow};
    case command::Erase:
        // A failing erase leaves the memory and the write count untouched.
        if (faults_.EraseFails) return Status(boot_status::Failed);
        memory_ = Erased();
        std::fill(written_.begin(), written_.end(), false);
        writesSinceErase_ = 0;
        ++erases_;
        return Status(boot_status::Good);
    case command::Seven:
        return std::string(2, '\0');
    case command::Write:
        return Status(Write(data));
    case command::Verify: {
        if (data.size() != 2) return Status(boot_status::BadFrame);
        uint16_t sum = 0;
        for (size_t a = 0; a < MemorySize; ++a)
            if (written_[a]) sum = static_cast<uint16_t>(sum + memory_[a]);
        const uint16_t asked = static_cast<uint16_t>(Byte(data, 0) | Byte(data, 1) << 8);
        return Status(faults_.VerifyFails || sum != asked ? boot_status::SumMismatch : boot_status::Good);
    }
    default:
        return Status(boot_status::BadFrame);
    }
}

uint8_t BootLoader::Write(std::string_view data) {
    if (data.size() < 3 || data.size() != Byte(data, 0) + 3u) return boot_status::BadFrame;
    const size_t length = Byte(data, 0);
    const size_t address = static_cast<size_t>(Byte(data, 1)) << 8 | Byte(data, 2);
    if (address + length > MemorySize) return boot_status::OutOfRange;
    // The count advances even for a refused write, and an unset WriteFailsAt never equals it.
    if (faults_.WriteFailsAt == writesSinceErase_++) return boot_status::Failed;
    for (size_t i = 0; i < length; ++i)
        if (memory_[address + i] != 0xFF) return boot_status::NotErased;
    for (size_t i = 0; i < length; ++i) {
        memory_[address + i] = Byte(data, 3 + i);
        written_[address + i] = true;
    }
    return boot_status::Good;
}

std::optional<std::string> BootFramer::Push(char byte) {
    if (bytes_.empty() && byte != Soh) return std::nullopt;
    bytes_ += byte;
    // Only the length is checked here, not the sum: 01 03 00 04 completes on its fourth byte.
    if (bytes_.size() < FrameOverhead || bytes_.size() != FrameOverhead + Byte(bytes_, 2)) return std::nullopt;
    std::string frame = std::move(bytes_);
    bytes_.clear();
    return frame;
}
