#pragma once
// The ways a field line breaks its quiet, as one table for the tests of
// every tool: a 0x00 right after every whole answer (an RS-485 line without
// bias resistors, when a controller's driver lets go of the bus), and a 0x00
// every 300 ms whatever is on the line.
#include <chrono>
#include <ostream>
#include <string>
#include <tuple>

#include "app/comm_settings.h"
#include "sim/sim_bus.h"

struct LineDisturbance {
    const char* Name;
    // Bytes after every answer.
    std::string Trailer;
    // Bytes every NoiseEvery, from no station.
    std::string Noise;
    std::chrono::milliseconds NoiseEvery{0};

    // Faults of every station's answers.
    FaultSet Faults() const {
        FaultSet f;
        f.Trailer = Trailer;
        return f;
    }
    void Apply(SimBus& Bus) const {
        Bus.SetLineFaults(Faults());
        Bus.SetLineNoise(Noise, NoiseEvery);
    }
};

inline const LineDisturbance kLineDisturbances[] = {
    {"ZeroAfterEveryAnswer", std::string(1, '\0'), {}, {}},
    {"ZeroEvery300ms", {}, std::string(1, '\0'), std::chrono::milliseconds(300)},
};

inline const CommMode kFramings[] = {CommMode::Ascii, CommMode::Rtu};

inline const char* FramingName(CommMode Mode) { return Mode == CommMode::Rtu ? "Rtu" : "Ascii"; }

inline void PrintTo(const LineDisturbance& D, std::ostream* Os) { *Os << D.Name; }

// Names a case of framing and disturbance: "RtuZeroEvery300ms".
struct FramingAndDisturbanceName {
    template <class Info>
    std::string operator()(const Info& I) const {
        return std::string(FramingName(std::get<0>(I.param))) + std::get<1>(I.param).Name;
    }
};
