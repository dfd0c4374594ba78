/*
 * Times request-and-answer round trips over a pseudo-terminal pair. A far-side responder thread
 * reads each fixed request and writes a fixed answer. PlainClient writes and blocks in read until
 * the answer's length has arrived. Layer drives the same exchanges through the serial layer's
 * triggers and sends each next request from its handler. RunTurnaroundBench runs both each round
 * and compares them per exchange.
 */
#include "bench/turnaround_bench.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

#include "bench/bench_stats.h"
#include "serial/triggers.h"
#include "sim/modbus_frame.h"
#include "sim/pty_line.h"

namespace {
using namespace std::chrono_literals;

// Read two registers of station 1, and the answer.
const std::string kRequest = EncodeFrame(FrameMode::Rtu, {1, {0x03, {0x10, 0x00, 0x00, 0x02}}});
// Byte count 4, then the two register values 0x0064 and 0x012C, matching the two registers asked
// for.
const std::string kAnswer = EncodeFrame(FrameMode::Rtu, {1, {0x03, {0x04, 0x00, 0x64, 0x01, 0x2C}}});

// Answers each whole request at once.
std::unique_ptr<FarSideThread> StartResponder(PtyLine& Line, int Exchanges) {
    return std::make_unique<FarSideThread>([&Line, Exchanges] {
        for (int i = 0; i < Exchanges; ++i) {
            // A request that differs from the expected one, or that does not arrive within 5 s,
            // throws in the responder thread.
            if (Line.ReadFor(kRequest.size(), 5s) != kRequest) throw std::runtime_error("bad request");
            if (!Line.Write(kAnswer)) break;
        }
    });
}

RunFigures PlainClient(int Exchanges) {
    PtyLine line;
    const int fd = open(line.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) throw std::runtime_error("cannot open the pseudo-terminal");
    const RunClock clock;
    const auto responder = StartResponder(line, Exchanges);
    char buf[64];
    for (int i = 0; i < Exchanges; ++i) {
        if (write(fd, kRequest.data(), kRequest.size()) != static_cast<ssize_t>(kRequest.size()))
            throw std::runtime_error("write failed");
        size_t got = 0;
        while (got < kAnswer.size()) {
            // Reads are appended until the answer's length has arrived; only the length is checked
            // here, not the content.
            const ssize_t n = read(fd, buf + got, sizeof buf - got);
            if (n <= 0) throw std::runtime_error("read failed");
            got += static_cast<size_t>(n);
        }
    }
    const RunFigures f = clock.Stop(*responder);
    close(fd);
    return f;
}

// As a tool talks: queue the frame, arm the answer time-out, collect the
// bytes of each data-available event, re-arm, and send the next request
// once the answer is whole.
RunFigures Layer(int Exchanges, Delivery How) {
    PtyLine line;
    LayerClient client(line.SlavePath(), How);
    client.Port.SetOpen(true);
    // The timer trigger serves as the answer time-out.
    const uint16_t timer = client.Port.AddTimerTrigger();
    int done = 0;
    std::string answer;
    auto send = [&](TCustomComPort& cp) {
        answer.clear();
        cp.PutBlock(reinterpret_cast<const uint8_t*>(kRequest.data()), static_cast<uint16_t>(kRequest.size()));
        // Each send re-arms the answer timer; if it fires, the handler throws.
        cp.SetTimerTrigger(timer, 18, true);
    };
    client.Port.SetOnTrigger([&](TCustomComPort& cp, uint16_t Msg, uint16_t, uint16_t Count) {
        if (Msg == TriggerTimerMsg) throw std::runtime_error("no answer in time");
        if (Msg != TriggerAvailMsg) return;
        // The timer is stopped on each batch and re-armed while the answer is incomplete, so the
        // time-out counts from the latest bytes, not from the request.
        cp.SetTimerTrigger(timer, 0, false);
        uint8_t buf[64];
        cp.GetBlock(buf, Count);
        answer.append(reinterpret_cast<char*>(buf), Count);
        if (answer.size() < kAnswer.size()) {
            cp.SetTimerTrigger(timer, 18, true);
            return;
        }
        // A whole answer must equal kAnswer byte for byte; a longer one throws too.
        if (answer != kAnswer) throw std::runtime_error("bad answer");
        // The next request goes out from inside the handler, so exchanges never overlap; after the
        // last one the client is told it is done.
        if (++done == Exchanges)
            client.Done();
        else
            send(cp);
    });
    const RunClock clock;
    const auto responder = StartResponder(line, Exchanges);
    // The first request is sent by the callback Run is given; the rest follow from the handler.
    client.Run([&] { send(client.Port); });
    return clock.Stop(*responder);
}
}  // namespace

void RunTurnaroundBench(int Rounds, int Exchanges, Delivery How) {
    std::string title = "Request/answer turnaround, ";
    title += How == Delivery::QtBridge ? "handler on the Qt user-interface thread" : "handler on the layer's thread";
    Comparison cmp(title, "exchange", Exchanges);
    for (int r = 0; r < Rounds; ++r) {
        const RunFigures plain = PlainClient(Exchanges);
        const RunFigures layer = Layer(Exchanges, How);
        cmp.Add(plain, layer);
    }
    cmp.Print("plain blocking client", "serial layer");
}
