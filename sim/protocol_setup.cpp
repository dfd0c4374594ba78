/*
 * Decodes the controller's line-format byte. It also installs a write handler that lets a station
 * take a new address and line format, or a synchronisation request, through two registers. Other
 * single-register writes pass to the handler it replaces.
 */
#include "sim/protocol_setup.h"

#include <array>

namespace {
constexpr std::array<uint32_t, 5> kBaudOfCode{2400, 4800, 9600, 19200, 38400};
constexpr std::array<ParityMode, 3> kParityOfCode{ParityMode::None, ParityMode::Even, ParityMode::Odd};
}  // namespace

std::optional<LineFormat> LineFormatOfByte(uint8_t byte) {
    const unsigned parity = (byte >> 2) & 0x03;
    const unsigned baud = (byte >> 4) & 0x07;
    // Parity code 3 and baud codes 5 to 7 have no value. Example: 0x4B gives one stop bit, RTU,
    // parity code 2 (odd), baud code 4 (38400) and eight data bits.
    if (parity >= kParityOfCode.size() || baud >= kBaudOfCode.size()) return std::nullopt;
    LineFormat format;
    format.StopBits = (byte & 0x01) != 0 ? 1 : 2;
    format.Mode = (byte & 0x02) != 0 ? FrameMode::Rtu : FrameMode::Ascii;
    format.Parity = kParityOfCode[parity];
    format.Baud = kBaudOfCode[baud];
    format.DataBits = (byte & 0x80) != 0 ? 7 : 8;
    return format;
}

void AcceptProtocolChange(Station& station) {
    using namespace protocol_setup;
    for (const uint16_t reg : {SettingsRegister, SyncRegister})
        if (!station.Registers().Has(reg)) station.Registers().Set(reg, 0);
    const Station::Handler otherWrites = station.HandlerOf(modbus_function::WriteRegister);
    station.SetHandler(modbus_function::WriteRegister,
                       [otherWrites](Station& st, const Pdu& request) -> std::optional<Pdu> {
                           const uint16_t reg = WordAt(request.Data, 0);
                           const uint16_t value = WordAt(request.Data, 2);
                           // Only a four-byte write to one of the two registers is handled here;
                           // any other goes to the previous handler.
                           if (request.Data.size() != 4 || (reg != SettingsRegister && reg != SyncRegister))
                               return otherWrites(st, request);
                           if (reg == SettingsRegister) {
                               const uint8_t address = static_cast<uint8_t>(value >> 8);
                               const auto format = LineFormatOfByte(static_cast<uint8_t>(value));
                               if (address < 1 || address > 247 || !format)
                                   return ExceptionPdu(request.Function, modbus_error::IllegalValue);
                               // The new settings go to MoveAfterAnswer, and the request itself
                               // comes back as the echo. A sync write is only stored and echoed.
                               st.MoveAfterAnswer({address, *format});
                           }
                           st.Registers().Set(reg, value);
                           return request;
                       });
}
