// The dispatcher and its threads against a pseudo-terminal: real bytes
// through the real device layer.
#include "serial/posix_dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "serial/error_codes.h"
#include "sim/pty_line.h"

using namespace std::chrono_literals;

namespace {
// Collects what the port receives and the timers that fire; the handler
// runs on the dispatch thread.
class Collector {
public:
    // Registers Handle with this as its context, and sets a length trigger of 1 so every received
    // byte raises an available event.
    explicit Collector(TBaseDispatcher& D) : FD(D) {
        D.RegisterEventTriggerHandler({this, &Collector::Handle});
        D.ChangeLengthTrigger(1);
    }
    // The handler runs on the dispatch thread: stop the port before going.
    ~Collector() { FD.DonePort(); }
    // Waits until Pred holds for what came in, or the deadline passes.
    template <class Pred>
    bool WaitFor(Pred P, std::chrono::milliseconds Limit = 10s) {
        std::unique_lock lock(FLock);
        // The predicate is rechecked under FLock after each notify from Handle, so received data
        // and timer handles are read together and consistently.
        return FChanged.wait_for(lock, Limit, [&] { return P(FData, FTimers); });
    }
    std::string Data() {
        std::lock_guard lock(FLock);
        return FData;
    }
    // Whether the device-gone notification came Times times within Limit.
    bool Gone(int Times, std::chrono::milliseconds Limit) {
        std::unique_lock lock(FLock);
        // True only if the count is exactly Times, so a second notice makes Gone(1, ...) false and
        // lets Gone(2, ...) detect a repeat.
        return FChanged.wait_for(lock, Limit, [&] { return FGone == Times; }) && FGone == Times;
    }
    std::atomic<bool> CloseInHandler{false};

private:
    // Runs on the dispatch thread and drains every byte with GetChar before taking FLock, so the
    // dispatcher is never called while the test's lock is held.
    static void Handle(void* Self, uint32_t Msg, uint32_t Handle, int32_t) {
        auto& c = *static_cast<Collector*>(Self);
        std::string got;
        uint8_t b;
        if (Msg == TriggerAvailMsg)
            while (c.FD.GetChar(b) == 0) got.push_back(static_cast<char>(b));
        {
            std::lock_guard lock(c.FLock);
            c.FData += got;
            if (Msg == TriggerTimerMsg) c.FTimers.push_back(Handle);
            if (Msg == DeviceGoneMsg) ++c.FGone;
        }
        // DonePort runs after FLock is released and before the notify, which lets a test close the
        // port from inside its own handler.
        if (c.CloseInHandler) c.FD.DonePort();
        c.FChanged.notify_all();
    }

    TBaseDispatcher& FD;
    std::mutex FLock;
    std::condition_variable FChanged;
    std::string FData;
    std::vector<uint32_t> FTimers;
    int FGone = 0;
};

// Deterministic pattern where byte i is (i*31 + seed) mod 256, so seed 1 gives 1, 32, 63, and
// different seeds give different blocks.
std::string Bytes(size_t n, int seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + seed) & 0xFF);
    return s;
}

// Opens at 9600 baud, no parity, 8 data bits, 1 stop bit, with a 4096-byte input buffer, an
// OutSize-byte output buffer, and DTR and RTS raised.
int32_t Open(TPosixDispatcher& d, const PtyLine& line, uint32_t OutSize = 4096) {
    return d.InitPort(line.SlavePath(), 9600, NoParity, 8, 1, 4096, OutSize, OptDtrOn | OptRtsOn);
}

