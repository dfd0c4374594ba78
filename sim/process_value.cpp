/*
 * Gives each station a process value that follows a sine wave over time, installed by wrapping the
 * station's register-read handler.
 */
#include "sim/process_value.h"

#include <cmath>
#include <numbers>
#include <utility>

int16_t PvAt(const PvMotion& Motion, std::chrono::milliseconds Elapsed) {
    if (Motion.Period.count() <= 0) return static_cast<int16_t>(Motion.Level);
    // The phase repeats every Period. With Level 250, Swing 30 and Period 60 s, 15 s in is a
    // quarter turn and gives 280.
    const double phase = 2 * std::numbers::pi * static_cast<double>(Elapsed.count() % Motion.Period.count()) /
                         static_cast<double>(Motion.Period.count());
    return static_cast<int16_t>(std::lround(Motion.Level + Motion.Swing * std::sin(phase)));
}

PvMotion PvMotionFor(uint8_t Address) {
    const int k = (Address - 1) % 10;
    return {250 + 100 * k, 30 + 10 * (Address % 3), std::chrono::milliseconds(40'000 + 10'000 * (Address % 4))};
}

void MovePv(Station& S, const PvMotion& Motion, SimClock Clock) {
    if (!S.Registers().Has(PvRegister)) S.Registers().Set(PvRegister, 0);
    const auto began = Clock();
    Station::Handler read = S.HandlerOf(modbus_function::ReadRegisters);
    S.SetHandler(modbus_function::ReadRegisters,
                 [Motion, Clock = std::move(Clock), began, read](Station& St, const Pdu& Request) -> std::optional<Pdu> {
                     const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock() - began);
                     St.Registers().Set(PvRegister, static_cast<uint16_t>(PvAt(Motion, elapsed)));
                     return read(St, Request);
                 });
}
