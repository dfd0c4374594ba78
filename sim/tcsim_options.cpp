/*
 * Turns tcsim's argument list into TcsimOptions and builds a Station from each station's options.
 * A Parser walks the arguments once: flags act on the current station, value options consume the
 * next argument, and options before any --station create station 1. Parsing stops at the first
 * error, which Fail keeps. After the walk, Parse adds a default station, sets the RTU 8-bit
 * default, then runs the RTU, register and paced checks in turn, each only while no error is
 * recorded; the register check builds each station with MakeStation, so parsing and building agree
 * on what is served.
 */
#include "sim/tcsim_options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>

#include "sim/process_value.h"
#include "sim/protocol_setup.h"

namespace {
using std::chrono::milliseconds;

// The only rates --baud accepts; anything else, such as 1200, is reported as an invalid value.
constexpr std::array<uint32_t, 5> kBauds{2400, 4800, 9600, 19200, 38400};

// The registers of a station without a model, all 0 until written: a block
// for the tester to play with and the block the program's scan and monitor
// read. No other register exists.
constexpr std::pair<uint16_t, uint16_t> kDefaultBlocks[] = {{0x1000, 0x10}, {0x4700, 0x80}};

// Longest delay or pause taken: a minute.
constexpr uint32_t kMostMs = 60'000;

// A whole decimal number, nothing else.
std::optional<uint32_t> Decimal(std::string_view text) {
    // from_chars into an unsigned 32-bit value rejects a sign and reports overflow as an error;
    // the end check below rejects trailing text, so "12a" gives nothing rather than 12.
    uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A 16-bit hex number, "0x" optional.
std::optional<uint16_t> Hex16(std::string_view text) {
    // The prefix goes first, so "0x" alone leaves empty text and is rejected; the value is parsed
    // as unsigned and then bounded, so "10000" (65536) fails rather than wrapping.
    if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > 0xFFFF)
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

// Bytes as hex pairs ("007F").
std::optional<std::string> HexBytes(std::string_view text) {
    // An odd length cannot split into pairs and is rejected up front; each pair is then parsed on
    // its own, so "007F" gives the two bytes 0x00 and 0x7F, and a pair holding a non-hex character
    // fails.
    if (text.empty() || text.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        unsigned byte = 0;
        const auto [end, ec] = std::from_chars(text.data() + i, text.data() + i + 2, byte, 16);
        if (ec != std::errc() || end != text.data() + i + 2) return std::nullopt;
        bytes += static_cast<char>(byte);
    }
    return bytes;
}

// Sizes from 1 up, separated by commas.
std::optional<std::vector<size_t>> Sizes(std::string_view text) {
    std::vector<size_t> sizes;
    while (true) {
        // Each piece up to the next comma must be a nonzero decimal: "4,2" gives {4, 2}, while
        // "4,0", "4,,2" and a trailing comma all fail, the last two through Decimal's empty-text
        // rule.
        const size_t comma = text.find(',');
        const auto n = Decimal(text.substr(0, comma));
        if (!n || *n == 0) return std::nullopt;
        sizes.push_back(*n);
        // The last piece has no comma after it, and substr(0, npos) took the rest of the text.
        if (comma == std::string_view::npos) return sizes;
        text.remove_prefix(comma + 1);
    }
}

// "1000-100F and 4700-477F"
std::string ServedBlocks() {
    std::string text;
    for (const auto& [first, count] : kDefaultBlocks) {
        char block[16];
        // The last register is first + count - 1, so {0x1000, 0x10} prints 1000-100F; nine
        // characters and the terminator fit the buffer.
        std::snprintf(block, sizeof block, "%04X-%04X", first, first + count - 1);
        if (!text.empty()) text += " and ";
        text += block;
    }
    return text;
}

// The fault options that take no value, and what each sets.
constexpr std::pair<const char*, bool FaultSet::*> kFaultFlags[] = {
    {"--silent", &FaultSet::Silent},
    {"--bad-checksum", &FaultSet::BadChecksum},
    {"--wrong-station", &FaultSet::WrongStation},
    {"--altered-echo", &FaultSet::AlteredEcho},
};

// Gives the FaultSet member the flag sets, or null for any other option, which the caller's if
// treats as false.
bool FaultSet::*FlagOf(const std::string& opt) {
    for (const auto& [name, flag] : kFaultFlags)
        if (opt == name) return flag;
    return nullptr;
}

class Parser {
public:
    TcsimOptions Parse(const std::vector<std::string>& args) {
        // The loop ends at the first recorded error, so later arguments are not looked at.
        for (size_t i = 0; i < args.size() && out_.Error.empty(); ++i) {
            const std::string& opt = args[i];
            if (opt == "-h" || opt == "--help") {
                out_.Help = true;
                continue;
            }
            if (opt == "--paced") {
                out_.Paced = true;
                continue;
            }
            // --moving-pv, --protocol-change and the fault flags act on the current station,
            // creating station 1 if no --station came yet.
            if (opt == "--moving-pv") {
                Current().MovingPv = true;
                continue;
            }
            if (opt == "--protocol-change") {
                Current().ProtocolChange = true;
                continue;
            }
            if (bool FaultSet::*flag = FlagOf(opt)) {
                Current().Faults.*flag = true;
                continue;
            }
            if (!TakesValue(opt)) {
                Fail("unknown option '" + opt + "'");
                break;
            }
            // A value option as the last argument has nothing to take.
            if (i + 1 == args.size()) {
                Fail("option '" + opt + "' needs a value");
                break;
            }
            // The pre-increment consumes the value, so it is never read as an option itself: in
            // "--noise --silent" the text "--silent" is the noise value and fails as hex.
            Take(opt, args[++i]);
        }
        // With no --station and no station option at all, station 1 is served with default
        // options.
        if (out_.Error.empty() && out_.Stations.empty()) out_.Stations.emplace_back();
        // --boot-fault only records faults, so given without --boot-loader it is an error;
        // comparing with a default BootFaults tells whether any was set.
        if (out_.Error.empty() && !out_.BootLoader && out_.BootLoaderFaults != BootFaults{})
            Fail("--boot-fault needs --boot-loader");
        // RTU raises the default data bits to 8; a station whose --data-bits was given keeps its
        // value, which CheckRtuBits then rejects if it is 7.
        for (StationOptions& s : out_.Stations)
            if (!explicitBits_[s.Address] && s.Format.Mode == FrameMode::Rtu) s.Format.DataBits = 8;
        // Each check runs only if the ones before left no error, so the message names the first
        // problem; CheckOneCharacterFrame runs only with --paced.
        if (out_.Error.empty()) CheckRtuBits();
        if (out_.Error.empty()) CheckRegisters();
        if (out_.Error.empty() && out_.Paced) CheckOneCharacterFrame();
        return out_;
    }

private:
    // These options are followed by a value; any name here that Take and TakeFault do not match by
    // name ends in TakeFault's --exception branch, so a new value option needs its own branch too.
    static bool TakesValue(const std::string& opt) {
        for (const char* known : {"--station", "--mode", "--baud", "--data-bits", "--parity", "--stop-bits", "--reg",
                                  "--delay", "--chunks", "--chunk-pause", "--noise", "--exception", "--model",
                                  "--boot-loader", "--boot-fault", "--link"})
            if (opt == known) return true;
        return false;
    }

    void Fail(std::string text) {
        // The first error wins; later failures leave it unchanged.
        if (out_.Error.empty()) out_.Error = std::move(text);
    }

    void Bad(const std::string& opt, const std::string& value) {
        Fail("invalid value '" + value + "' for " + opt);
    }

    // The station that the options now describe; station 1 before any --station.
    StationOptions& Current() {
        // The implicit station has the default Address 1, so a later --station 1 is reported as
        // given twice.
        if (out_.Stations.empty()) out_.Stations.emplace_back();
        return out_.Stations.back();
    }

    void Take(const std::string& opt, const std::string& value) {
        // These four apply to the whole line or the boot loader and return before Current(), so
        // they never create the implicit station 1.
        if (opt == "--station") return AddStation(value);
        if (opt == "--boot-loader") return TakeBootLoader(value);
        if (opt == "--boot-fault") return TakeBootFault(value);
        if (opt == "--link") {
            // An empty path is refused, since an empty Link means no link.
            if (value.empty()) return Bad(opt, value);
            out_.Link = value;
            return;
        }
        StationOptions& s = Current();
        if (opt == "--mode") {
            if (value == "ascii")
                s.Format.Mode = FrameMode::Ascii;
            else if (value == "rtu")
                s.Format.Mode = FrameMode::Rtu;
            else
                Bad(opt, value);
        } else if (opt == "--baud") {
            // Parsed as a decimal first, then looked up in kBauds: "9600" is taken, "9601" or
            // "fast" is refused.
            const auto baud = Decimal(value);
            if (baud && std::find(kBauds.begin(), kBauds.end(), *baud) != kBauds.end())
                s.Format.Baud = *baud;
            else
                Bad(opt, value);
        } else if (opt == "--data-bits") {
            if (value == "7" || value == "8") {
                // The value is "7" or "8", so its digit is the bit count; recording the address
                // keeps the RTU default at the end of Parse from overriding it.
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
        } else if (opt == "--model") {
            // The name is recorded even when no model has it, for the messages of CheckRegisters;
            // the Bad error stops parsing anyway.
            s.Model = ControllerModelNamed(value);
            modelName_[s.Address] = value;
            if (!s.Model) Bad(opt, value);
        } else if (opt == "--stop-bits") {
            if (value == "1" || value == "2")
                s.Format.StopBits = value[0] - '0';
            else
                Bad(opt, value);
        } else if (opt == "--reg") {
            // --reg values are only parsed here; whether the station serves them is checked after
            // the loop, once its model is known, since --model may come after --reg.
            TakeRegister(s, opt, value);
        } else {
            // Only the value fault options remain: --delay, --chunk-pause, --chunks, --noise and
            // --exception.
            TakeFault(s.Faults, opt, value);
        }
    }

    void TakeFault(FaultSet& f, const std::string& opt, const std::string& value) {
        if (opt == "--delay" || opt == "--chunk-pause") {
            const auto ms = Decimal(value);
            // Bounded by kMostMs: "60000" is taken, "60001" is refused; the same check serves both
            // options.
            if (!ms || *ms > kMostMs) return Bad(opt, value);
            (opt == "--delay" ? f.Delay : f.ChunkPause) = milliseconds(*ms);
        } else if (opt == "--chunks") {
            const auto sizes = Sizes(value);
            if (!sizes) return Bad(opt, value);
            // A later --chunks replaces the sizes rather than adding to them, as a later --noise
            // replaces the bytes.
            f.Chunks = *sizes;
        } else if (opt == "--noise") {
            const auto bytes = HexBytes(value);
            if (!bytes) return Bad(opt, value);
            f.Noise = *bytes;
        } else {  // --exception
            const auto code = Decimal(value);
            // Codes 1-255 are taken; 0 and anything above a byte are refused before the narrowing
            // cast.
            if (!code || *code < 1 || *code > 255) return Bad(opt, value);
            f.Exception = static_cast<uint8_t>(*code);
        }
    }

    void TakeBootLoader(const std::string& value) {
        if (value == "now")
            out_.BootLoader = BootStart::Now;
        else if (value == "on-request")
            out_.BootLoader = BootStart::OnRequest;
        else
            Bad("--boot-loader", value);
    }

    void TakeBootFault(const std::string& value) {
        // Each value sets one fault, so repeating --boot-fault combines them.
        BootFaults& f = out_.BootLoaderFaults;
        if (value == "option-byte")
            f.WrongOptionByte = true;
        else if (value == "erase")
            f.EraseFails = true;
        else if (value == "write")
            f.WriteFailsAt = 0;
        else if (value == "verify")
            f.VerifyFails = true;
        else
            Bad("--boot-fault", value);
    }

    void AddStation(const std::string& value) {
        const auto address = Decimal(value);
        // The same range the Station constructor enforces.
        if (!address || *address < 1 || *address > 247) return Bad("--station", value);
        // Checked against every station so far, including the implicit station 1.
        for (const StationOptions& s : out_.Stations)
            if (s.Address == *address) return Fail("station " + value + " given twice");
        StationOptions station;
        station.Address = static_cast<uint8_t>(*address);
        out_.Stations.push_back(station);
    }

    void TakeRegister(StationOptions& s, const std::string& opt, const std::string& value) {
        // "4700=64" gives register 0x4700 with value 0x0064; without '=' the word is left empty
        // and the value is refused, and "4700=" fails through Hex16's empty-text rule.
        const size_t eq = value.find('=');
        const auto address = Hex16(std::string_view(value).substr(0, eq));
        const auto word = eq == std::string::npos ? std::nullopt
                                                  : Hex16(std::string_view(value).substr(eq + 1));
        if (!address || !word) return Bad(opt, value);
        // Repeats are all kept in order; MakeStation sets them in turn, so a later value for the
        // same register wins.
        s.Registers.emplace_back(*address, *word);
    }

    // Only a register the station serves can be set, to a value it holds.
    void CheckRegisters() {
        for (const StationOptions& s : out_.Stations) {
            // The station is built without the --reg settings, so Has and Kept answer from its
            // model's map or the default blocks alone.
            StationOptions bare = s;
            bare.Registers.clear();
            const Station station = MakeStation(bare);
            for (const auto& [address, value] : s.Registers) {
                char reg[8], word[8];
                std::snprintf(reg, sizeof reg, "%04X", address);
                std::snprintf(word, sizeof word, "%04X", value);
                // Names the model when one was given, else the default blocks, so the message says
                // what the station does serve.
                const std::string servedBy = s.Model ? "model " + modelName_[s.Address] : ServedBlocks();
                if (!station.Registers().Has(address))
                    return Fail(std::string("register ") + reg + " is not served (" + servedBy + ")");
                // Kept giving no value refuses the word for that register, and the message reports
                // it as a one-byte register.
                if (!station.Memory().Parameters.Kept(address, value))
                    return Fail(std::string("register ") + reg + " of model " + modelName_[s.Address] +
                                " holds one byte, not " + word);
            }
        }
    }

    // RTU carries binary bytes: 7 data bits cannot.
    void CheckRtuBits() {
        // Since Parse raised unset RTU data bits to 8, only an explicit --data-bits 7 on an RTU
        // station fails here.
        for (const StationOptions& s : out_.Stations)
            if (s.Format.Mode == FrameMode::Rtu && s.Format.DataBits == 7)
                return Fail("station " + std::to_string(s.Address) + ": RTU needs 8 data bits");
    }

    // A paced line carries one kind of character.
    void CheckOneCharacterFrame() {
        // Stations is not empty here, as Parse added station 1 when none was given.
        const LineFormat& first = out_.Stations.front().Format;
        for (const StationOptions& s : out_.Stations)
            if (s.Format.DataBits != first.DataBits || s.Format.Parity != first.Parity)
                return Fail("--paced needs the same data bits and parity at every station");
    }

    TcsimOptions out_;
    // Indexed by station address; true once --data-bits was given for that station.
    std::array<bool, 256> explicitBits_{};
    // Each station's model as given.
    std::array<std::string, 256> modelName_{};
};
}  // namespace

// A fresh Parser per call, so nothing carries over between parses.
TcsimOptions ParseTcsimArgs(const std::vector<std::string>& args) { return Parser().Parse(args); }

std::string TcsimUsage() {
    // The register ranges in the text come from ServedBlocks, so they follow kDefaultBlocks.
    return "Usage: tcsim [STATION OPTIONS] [--station ADDR [STATION OPTIONS]]...\n"
           "Serves simulated temperature controllers on a new pseudo-terminal, whose\n"
           "path it prints, until interrupted (SIGINT or SIGTERM).\n"
           "\n"
           "  --station ADDR        a station at address ADDR (1-247); the options after it,\n"
           "                        up to the next --station, describe it\n"
           "  --mode ascii|rtu      framing (default ascii)\n"
           "  --baud RATE           2400, 4800, 9600, 19200 or 38400 (default 9600)\n"
           "  --data-bits 7|8       default 7, and 8 in RTU\n"
           "  --parity none|odd|even  default even\n"
           "  --stop-bits 1|2       default 1\n"
           "  --reg REG=VALUE       sets a served register, both numbers hex (\"0x\"\n"
           "                        optional), as the tester shows them; may be repeated\n"
           "  --model A|B|C|G|A-old|A-refuse\n"
           "                        answers as a controller of that model, which the\n"
           "                        monitor identifies and polls (A-old and A-refuse:\n"
           "                        the older model A, which knows no identify function);\n"
           "                        a model serves the registers of its own map (A\n"
           "                        4700-4733; B, C 4700-477F, C without 4725; G also\n"
           "                        1000-11FF) in place of the ones below, and its\n"
           "                        parameter image for the monitor's upload and download\n"
           "                        (writes to the image, the output types and the\n"
           "                        calibration after the unlock only; a register that the\n"
           "                        download writes from one byte holds one byte), and,\n"
           "                        but A, its ramp/soak programs (G: 16 patterns of 16\n"
           "                        steps in 1200-142F, B and C 8 of 8 in 4767-47FF);\n"
           "                        G also keeps the menu level/hide settings behind 112A-112B;\n"
           "                        C starts unlocked with no keys (4751 holds them), takes\n"
           "                        the key 1234 in its level and key registers 106B-1070\n"
           "                        (--reg 4751=47: unlocked, keys 1-3 on), and refuses\n"
           "                        what its level locks\n"
           "  --moving-pv           the process value (register 4700) moves with time, a\n"
           "                        slow wave around a level of the station's own\n"
           "  --protocol-change     a station of a model takes a new address and line\n"
           "                        format at 470B, and 4722, as one without a model does\n"
           "                        (below), in place of its own parameters there (A:\n"
           "                        hysteresis 1 and a calibration value; B, C, G: alarm 3\n"
           "                        lower limit, and alarm 3 mode on B and G)\n"
           "\n"
           "Faults of the station:\n"
           "  --silent              neither acts on requests nor answers\n"
           "  --delay MS            waits MS milliseconds before answering\n"
           "  --chunks N[,N...]     sends the answer in pieces of these sizes\n"
           "  --chunk-pause MS      with a pause of MS milliseconds between pieces\n"
           "  --noise HEX           sends these bytes (hex pairs) ahead of each answer\n"
           "  --bad-checksum        answers with a wrong LRC or CRC\n"
           "  --wrong-station       answers in the name of another station\n"
           "  --exception CODE      refuses every request with exception CODE (1-255)\n"
           "  --altered-echo        echoes a register write with its value changed\n"
           "  -h, --help            shows this text\n"
           "\n"
           "The controller's boot loader, which takes new firmware at 38400 baud, 8 data\n"
           "bits, no parity, 1 stop bit:\n"
           "  --boot-loader now     the controller waits in its boot loader (a ZUR): every\n"
           "                        byte on the line is for it\n"
           "  --boot-loader on-request\n"
           "                        a station starts the boot loader once it is told to\n"
           "                        (a DOR: 7E51 written to 472A, then 3C96 to 474F)\n"
           "  --boot-fault option-byte|erase|write|verify\n"
           "                        the boot loader reads a wrong option byte, or fails\n"
           "                        the erase, the first record write or the verify;\n"
           "                        may be repeated\n"
           "\n"
           "The line:\n"
           "  --link PATH           also names the pseudo-terminal PATH, a symbolic link\n"
           "                        made at the start and removed at the end, so that the\n"
           "                        program finds the line there from run to run; a link\n"
           "                        an earlier run left to a pseudo-terminal that is gone\n"
           "                        is replaced, anything else at PATH is left alone\n"
           "  --paced               carries each character in the time its bits take on a\n"
           "                        serial line: a start bit, the stations' data bits and\n"
           "                        parity, and the bit rate and stop bits the program has\n"
           "                        set (all stations must have the same data bits and\n"
           "                        parity); without it, bytes pass at once\n"
           "\n"
           "Without --station, station 1 is served. Options before the first --station\n"
           "describe station 1, which is then served too.\n"
           "\n"
           "Registers: a station without --model serves the registers " +
           ServedBlocks() +
           "\n(hex), 0 unless set with --reg, one of a model those of its map, with\n"
           "function 3 (read) and 6 (write one); any other register is an illegal\n"
           "address. A station without --model (or with --protocol-change)\n"
           "takes a new address (high byte) and line format (low byte: bit 0 one stop\n"
           "bit, bit 1 RTU, bits 2-3 parity none, even, odd, bits 4-6 baud 2400 to\n"
           "38400, bit 7 seven data bits) written to 470B, once it has echoed the write\n"
           "in its old settings; 4722 takes the request to synchronise. A station of a\n"
           "model otherwise keeps 470B and 4722 as its own parameters, and its\n"
           "parameter image is made of its registers, so that an upload written back\n"
           "changes nothing.\n"
           "\n"
           "Data bits and parity are for the record (and the pace of --paced): a\n"
           "pseudo-terminal carries the bit rate and the stop bits only.\n"
           "\n"
           "Exit status: 0 when interrupted, 1 when no line could be served or linked, 2\n"
           "for bad arguments.\n";
}

Station MakeStation(const StationOptions& options) {
    // A model's station comes with its own registers; only a station without one gets the default
    // blocks, each defined from its first register and count.
    Station station = options.Model ? MakeController(options.Address, options.Format, *options.Model)
                                    : Station(options.Address, options.Format);
    if (!options.Model)
        for (const auto& [first, count] : kDefaultBlocks) station.Registers().Define(first, count);
    // A --reg value goes through Kept, so the register holds what the controller's memory keeps
    // for it, or the value as given when Kept gives nothing.
    for (const auto& [address, value] : options.Registers)
        station.Registers().Set(address, station.Memory().Parameters.Kept(address, value).value_or(value));
    // The options' fault set replaces the station's whole.
    station.Faults() = options.Faults;
    // A station without a model always takes the protocol change; one of a model only with
    // --protocol-change.
    if (!options.Model || options.ProtocolChange) AcceptProtocolChange(station);
    // The motion is chosen by the station's address.
    if (options.MovingPv) MovePv(station, PvMotionFor(options.Address));
    return station;
}
