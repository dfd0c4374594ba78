// The port component without a user-interface runner, as a program of
// plain threads uses it: the handlers run on the layer's own threads.
#include "serial/com_port.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "serial/port_list.h"
#include "sim/pty_line.h"
#include "tests/serial/self_destroying_port.h"

using namespace std::chrono_literals;

namespace {
class PlainThreads : public testing::Test {
protected:
    void SetUp() override { setenv("TCCOMM_PORTS", ("1=" + line.SlavePath()).c_str(), 1); }
    void TearDown() override { unsetenv("TCCOMM_PORTS"); }

    template <class Pred>
    static bool Eventually(Pred P) {
        for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
            if (P()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return P();
    }
    // The handlers run on the layer's thread: what this thread did to the
    // component reaches it through the layer's input lock, taken before the
    // first byte is handed to a handler.
    static void HandOver(TComPort& Port) { Port.CharReady(); }
    static bool SlotEmpty(int32_t Index) {
        std::lock_guard lock(PortList().Lock());
        return PortList().AtLocked(Index) == nullptr;
    }

    PtyLine line;
};
}  // namespace

TEST_F(PlainThreads, AHandlerThatClosesItsPortFinishesTheCloseByItself) {
    TComPort port;
    port.SetComNumber(1);
    std::atomic<int> calls{0};
    port.SetOnTrigger([&](TCustomComPort& cp, uint16_t msg, uint16_t, uint16_t) {
        if (msg != TriggerAvailMsg) return;
        ++calls;
        cp.SetOpen(false);
    });
    port.SetOpen(true);
    HandOver(port);
    ASSERT_TRUE(line.Write("x"));
    ASSERT_TRUE(Eventually([&] { return port.PortState() == psClosed; }));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(port.Open());

    port.SetOpen(true);  // and opens again
    port.PutString("back");
    EXPECT_EQ(line.ReadFor(4, 5s), "back");
}

TEST_F(PlainThreads, AComponentDestroyedByItsOwnHandlerGoesWithItsThreads) {
    SelfDestroyingPort x;
    x.port->SetOpen(true);
    const int32_t slot = x.port->Dispatcher()->PortIndex();
    HandOver(*x.port);
    ASSERT_TRUE(line.Write("x"));
    ASSERT_TRUE(Eventually([&] { return x.gone.load(); }));
    EXPECT_TRUE(Eventually([&] { return SlotEmpty(slot); }));  // the dispatcher freed itself
    EXPECT_FALSE(x.availAfterwards);

    TComPort next;
    next.SetComNumber(1);
    next.SetOpen(true);
    EXPECT_TRUE(next.Open());
}
