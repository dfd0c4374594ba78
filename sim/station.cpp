/*
 * Answers requests by looking the function code up in a map of handlers, which the constructor
 * fills with the register read and the single-register write, both working on the station's
 * register file. After a write's handler, Answer passes the request and its answer to the memory.
 * A move stored for after the answer is taken once by TakeMove and applied by Relocate.
 */
#include "sim/station.h"

#include <stdexcept>

namespace {
// The most registers one read may ask for.
constexpr uint16_t kMaxReadCount = 125;
}  // namespace

std::optional<Pdu> ReadRegistersAnswer(Station& st, const Pdu& req) {
    const uint16_t first = WordAt(req.Data, 0);
    const uint16_t count = WordAt(req.Data, 2);
    // The limit of 125 keeps the answer's byte count, 2 * count = 250 at most, within its one
    // byte.
    if (req.Data.size() != 4 || count == 0 || count > kMaxReadCount)
        return ExceptionPdu(req.Function, modbus_error::IllegalValue);
    // Summed in 32 bits so a read past the top cannot wrap: first 0xFFF0 with count 0x20 gives
    // 0x1000F, an illegal address.
    const uint32_t last = first + count - 1u;
    if (last > 0xFFFF || !st.Registers().Has(first) || !st.Registers().Has(static_cast<uint16_t>(last)))
        return ExceptionPdu(req.Function, modbus_error::IllegalAddress);
    // The data starts with its byte count, and the words are appended after it.
    Pdu answer{req.Function, {static_cast<uint8_t>(2 * count)}};
    for (uint16_t i = 0; i < count; ++i)
        AppendWord(answer.Data, st.Registers().Get(static_cast<uint16_t>(first + i)));
    return answer;
}

std::optional<Pdu> WriteRegisterAnswer(Station& st, const Pdu& req) {
    if (req.Data.size() != 4) return ExceptionPdu(req.Function, modbus_error::IllegalValue);
    const uint16_t address = WordAt(req.Data, 0);
    if (!st.Registers().Has(address))
        return ExceptionPdu(req.Function, modbus_error::IllegalAddress);
    st.Registers().Set(address, WordAt(req.Data, 2));
    // A taken write is answered with the request itself, as its echo.
    return req;
}

Station::Station(uint8_t address, const LineFormat& format) : address_(address), format_(format) {
    if (address < 1 || address > 247) throw std::invalid_argument("station address outside 1-247");
    handlers_[modbus_function::ReadRegisters] = ReadRegistersAnswer;
    handlers_[modbus_function::WriteRegister] = WriteRegisterAnswer;
}

bool Station::Hears(uint32_t speed, int stopBits, FrameMode mode) const {
    return speed == format_.Baud && stopBits == format_.StopBits && mode == format_.Mode;
}

void Station::SetHandler(uint8_t function, Handler handler) {
    handlers_[function] = std::move(handler);
}

Station::Handler Station::HandlerOf(uint8_t function) const {
    const auto it = handlers_.find(function);
    return it == handlers_.end() ? Handler() : it->second;
}

std::optional<Pdu> Station::Answer(const Pdu& request) {
    const auto it = handlers_.find(request.Function);
    if (it == handlers_.end()) return ExceptionPdu(request.Function, modbus_error::IllegalFunction);
    std::optional<Pdu> answer = it->second(*this, request);
    // AfterWrite sees the write whatever the handler gave, an exception answer or no answer
    // included.
    if (request.Function == modbus_function::WriteRegister) memory_.AfterWrite(request, answer);
    return answer;
}

std::optional<Station::Move> Station::TakeMove() {
    std::optional<Move> move;
    // Swapping leaves move_ empty, so each move is taken only once.
    move.swap(move_);
    return move;
}

void Station::Relocate(const Move& move) {
    // Checked before either field changes, so a bad move leaves the station as it was.
    if (move.Address < 1 || move.Address > 247) throw std::invalid_argument("station address outside 1-247");
    address_ = move.Address;
    format_ = move.Format;
}
