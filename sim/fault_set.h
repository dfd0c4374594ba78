#pragma once
// Ways a simulated controller misbehaves, set on one station or on the
// whole line.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct FaultSet {
    // The station is as good as gone: it neither acts on requests nor answers.
    bool Silent = false;
    // Time between the request and the first byte of the answer.
    std::chrono::milliseconds Delay{0};
    // The answer (noise included) goes in pieces of these sizes, what they
    // leave over as one last piece, with ChunkPause between pieces.
    std::vector<size_t> Chunks;
    std::chrono::milliseconds ChunkPause{0};
    // Bytes sent ahead of the answer frame.
    std::string Noise;
    // Bytes sent right after each answer, once its last piece has gone: what
    // an RS-485 line without bias resistors gives (a 0x00) when the
    // controller's driver lets go of the bus.
    std::string Trailer;
    // The answer's LRC or CRC does not hold.
    bool BadChecksum = false;
    // The answer names another station.
    bool WrongStation = false;
    // The echo of a single-register write comes back with its last data
    // byte changed (checksum correct).
    bool AlteredEcho = false;
    // Only this many bytes of the answer (noise included) go; 0: all of it.
    size_t CutAfter = 0;
    // Every request is refused with this exception code, and not acted on.
    std::optional<uint8_t> Exception;
    // Reads (function 3) are refused with this exception code: every read,
    // or, with Register set, each read whose registers include it. Writes
    // are taken as usual.
    struct ReadRefusal {
        uint8_t Code = 2;
        std::optional<uint16_t> Register;
        bool operator==(const ReadRefusal&) const = default;
    };
    std::optional<ReadRefusal> RefuseReads;
    // One answer comes late, as from a controller busy for a moment: the
    // next answer to a read that includes Register is held Delay, then the
    // fault is gone and the controller answers what came meanwhile in
    // order. Set on a station only.
    struct LateOnce {
        uint16_t Register = 0;
        std::chrono::milliseconds Delay{0};
        bool operator==(const LateOnce&) const = default;
    };
    std::optional<LateOnce> LateAnswer;
    bool operator==(const FaultSet&) const = default;
};

// What acts on one station's answer: a fault set on the line acts on every
// station; where both set the same kind of fault, the station's own wins.
FaultSet CombineFaults(const FaultSet& line, const FaultSet& station);
