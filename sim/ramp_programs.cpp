/*
 * Fills a station's registers with two sample ramp programs, laid out for the small or the large
 * register map. On the small map it also adds a read handler that answers a program image one byte
 * per read.
 */
#include "sim/ramp_programs.h"

#include <memory>
#include <optional>

namespace {
// Indexed by Large: 8 patterns on the small map, 16 on the large one.
constexpr int Patterns[] = {8, 16};
constexpr uint16_t EndLink[] = {8, 16};
constexpr uint16_t SmallStepRegisters = 0x80;
constexpr uint16_t LargeStepRegisters = 0x200;
constexpr uint16_t LargeSettings = 48;

struct Step {
    int16_t Tenths;
    uint16_t Minutes;
};
// Pattern 0: up to 100.0 in 30 min, hold an hour, up to 250.0, hold; pattern 1: 150.0.
constexpr Step Pattern0[] = {{1000, 30}, {1000, 60}, {2500, 45}, {2500, 90}};
constexpr Step Pattern1[] = {{1500, 30}, {1500, 20}};

// The program image: each read answers the next byte of the step registers.
struct ImageRead {
    std::shared_ptr<uint8_t> Index;
    Station::Handler Next;
    std::optional<Pdu> operator()(Station& St, const Pdu& Request) const {
        if (WordAt(Request.Data, 0) != ramp_registers::ImageSmall) return Next(St, Request);
        if (Request.Data.size() != 4 || WordAt(Request.Data, 2) != 1)
            return ExceptionPdu(Request.Function, modbus_error::IllegalValue);
        // The index is a uint8_t shared by every copy of the handler, so it runs through the 256
        // bytes of the 0x80 step registers and then wraps to byte 0. Byte 3, for example, is the
        // low byte of StepsSmall + 1, answered as the word 0x03 followed by that byte.
        const uint8_t i = (*Index)++;
        const uint16_t word = St.Registers().Get(static_cast<uint16_t>(ramp_registers::StepsSmall + i / 2));
        const uint8_t byte = static_cast<uint8_t>(i % 2 == 0 ? word >> 8 : word & 0xFF);
        Pdu answer{Request.Function, {2}};
        AppendWord(answer.Data, static_cast<uint16_t>(i << 8 | byte));
        return answer;
    }
};
}  // namespace

void AddRampPrograms(Station& S, bool Large) {
    RegisterFile& r = S.Registers();
    const int n = Patterns[Large];
    const uint16_t steps = Large ? ramp_registers::StepsLarge : ramp_registers::StepsSmall;
    r.Define(steps, Large ? LargeStepRegisters : SmallStepRegisters);
    // Step counts, loop counts, then links: 16 each for 'G', 8 each for the
    // others right after the start pattern.
    const uint16_t settings = Large ? ramp_registers::SettingsLarge : ramp_registers::StartPattern + 1;
    if (Large) r.Define(settings, LargeSettings);
    // Each group is n registers long, so on the small map the link of pattern 0 sits at
    // StartPattern + 1 + 16.
    const auto setting = [&](int Group, int Pattern, uint16_t Value) {
        r.Set(static_cast<uint16_t>(settings + Group * n + Pattern), Value);
    };
    const auto step = [&](int Pattern, int Index, const Step& Value) {
        // Each step takes two registers, tenths then minutes, and each pattern n steps, so pattern
        // 1 step 0 is at steps + 16 on the small map.
        const uint16_t at = static_cast<uint16_t>(steps + 2 * (Pattern * n + Index));
        r.Set(at, static_cast<uint16_t>(Value.Tenths));
        r.Set(static_cast<uint16_t>(at + 1), Value.Minutes);
    };
    for (int p = 0; p < n; ++p) {
        setting(0, p, 0);
        setting(1, p, 0);
        setting(2, p, EndLink[Large]);
    }
    for (int s = 0; s < 4; ++s) step(0, s, Pattern0[s]);
    for (int s = 0; s < 2; ++s) step(1, s, Pattern1[s]);
    setting(0, 0, 3);
    setting(2, 0, 1);
    setting(0, 1, 1);
    setting(1, 1, 1);
    r.Set(ramp_registers::StartPattern, 0);
    r.Set(ramp_registers::StartStep, 0);
    if (!Large)
        S.SetHandler(modbus_function::ReadRegisters,
                     ImageRead{std::make_shared<uint8_t>(0), S.HandlerOf(modbus_function::ReadRegisters)});
}
