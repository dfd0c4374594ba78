#include "sim/controller_models.h"

#include <tuple>
#include <utility>

#include "sim/menu_settings.h"
#include "sim/ramp_programs.h"
#include "sim/security_keys.h"

namespace {
// The older model's own answer to the identify function.
constexpr uint8_t OlderAnswer = 0x77;

// Models 'B', 'C' and 'G': the live values and settings 0x4700-0x477F;
// model 'A' has its own, smaller map.
constexpr uint16_t CommonFirst = 0x4700;
constexpr uint32_t CommonCount = 0x80;
constexpr uint32_t CountA = 0x34;
// Model 'C' keeps no decimal point: its window does.
constexpr uint16_t DecimalPointRegister = 0x4725;
// Model G adds its parameter image and extension pages.
constexpr std::pair<uint16_t, uint32_t> ExtraBlocksG[] = {{0x1000, 0x100}, {0x1100, 0x100}};

struct Values {
    uint16_t Register;
    uint16_t Value;
};

// A negative value as the controller holds it.
constexpr uint16_t Neg(int V) { return static_cast<uint16_t>(V); }

// Models B, C and G: live values, settings and calibration of 0x4700-0x4767,
// as a controller measuring 25.3 degrees C against a set value of 30.0 with
// output 1 at 45.0 % would hold them (one decimal).
constexpr Values CommonValues[] = {
    {0x4700, 253},       // PV 25.3
    {0x4701, 300},       // SV 30.0
    {0x4702, 450},       // output 1 level
    {0x4703, 0},         // output 2 level
    {0x4704, 4000},      // range high 400.0
    {0x4705, Neg(-200)}, // range low -20.0
    {0x4706, 50},        // alarm 1 upper and lower limits
    {0x4707, 50},
    {0x4708, 100},       // alarm 2
    {0x4709, 100},
    {0x470A, 150},       // alarm 3
    {0x470B, 150},
    {0x470C, 476},       // P band 47.6
    {0x470D, 260},       // Ti
    {0x470E, 41},        // Td
    {0x470F, 0},         // I offset
    {0x4710, 0},         // PD offset
    {0x4711, 100},       // coefficient 1.00
    {0x4712, 0},         // dead band
    {0x4713, 5},         // hysteresis 1 and 2: 0.5
    {0x4714, 5},
    {0x4715, 1000},      // tune output high and low
    {0x4716, 0},
    {0x4717, 0x0001},    // edits allowed
    {0x4718, 0},         // input K-Type
    {0x4719, 0},         // control PID
    {0x471A, 0},         // output mode: heating
    {0x471B, 20},        // control periods
    {0x471C, 20},
    {0x471D, 0},         // PV offset
    {0x471E, 0},         // lock: normal
    {0x471F, 0},
    {0x4720, 1},         // alarm modes 1-3
    {0x4721, 2},
    {0x4722, 0},
    {0x4723, 1},         // running
    {0x4724, 1},         // unit C
    {0x4725, 1},         // one decimal
    {0x4726, 1},         // communication writes enabled
    {0x4727, 0},         // parameter change count
    {0x4728, 0x44},      // status: unit C, output 1 on
    {0x4729, 0x81},      // parameters unchanged
    {0x472A, 0x0160},    // firmware V1.60
    {0x472B, 0},         // no program runs
    {0x472C, 300},       // program set value
    {0x472E, 253},       // cold junction 25.3
    {0x472F, 1234},      // input value
    {0x4730, 0},         // output types: relay
    {0x4731, 0},
    {0x4732, 3},         // RTD offset 0.3 and gain
    {0x4733, 12},
    {0x4734, Neg(-4)},   // TC offset and gain
    {0x4735, 7},
    {0x4736, 2},         // cold-junction offset 0.2
    {0x4737, 0},         // linear offset and gain
    {0x4738, 5},
    {0x4756, 0},         // PID set 0
    {0x475F, 300},       // its set value
    {0x4760, 0},         // program start step and pattern
    {0x4762, 1},         // program display: set value
    {0x4763, 754},       // program time
    {0x4764, 3},         // program step
    {0x4766, 2},         // program pattern
    {0x4767, 0},
};
constexpr Values ModelBValues[] = {
    {0x471F, 0},         // system alarm disabled
};
constexpr Values ModelCValues[] = {
    {0x471A, 0},         // output 1 heats, output 2 cools
    {0x471F, 1},
    {0x472A, 0x0110},    // firmware V1.10
    {0x4751, 8 << 3},    // security state 8: unlocked, no keys
};
constexpr Values ModelGValues[] = {
    {0x4715, 450},       // output percentages 45.0 and 0.0
    {0x4716, 0},
    {0x4717, 0x0801},    // edits allowed; cold junction compensation on
    {0x471A, 2},         // Heat/Cool
    {0x471B, 200},       // control periods 20.0
    {0x471C, 200},
    {0x471F, 0x0314},    // option word: output 1 gauge, dead band, outputs 1 and 2
    // Extension pages.
    {0x1100, 1000},      // PV gain 1.000, filter range 0.10, filter 8
    {0x1101, 10},
    {0x1102, 8},
    {0x1103, 0},         // output inverse bits
    {0x1104, 10},        // SV slope 1.0
    {0x1105, 1},         // remote input 4~20mA
    {0x1106, 0},         // auto tuning
    {0x1108, 0x01},      // alarm options: 1 standby, 2 peak
    {0x1109, 0x08},
    {0x110A, 0},
    {0x110B, 0},         // alarm delays
    {0x110C, 5},
    {0x110D, 0},
    {0x110E, 1000},      // output limits
    {0x110F, 0},
    {0x1110, 1000},
    {0x1111, 0},
    {0x1112, 50},        // program wait value, wait time, start slope
    {0x1113, 10},
    {0x1114, 0},
    {0x111C, 1},         // event 1 input: run/stop
    {0x1120, 0},         // constant SV
    {0x1127, 10},        // fuzzy gain
    {0x1128, 5},         // fuzzy dead band
    {0x112C, 0},         // CT ranges 30A and 100A
    {0x112D, 1},
    {0x112E, 1000},      // remote top and bottom
    {0x112F, 0},
    {0x1180, 0x0007},    // options: CT1, remote input, event 1
    {0x1182, 52},        // CT1 5.2 A
    {0x1183, 0},
    {0x1189, 0x0001},    // event 1 on
    {0x118B, 12000},     // remote input 12.000 mA
    {0x11B0, 300},       // peak values
    {0x11B1, 200},
    {0x11B6, 12},        // cold junction 1.2 mV
};
// Model A holds its values in a map of its own.
constexpr Values ModelAValues[] = {
    {0x4700, 253},       // PV 25.3
    {0x4701, 300},       // SV 30.0
    {0x4702, 50},        // alarm 1 upper and lower limits
    {0x4703, 50},
    {0x4704, 100},       // alarm 2
    {0x4705, 100},
    {0x4706, 4000},      // range high and low
    {0x4707, Neg(-200)},
    {0x4708, 476},       // P band, Ti, Td
    {0x4709, 260},
    {0x470A, 41},
    {0x470B, 5},         // hysteresis 0.5
    {0x470C, 100},       // tune output high and low
    {0x470D, 0},
    {0x470E, 0},         // I offset
    {0x470F, 0x0001},    // output settings, as a download leaves them
    {0x4710, 1},         // input K-Type2: one decimal
    {0x4711, 0},         // control PID
    {0x4712, 20},        // control period
    {0x4713, 0},         // PD offset
    {0x4714, 0},         // PV offset
    {0x4715, 1},         // alarm modes
    {0x4716, 2},
    {0x4717, 1},         // unit C
    {0x4718, 0},         // output mode
    {0x4719, 1},         // running
    {0x471A, 1},         // edits allowed
    {0x471B, 0x0320},    // firmware V3.20
    {0x471C, 0x48},      // status: unit C, output 1 on
    {0x471D, 1},         // parameters unchanged
    {0x471E, 45},        // output 1 at 45 %
    {0x471F, 253},       // cold junction 25.3
    {0x4720, 0},         // output type: relay
    {0x4721, 3},         // RTD offset 0.3 and gain
    {0x4722, 12},
    {0x4723, 2},         // cold-junction offset 0.2
    {0x4726, 7},         // TC gain and offset
    {0x4727, Neg(-4)},
    {0x4728, 1234},      // input value
    {0x4729, 0},         // parameter change count
    {0x472B, 0},         // sensor status
    {0x4731, 0},         // lock: normal
};

uint16_t ModelIndex(ControllerModel Model) {
    switch (Model) {
    case ControllerModel::B: return 1;
    case ControllerModel::C: return 2;
    case ControllerModel::G: return 6;
    default: return 0;
    }
}

uint16_t Firmware(ControllerModel Model) {
    switch (Model) {
    case ControllerModel::B:
    case ControllerModel::G: return 0x0160;
    case ControllerModel::C: return 0x0110;
    default: return 0x0320;
    }
}

template <size_t N>
void SetAll(RegisterFile& Registers, const Values (&Table)[N]) {
    for (const Values& v : Table) Registers.Set(v.Register, v.Value);
}

// The identify answer: the words 2, the model index and the firmware from
// register 0x0012 on.
Station::Handler Identify(ControllerModel Model) {
    return [Model](Station&, const Pdu& Request) -> std::optional<Pdu> {
        const uint16_t first = WordAt(Request.Data, 0);
        const uint16_t count = WordAt(Request.Data, 2);
        if (Request.Data.size() != 4 || first < controller_identity::Register || count == 0 ||
            first + count > controller_identity::Register + controller_identity::Words)
            return ExceptionPdu(Request.Function, modbus_error::IllegalAddress);
        const uint16_t identity[] = {2, ModelIndex(Model), Firmware(Model)};
        Pdu answer{Request.Function, {static_cast<uint8_t>(2 * count)}};
        for (uint16_t i = 0; i < count; ++i) AppendWord(answer.Data, identity[first - controller_identity::Register + i]);
        return answer;
    };
}
}  // namespace

