#pragma once
// The boot loader of a simulated controller, which takes new firmware on
// the line at 38400 baud, 8 data bits, no parity, 1 stop bit, in frames of
// its own. A request: SOH (0x01), command, length n, n data bytes, sum (of
// all bytes before it, mod 256). An answer: SOH, command, length, status,
// sum; for the commands 5 (read option byte) and 7 two bytes take the
// status's place, so the answer is 6 bytes long. A status with any of its
// high four bits set is a failure.
//
// Commands: 5 reads the option byte pair (E5 C7); 3 erases the memory
// (every byte 0xFF); 7 answers 00 00; 1 writes a record (L, address high,
// address low, L bytes; n = L + 3) into erased memory; 6 compares the sum
// of the bytes written since the erase (low byte, high byte) and answers
// 0xFF when it does not hold.
#include "sim/fault_set.h"
#include "sim/register_file.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How the line's controller meets its boot loader: waiting in it from the
// start (a ZUR), or entering it once a station is told to (a DOR: the
// unlock value into 0x472A, then the enable value into 0x474F).
enum class BootStart { Now, OnRequest };

// The unlock and enable writes a DOR takes to start its boot loader.
inline constexpr uint16_t DorUnlockRegister = 0x472A;
inline constexpr uint16_t DorUnlockValue = 0x7E51;
inline constexpr uint16_t DorEnableRegister = 0x474F;
inline constexpr uint16_t DorEnableValue = 0x3C96;

// Whether a station's registers now tell it to start its boot loader.
bool AsksForBootLoader(const RegisterFile& registers);

// Answer statuses.
namespace boot_status {
constexpr uint8_t Good = 0x00;
constexpr uint8_t BadFrame = 0x10;     // sum, length or command
constexpr uint8_t NotErased = 0x20;    // a write over memory not erased
constexpr uint8_t OutOfRange = 0x40;   // a record past the end of memory
constexpr uint8_t Failed = 0x80;       // an erase or write the flash refused
constexpr uint8_t SumMismatch = 0xFF;  // the verify's sum does not hold
}  // namespace boot_status

struct BootFaults {
    // The option byte pair reads E5 C6.
    bool WrongOptionByte = false;
    bool EraseFails = false;
    // The write of this record (0 the first since the erase) fails.
    std::optional<int> WriteFailsAt;
    // The verify fails whatever the sum.
    bool VerifyFails = false;
    // Silence, delay, pieces, noise, bad checksum and cut of every answer.
    FaultSet Line;
    bool operator==(const BootFaults&) const = default;
};

struct BootRequest {
    std::string Raw;
    // The line as the program had it set.
    uint32_t Speed = 0;
    int StopBits = 0;
    bool Answered = false;
};

class BootLoader {
public:
    static constexpr uint32_t Baud = 38400;
    static constexpr int StopBits = 1;
    static constexpr size_t MemorySize = 0x10000;

    BootFaults& Faults() { return faults_; }

    // The answer (noise and faults applied) to one request frame heard on
    // a line at this speed and stop bits; nothing when the boot loader does
    // not hear it or keeps silent. Every request is logged.
    std::optional<std::string> Answer(std::string_view frame, uint32_t speed, int stopBits);

    const std::vector<BootRequest>& Log() const { return log_; }
    // Every byte, 0xFF where erased.
    const std::array<uint8_t, MemorySize>& Memory() const { return memory_; }
    int Erases() const { return erases_; }

private:
    // The command's status and what stands in the answer after the length.
    std::string Act(uint8_t command, std::string_view data);
    uint8_t Write(std::string_view data);

    BootFaults faults_;
    std::array<uint8_t, MemorySize> memory_ = Erased();
    std::vector<bool> written_ = std::vector<bool>(MemorySize);
    int writesSinceErase_ = 0;
    int erases_ = 0;
    std::vector<BootRequest> log_;

    static std::array<uint8_t, MemorySize> Erased();
};

// Cuts the program's bytes into boot-loader frames: from a SOH to the sum
// byte that its length foretells. Bytes before a SOH are dropped.
class BootFramer {
public:
    // Takes the next byte; gives the frame that it completes.
    std::optional<std::string> Push(char byte);

private:
    std::string bytes_;
};