template <class Pred>
bool Eventually(Pred P, std::chrono::milliseconds Limit = 10s) {
    for (auto end = std::chrono::steady_clock::now() + Limit; std::chrono::steady_clock::now() < end;) {
        if (P()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return P();
}
}  // namespace

TEST(PosixDispatcher, AReplySplitOverThreeWritesArrivesWholeAndInOrder) {
    PtyLine line;
    TPosixDispatcher d(nullptr);
    ASSERT_EQ(Open(d, line), 0);
    // Three threads run once the port is open.
    EXPECT_EQ(d.ThreadCount(), 3);
    Collector in(d);
    const std::string reply = ":0103040064\r\n" + Bytes(200, 1);
    // Splitting at 5 and 90 with 40 ms pauses delivers the reply in three writes.
    ASSERT_TRUE(line.WriteChunks(reply, {5, 90}, 40ms));
    EXPECT_TRUE(in.WaitFor([&](const std::string& got, auto&) { return got.size() >= reply.size(); }));
    EXPECT_EQ(in.Data(), reply);
}

TEST(PosixDispatcher, WhatCameWhileThePortWasClosedIsNotReadAfterTheOpen) {
    PtyLine line;
    // Bytes written before InitPort must be discarded by the open.
    ASSERT_TRUE(line.Write("late answer"));
    TPosixDispatcher d(nullptr);
    ASSERT_EQ(Open(d, line), 0);
    Collector in(d);
    ASSERT_TRUE(line.Write(":0103020064\r\n"));
    EXPECT_TRUE(in.WaitFor([&](const std::string& got, auto&) { return got.find('\n') != std::string::npos; }));
    EXPECT_EQ(in.Data(), ":0103020064\r\n");
}

// Blocks with rising numbers go out while another thread keeps flushing:
// a flush may drop blocks, but none may go out twice or out of order.
TEST(PosixDispatcher, AFlushDuringWritesSendsNoBlockTwiceOrBackwards) {
    PtyLine line;
    TPosixDispatcher d(nullptr);
    // A 256-byte output buffer fills often, so writes, flushes and transmission overlap.
    ASSERT_EQ(Open(d, line, 256), 0);
    const std::string end = "<end>";
    std::string got;
    std::thread reader([&] {
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (got.find(end) == std::string::npos && std::chrono::steady_clock::now() < until)
            got += line.ReadAvailable(10ms);
    });
    std::atomic<bool> flushing{true};
    std::thread flusher([&] {
        while (flushing) {
            d.FlushOutBuffer();
            std::this_thread::yield();
        }
    });
    constexpr uint32_t kBlocks = 5000;
    for (uint32_t id = 0; id < kBlocks; ++id) {
        char block[16];
        // Each block is ten characters: '<', eight hex digits, '>'.
        std::snprintf(block, sizeof block, "<%08x>", id);
        while (d.PutString(block) == secOutputBufferTooSmall) std::this_thread::yield();
    }
    flushing = false;
    flusher.join();
    ASSERT_EQ(d.PutString(end), 0);
    reader.join();

    // Whole blocks only: a flush also drops what the far side has not read yet.
    std::vector<uint32_t> ids;
    for (size_t at = got.find('<'); at != std::string::npos; at = got.find('<', at + 1)) {
        uint32_t id;
        char close;
        // Only complete blocks count, so a block cut short by a flush fails either the scan or the
        // closing-bracket check.
        if (at + 10 <= got.size() && std::sscanf(got.c_str() + at, "<%8x%c", &id, &close) == 2 && close == '>')
            ids.push_back(id);
    }
    ASSERT_FALSE(ids.empty());
    // Strictly increasing ids show that no block was sent twice or out of order.
    for (size_t i = 1; i < ids.size(); ++i) ASSERT_GT(ids[i], ids[i - 1]) << "block " << i;
    EXPECT_LT(ids.back(), kBlocks);
}

TEST(PosixDispatcher, OutputThatWrapsTheRingEndLeavesInOrder) {
    PtyLine line;
    TPosixDispatcher d(nullptr);
    ASSERT_EQ(Open(d, line, 64), 0);
    // The far side reads only when the 64-byte ring is full, so blocks keep
    // landing across the ring's end while older bytes still wait.
    std::string sent, got;
    // 23 does not divide 64, so successive blocks start at different ring offsets and cross its
    // end; while the ring is full, up to 23 bytes are read to make room.
    for (int i = 0; i < 300; ++i) {
        const std::string block = Bytes(23, i);
        while (d.PutString(block) == secOutputBufferTooSmall) got += line.ReadFor(23, 100ms);
        sent += block;
    }
    got += line.ReadFor(sent.size() - got.size(), 10s);
    EXPECT_EQ(got, sent);
}

TEST(PosixDispatcher, ABlockLargerThanTheDeviceBufferArrivesWhole) {
    PtyLine line;
    TPosixDispatcher d(nullptr);
    // A 60000-byte buffer lets the whole block go in with a single PutString call.
    ASSERT_EQ(Open(d, line, 60000), 0);
    const std::string block = Bytes(60000, 4);
    ASSERT_EQ(d.PutString(block), 0);
    EXPECT_EQ(line.ReadFor(block.size(), 20s), block);
}

TEST(PosixDispatcher, ASecondOpenOfTheSameDeviceIsRefused) {
    PtyLine line;
    TPosixDispatcher first(nullptr), second(nullptr);
    ASSERT_EQ(Open(first, line), 0);
    // The device is held exclusively while the first dispatcher has it open.
    EXPECT_EQ(Open(second, line), secAccessDenied);
    EXPECT_EQ(second.ThreadCount(), 0);
    first.DonePort();
    EXPECT_EQ(Open(second, line), 0);  // free again once closed
}

TEST(PosixDispatcher, AMissingDeviceIsNotFound) {
    TPosixDispatcher d(nullptr);
    EXPECT_EQ(d.InitPort("/dev/tccomm-no-such-port", 9600, 0, 8, 1, 4096, 4096, 3), secFileNotFound);
    // A failed open leaves the handle negative.
    EXPECT_LT(d.PortHandle(), 0);
}

TEST(PosixDispatcher, LineSettingsReachTheDevice) {
    PtyLine line;
    TPosixDispatcher d(nullptr);
    ASSERT_EQ(Open(d, line), 0);
    EXPECT_EQ(line.LineSpeed(), 9600u);
    ASSERT_EQ(d.SetLine(19200, EvenParity, 7, 2), 0);
    EXPECT_EQ(line.LineSpeed(), 19200u);
    EXPECT_EQ(line.StopBits(), 2);
}

TEST(PosixDispatcher, TimerFiresOnTheDispatchThread) {
    PtyLine line;
    TPosixDispatcher d(nullptr);
    ASSERT_EQ(Open(d, line), 0);
    Collector in(d);
    const int32_t h = d.AddTimerTrigger();
    // Timer h is set to 2 with repeat on, and its firing reaches Collector::Handle as
    // TriggerTimerMsg.
    ASSERT_EQ(d.SetTimerTrigger(h, 2, true), 0);
    EXPECT_TRUE(in.WaitFor([&](auto&, const std::vector<uint32_t>& t) { return !t.empty(); }));
}

TEST(PosixDispatcher, ClosingWhileTheFarSideIsSilentJoinsEveryThread) {
    PtyLine line;
    TPosixDispatcher d(nullptr);
    ASSERT_EQ(Open(d, line), 0);
    d.DonePort();
    EXPECT_EQ(d.ThreadCount(), 0);
    EXPECT_FALSE(d.DispatcherRunning());
    EXPECT_LT(d.PortHandle(), 0);
}

TEST(PosixDispatcher, AFarSideThatGoesAwayIsToldOnceAndTheCloseStillWorks) {
    auto line = std::make_unique<PtyLine>();
    TPosixDispatcher d(nullptr);
    ASSERT_EQ(Open(d, *line), 0);
    Collector in(d);
    ASSERT_EQ(d.PutString("hello"), 0);
    line->CloseFarSide();
    // When the far side closes, only the line-event thread ends and the other two keep running.
    EXPECT_TRUE(Eventually([&] { return d.ThreadCount() == 2; }));  // the line-event thread ended
    EXPECT_TRUE(in.Gone(1, 10s));
    EXPECT_EQ(d.PutString("more"), 0);  // nothing hangs on the dead line
    // The notice is not repeated, even after a later write.
    EXPECT_FALSE(in.Gone(2, 300ms));
    d.DonePort();
    EXPECT_EQ(d.ThreadCount(), 0);
}

TEST(PosixDispatcher, ClosingFromInsideAHandlerFinishesOnTheDispatchThread) {
    PtyLine line;
    TPosixDispatcher d(nullptr);
    ASSERT_EQ(Open(d, line), 0);
    Collector in(d);
    in.CloseInHandler = true;
    ASSERT_TRUE(line.Write("x"));
    // DonePort from inside the handler finishes later on the dispatch thread, so the thread count
    // reaches zero asynchronously.
    EXPECT_TRUE(Eventually([&] { return d.ThreadCount() == 0; }));
    EXPECT_TRUE(d.ClosePending());
    EXPECT_LT(d.PortHandle(), 0);
    TPosixDispatcher again(nullptr);
    EXPECT_EQ(Open(again, line), 0);  // the device was let go
}

TEST(PosixDispatcher, AnOutputFlushLeavesWaitingInputAlone) {
    PtyLine line;
    TPosixDispatcher d(nullptr);
    ASSERT_EQ(Open(d, line), 0);
    // A full receive ring leaves the last bytes waiting in the device.
    const std::string in = Bytes(InRingSize, 5) + "tail";
    ASSERT_TRUE(line.Write(in));
    // InRingSize bytes fill the receive ring, and the four-byte tail stays waiting in the device.
    ASSERT_TRUE(Eventually([&] { return d.InBuffUsed() == InRingSize; }));
    EXPECT_EQ(d.FlushOutBuffer(), 0);
    std::string got;
    uint8_t c;
    // Reading frees ring space so the tail can come in, and each outer round waits up to 2 s for
    // more.
    while (got.size() < in.size() && Eventually([&] { return d.CharReady(); }, 2s))
        while (d.GetChar(c) == 0) got.push_back(static_cast<char>(c));
    EXPECT_EQ(got, in);
}
