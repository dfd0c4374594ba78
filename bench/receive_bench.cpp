/*
 * Measures how fast a byte stream crosses a pseudo-terminal pair, once through a plain read loop
 * and once through the serial layer's trigger handler. A far-side writer thread sends a repeating
 * counting pattern. Each reader feeds what it gets to a Checker, which throws at the first byte
 * out of order. RunReceiveBench runs both readers each round and hands the pair to a Comparison
 * for printing.
 */
#include "bench/receive_bench.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "bench/bench_stats.h"
#include "serial/triggers.h"
#include "sim/pty_line.h"

namespace {
constexpr size_t kChunk = 4096;
// The bytes sent count up modulo a prime, so a lost or doubled stretch shows.
constexpr uint8_t kPeriod = 251;

// Checks what arrives against the pattern as it comes.
class Checker {
public:
    void Take(const uint8_t* Bytes, size_t N) {
        for (size_t i = 0; i < N; ++i) {
            if (Bytes[i] != FNext) throw std::runtime_error("received bytes differ from those sent");
            // The expected byte wraps after 250 back to 0, matching the writer's i % 251.
            FNext = FNext + 1 == kPeriod ? 0 : FNext + 1;
        }
        FCount += N;
    }
    size_t Count() const { return FCount; }

private:
    size_t FCount = 0;
    uint8_t FNext = 0;
};

// Writes the pattern towards the program as fast as the line takes it.
std::unique_ptr<FarSideThread> StartWriter(PtyLine& Line, size_t Bytes) {
    return std::make_unique<FarSideThread>([&Line, Bytes] {
        // The pattern is one period longer than a chunk, so a chunk starting at any offset below
        // 251 can be cut from it without wrapping; at 4096 the offset is 4096 % 251 = 80, and the
        // slice ends at 4176, inside 4347.
        std::vector<char> pattern(kChunk + kPeriod);
        for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<char>(i % kPeriod);
        // Each chunk starts at offset at % 251, so the byte at stream position p is always p % 251
        // and chunks join without a seam.
        for (size_t at = 0; at < Bytes; at += kChunk) {
            const size_t n = std::min(kChunk, Bytes - at);
            // A write the line refuses stops the writer.
            if (!Line.Write(std::string_view(pattern.data() + at % kPeriod, n))) break;
        }
    });
}

RunFigures PlainLoop(size_t Bytes) {
    PtyLine line;
    const int fd = open(line.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) throw std::runtime_error("cannot open the pseudo-terminal");
    Checker check;
    std::vector<uint8_t> buf(kChunk);
    // The clock starts before the writer thread, so the time includes its start.
    const RunClock clock;
    const auto writer = StartWriter(line, Bytes);
    while (check.Count() < Bytes) {
        const ssize_t got = read(fd, buf.data(), buf.size());
        // A read of zero or an error ends the loop early; the figures then cover only what
        // arrived.
        if (got <= 0) break;
        check.Take(buf.data(), static_cast<size_t>(got));
    }
    const RunFigures f = clock.Stop(*writer);
    close(fd);
    return f;
}

RunFigures Layer(size_t Bytes, Delivery How, bool ByteByByte) {
    PtyLine line;
    LayerClient client(line.SlavePath(), How);
    Checker check;
    std::vector<uint8_t> buf(8192);
    client.Port.SetOnTrigger([&](TCustomComPort& cp, uint16_t Msg, uint16_t, uint16_t Count) {
        // Only data-available triggers carry bytes; other messages are ignored.
        if (Msg != TriggerAvailMsg) return;
        if (ByteByByte) {
            for (uint16_t i = 0; i < Count; ++i) buf[i] = cp.GetChar();
        } else {
            cp.GetBlock(buf.data(), Count);
        }
        check.Take(buf.data(), Count);
        // The handler signals completion as soon as every byte has been checked.
        if (check.Count() >= Bytes) client.Done();
    });
    client.Port.SetOpen(true);
    const RunClock clock;
    std::unique_ptr<FarSideThread> writer;
    // The writer is started by the callback Run is given.
    client.Run([&] { writer = StartWriter(line, Bytes); });
    return clock.Stop(*writer);
}
}  // namespace

void RunReceiveBench(int Rounds, size_t Bytes, Delivery How, bool ByteByByte) {
    // Bytes over 2^20; 32 << 20 bytes give 32 MiB.
    const double mib = static_cast<double>(Bytes) / (1 << 20);
    std::string title = "Receive throughput, ";
    title += How == Delivery::QtBridge ? "handler on the Qt user-interface thread" : "handler on the layer's thread";
    title += ByteByByte ? ", GetChar per byte" : ", GetBlock per batch";
    Comparison cmp(title, "MiB", mib);
    for (int r = 0; r < Rounds; ++r) {
        const RunFigures plain = PlainLoop(Bytes);
        const RunFigures layer = Layer(Bytes, How, ByteByByte);
        cmp.Add(plain, layer);
    }
    cmp.Print("plain read() loop", "serial layer");
}