// ---- The parameter image and the unlock ----
namespace {
constexpr uint16_t UnlockRegisterA = 0x471B;  // the firmware-version register
constexpr uint16_t UnlockRegisterOthers = 0x472A;
constexpr uint16_t ImageRegisterA = 0x472F;
constexpr uint16_t ImageRegisterBC = 0x474C;
// Model 'B' has one register in the 0x1000 block, which a download writes.
constexpr uint16_t OptionRegisterB = 0x1017;
// Output types and input calibration, written after the unlock only.
constexpr std::pair<uint16_t, uint16_t> CalibrationA{0x4720, 0x4727}, Calibration{0x4730, 0x4738};

// Models 'A', 'B' and 'C' give their parameter image through one register;
// model 'B' also takes image bytes there, each right after the unlock, as
// every model takes its output types and calibration.
void SetUpMemory(Station& S, ControllerModel Model) {
    ControllerMemory& memory = S.Memory();
    std::tie(memory.CalibrationFirst, memory.CalibrationLast) = Calibration;
    switch (Model) {
    case ControllerModel::B:
        memory.UnlockRegister = UnlockRegisterOthers;
        memory.Parameters = ParameterImageB();
        memory.Images.push_back({.Register = ImageRegisterBC, .Writable = true});
        S.Registers().Set(OptionRegisterB, 0);
        break;
    case ControllerModel::C:
        memory.UnlockRegister = UnlockRegisterOthers;
        memory.Parameters = ParameterImageC();
        memory.Images.push_back({.Register = ImageRegisterBC});
        break;
    case ControllerModel::G: memory.UnlockRegister = UnlockRegisterOthers; break;
    default:
        std::tie(memory.CalibrationFirst, memory.CalibrationLast) = CalibrationA;
        memory.UnlockRegister = UnlockRegisterA;
        memory.Parameters = ParameterImageA();
        memory.Images.push_back({.Register = ImageRegisterA});
        break;
    }
    ServeControllerMemory(S);
}
}  // namespace

