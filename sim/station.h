#pragma once
// One simulated controller: its address, line format, registers, faults,
// and what it does with each function code.
#include "sim/controller_memory.h"
#include "sim/fault_set.h"
#include "sim/line_format.h"
#include "sim/modbus_frame.h"
#include "sim/register_file.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

class Station {
public:
    // The station's answer to a request, or nothing for no answer.
    using Handler = std::function<std::optional<Pdu>(Station&, const Pdu&)>;

    // Answers function 3 (read registers) and 6 (write one register) from
    // its register file: a read whose first and last registers exist is
    // answered, a register between them that the station does not have
    // reading 0, as a gap in a controller's map does. Throws
    // std::invalid_argument for an address outside 1-247.
    Station(uint8_t address, const LineFormat& format);

    uint8_t Address() const { return address_; }
    const LineFormat& Format() const { return format_; }
    RegisterFile& Registers() { return registers_; }
    const RegisterFile& Registers() const { return registers_; }
    FaultSet& Faults() { return faults_; }
    const FaultSet& Faults() const { return faults_; }
    // What a controller keeps besides its registers (ServeControllerMemory).
    ControllerMemory& Memory() { return memory_; }
    const ControllerMemory& Memory() const { return memory_; }

    // Whether a request on a line at this speed and stop bits, in this
    // framing, reaches the station at all.
    bool Hears(uint32_t speed, int stopBits, FrameMode mode) const;

    // Gives a function code its own handling (or replaces it).
    void SetHandler(uint8_t function, Handler handler);
    // The handling of a function code; empty when it has none.
    Handler HandlerOf(uint8_t function) const;
    // A function with no handler gets the illegal-function exception. A
    // write, taken or not, then goes to the memory (ControllerMemory::AfterWrite).
    std::optional<Pdu> Answer(const Pdu& request);

    // New settings that the station takes once its answer has gone; the bus
    // carries the move out, so that its stations stay keyed by address.
    struct Move {
        uint8_t Address;
        LineFormat Format;
    };
    void MoveAfterAnswer(const Move& move) { move_ = move; }
    std::optional<Move> TakeMove();
    // Takes the address and format at once.
    void Relocate(const Move& move);

private:
    uint8_t address_;
    LineFormat format_;
    RegisterFile registers_;
    FaultSet faults_;
    ControllerMemory memory_;
    std::map<uint8_t, Handler> handlers_;
    std::optional<Move> move_;
};

// Function 3 and 6 as every station answers them from its register file.
std::optional<Pdu> ReadRegistersAnswer(Station& St, const Pdu& Request);
std::optional<Pdu> WriteRegisterAnswer(Station& St, const Pdu& Request);
