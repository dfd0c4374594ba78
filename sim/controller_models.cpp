#include "sim/controller_models.h"

#include <utility>

#include "sim/menu_settings.h"

namespace {
// The older model's own answer to the identify function.
constexpr uint8_t OlderAnswer = 0x77;

// Every model: the live values and settings 0x4700-0x477F.
constexpr uint16_t CommonFirst = 0x4700;
constexpr uint32_t CommonCount = 0x80;
// Model G adds its parameter image and extension pages.
constexpr std::pair<uint16_t, uint32_t> ExtraBlocksG[] = {{0x1000, 0x100}, {0x1100, 0x100}};

struct Values {
    uint16_t Register;
    uint16_t Value;
};

// The values the monitor's stages read first. Status byte 0x04: unit C.
constexpr Values Live[] = {
    {0x4700, 253},  // PV 25.3
    {0x4701, 300},  // SV 30.0
    {0x4702, 450},  // output 1
    {0x4703, 0},    // output 2
};
constexpr Values ModelAValues[] = {
    {0x470F, 0x0000},  // output mode
    {0x4710, 1},       // decimal point code: one decimal
    {0x471A, 1},       // edits allowed
    {0x471B, 0x0320},  // firmware V3.20
    {0x471C, 0x04},    // status byte
    {0x471D, 1},       // nothing changed
};
constexpr Values ModelBGValues[] = {
    {0x4717, 0x0001},  // edits allowed
    {0x4724, 0},
    {0x4725, 1},       // one decimal
    {0x4728, 0x04},    // status byte
    {0x4729, 1},       // nothing changed
    {0x472A, 0x0160},  // firmware V1.60
};
constexpr Values ModelCValues[] = {
    {0x4728, 0x04},
    {0x4729, 1},
    {0x472A, 0x0110},  // firmware V1.10
    {0x4751, 8 << 3},  // security state 8: unlocked, no keys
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

ImageRegister ParameterImage(uint16_t Register, bool Writable) {
    ImageRegister image{.Register = Register, .Writable = Writable};
    for (int i = 0; i < 256; ++i) image.Bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return image;
}

// Models 'A', 'B' and 'C' give their parameter image through one register;
// model 'B' also takes image bytes there, each right after the unlock.
void SetUpMemory(Station& S, ControllerModel Model) {
    ControllerMemory& memory = S.Memory();
    switch (Model) {
    case ControllerModel::B:
        memory.UnlockRegister = UnlockRegisterOthers;
        memory.Images.push_back(ParameterImage(ImageRegisterBC, true));
        S.Registers().Set(OptionRegisterB, 0);
        break;
    case ControllerModel::C:
        memory.UnlockRegister = UnlockRegisterOthers;
        memory.Images.push_back(ParameterImage(ImageRegisterBC, false));
        break;
    case ControllerModel::G: memory.UnlockRegister = UnlockRegisterOthers; break;
    default:
        memory.UnlockRegister = UnlockRegisterA;
        memory.Images.push_back(ParameterImage(ImageRegisterA, false));
        break;
    }
    ServeControllerMemory(S);
}
}  // namespace

Station MakeController(uint8_t Address, const LineFormat& Format, ControllerModel Model) {
    Station station(Address, Format);
    RegisterFile& registers = station.Registers();
    registers.Define(CommonFirst, CommonCount);
    SetAll(registers, Live);
    switch (Model) {
    case ControllerModel::B: SetAll(registers, ModelBGValues); break;
    case ControllerModel::C: SetAll(registers, ModelCValues); break;
    case ControllerModel::G:
        for (const auto& [first, count] : ExtraBlocksG) registers.Define(first, count);
        SetAll(registers, ModelBGValues);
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
    // Over the memory's handlers: the menu registers answer first.
    if (Model == ControllerModel::G) AddMenuSettings(station);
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