Station MakeController(uint8_t Address, const LineFormat& Format, ControllerModel Model) {
    Station station(Address, Format);
    RegisterFile& registers = station.Registers();
    const bool modelA = ModelIndex(Model) == 0;
    registers.Define(CommonFirst, modelA ? CountA : CommonCount);
    switch (Model) {
    case ControllerModel::B:
        SetAll(registers, CommonValues);
        SetAll(registers, ModelBValues);
        break;
    case ControllerModel::C:
        SetAll(registers, CommonValues);
        SetAll(registers, ModelCValues);
        registers.Remove(DecimalPointRegister);
        break;
    case ControllerModel::G:
        for (const auto& [first, count] : ExtraBlocksG) registers.Define(first, count);
        SetAll(registers, CommonValues);
        SetAll(registers, ModelGValues);
        break;
    default: SetAll(registers, ModelAValues); break;
    }
    switch (Model) {
    case ControllerModel::OlderA:
        station.SetHandler(controller_identity::Function, [](Station&, const Pdu&) -> std::optional<Pdu> {
            return Pdu{OlderAnswer, {modbus_error::IllegalFunction}};
        });
        break;
    case ControllerModel::OlderAException:
        // No handler: the station refuses the function with an exception.
        break;
    default: station.SetHandler(controller_identity::Function, Identify(Model)); break;
    }
    SetUpMemory(station, Model);
    // Over the memory's handlers: the program image and the menu registers
    // answer first. Model 'A' runs no ramp/soak program.
    if (!modelA) AddRampPrograms(station, Model == ControllerModel::G);
    if (Model == ControllerModel::G) AddMenuSettings(station);
    if (Model == ControllerModel::C) AddSecurityKeys(station);
    return station;
}

std::optional<ControllerModel> ControllerModelNamed(std::string_view Name) {
    constexpr std::pair<std::string_view, ControllerModel> names[] = {
        {"A", ControllerModel::A},          {"B", ControllerModel::B},
        {"C", ControllerModel::C},          {"G", ControllerModel::G},
        {"A-old", ControllerModel::OlderA}, {"A-refuse", ControllerModel::OlderAException},
    };
    for (const auto& [name, model] : names)
        if (name == Name) return model;
    return std::nullopt;
}
