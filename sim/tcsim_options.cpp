#include "sim/tcsim_options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string_view>

namespace {
constexpr std::array<uint32_t, 5> kBauds{2400, 4800, 9600, 19200, 38400};

// Every station's registers, all 0 until written: a block for the tester to
// play with and the block the program's scan and monitor read.
constexpr std::pair<uint16_t, uint16_t> kDefaultBlocks[] = {{0x1000, 0x10}, {0x4700, 0x80}};

// A whole decimal number, nothing else.
std::optional<uint32_t> Decimal(std::string_view text) {
    uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A 16-bit hex number, "0x" optional.
std::optional<uint16_t> Hex16(std::string_view text) {
    if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > 0xFFFF)
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

class Parser {
public:
    TcsimOptions Parse(const std::vector<std::string>& args) {
        for (size_t i = 0; i < args.size() && out_.Error.empty(); ++i) {
            const std::string& opt = args[i];
            if (opt == "-h" || opt == "--help") {
                out_.Help = true;
                continue;
            }
            if (!IsOption(opt)) {
                Fail("unknown option '" + opt + "'");
                break;
            }
            if (i + 1 == args.size()) {
                Fail("option '" + opt + "' needs a value");
                break;
            }
            Take(opt, args[++i]);
        }
        if (out_.Error.empty() && out_.Stations.empty()) out_.Stations.emplace_back();
        for (StationOptions& s : out_.Stations)
            if (!explicitBits_[s.Address] && s.Format.Mode == FrameMode::Rtu) s.Format.DataBits = 8;
        if (out_.Error.empty()) CheckRtuBits();
        return out_;
    }

private:
    static bool IsOption(const std::string& opt) {
        for (const char* known : {"--station", "--mode", "--baud", "--data-bits", "--parity",
                                  "--stop-bits", "--reg"})
            if (opt == known) return true;
        return false;
    }

    void Fail(std::string text) {
        if (out_.Error.empty()) out_.Error = std::move(text);
    }

    void Bad(const std::string& opt, const std::string& value) {
        Fail("invalid value '" + value + "' for " + opt);
    }

    // The station that the options now describe; station 1 before any --station.
    StationOptions& Current() {
        if (out_.Stations.empty()) out_.Stations.emplace_back();
        return out_.Stations.back();
    }

    void Take(const std::string& opt, const std::string& value) {
        if (opt == "--station") return AddStation(value);
        StationOptions& s = Current();
        if (opt == "--mode") {
            if (value == "ascii")
                s.Format.Mode = FrameMode::Ascii;
            else if (value == "rtu")
                s.Format.Mode = FrameMode::Rtu;
            else
                Bad(opt, value);
        } else if (opt == "--baud") {
            const auto baud = Decimal(value);
            if (baud && std::find(kBauds.begin(), kBauds.end(), *baud) != kBauds.end())
                s.Format.Baud = *baud;
            else
                Bad(opt, value);
        } else if (opt == "--data-bits") {
            if (value == "7" || value == "8") {
                s.Format.DataBits = value[0] - '0';
                explicitBits_[s.Address] = true;
            } else {
                Bad(opt, value);
            }
        } else if (opt == "--parity") {
            if (value == "none")
                s.Format.Parity = ParityMode::None;
            else if (value == "odd")
                s.Format.Parity = ParityMode::Odd;
            else if (value == "even")
                s.Format.Parity = ParityMode::Even;
            else
                Bad(opt, value);
        } else if (opt == "--stop-bits") {
            if (value == "1" || value == "2")
                s.Format.StopBits = value[0] - '0';
            else
                Bad(opt, value);
        } else {
            TakeRegister(s, opt, value);
        }
    }

    void AddStation(const std::string& value) {
        const auto address = Decimal(value);
        if (!address || *address < 1 || *address > 247) return Bad("--station", value);
        for (const StationOptions& s : out_.Stations)
            if (s.Address == *address) return Fail("station " + value + " given twice");
        StationOptions station;
        station.Address = static_cast<uint8_t>(*address);
        out_.Stations.push_back(station);
    }

    void TakeRegister(StationOptions& s, const std::string& opt, const std::string& value) {
        const size_t eq = value.find('=');
        const auto address = Hex16(std::string_view(value).substr(0, eq));
        const auto word = eq == std::string::npos ? std::nullopt
                                                  : Hex16(std::string_view(value).substr(eq + 1));
        if (address && word)
            s.Registers.emplace_back(*address, *word);
        else
            Bad(opt, value);
    }

    // RTU carries binary bytes: 7 data bits cannot.
    void CheckRtuBits() {
        for (const StationOptions& s : out_.Stations)
            if (s.Format.Mode == FrameMode::Rtu && s.Format.DataBits == 7)
                return Fail("station " + std::to_string(s.Address) + ": RTU needs 8 data bits");
    }

    TcsimOptions out_;
    std::array<bool, 256> explicitBits_{};
};
}  // namespace

TcsimOptions ParseTcsimArgs(const std::vector<std::string>& args) { return Parser().Parse(args); }

const char* TcsimUsage() {
    return "Usage: tcsim [STATION OPTIONS] [--station ADDR [STATION OPTIONS]]...\n"
           "Serves simulated temperature controllers on a new pseudo-terminal, whose\n"
           "path it prints, until interrupted.\n"
           "\n"
           "  --station ADDR        a station at address ADDR (1-247); the options after it,\n"
           "                        up to the next --station, describe it\n"
           "  --mode ascii|rtu      framing (default ascii)\n"
           "  --baud RATE           2400, 4800, 9600, 19200 or 38400 (default 9600)\n"
           "  --data-bits 7|8       default 7, and 8 in RTU\n"
           "  --parity none|odd|even  default even\n"
           "  --stop-bits 1|2       default 1\n"
           "  --reg REG=VALUE       sets a register, both numbers hex (\"0x\" optional),\n"
           "                        as the tester shows them; may be repeated\n"
           "  -h, --help            shows this text\n"
           "\n"
           "Without --station, station 1 is served. Options before the first --station\n"
           "describe station 1, which is then served too. Each station has the registers\n"
           "1000-100F and 4700-477F (hex), 0 unless set with --reg. Data bits and parity\n"
           "are for the record: a pseudo-terminal carries the bit rate and the stop bits\n"
           "only.\n";
}

Station MakeStation(const StationOptions& options) {
    Station station(options.Address, options.Format);
    for (const auto& [first, count] : kDefaultBlocks) station.Registers().Define(first, count);
    for (const auto& [address, value] : options.Registers) station.Registers().Set(address, value);
    return station;
}
