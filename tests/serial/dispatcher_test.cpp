/*
 * Exercises the dispatcher's output ring, input ring, line settings, flow control and open/close
 * life through TFakeDispatcher, where the test itself plays the dispatch thread. Input goes from
 * Arrive into DeviceInput, a call to Pass moves it into the input ring, and GetChar, GetBlock or a
 * notification handler reads it out. Output goes in through PutChar, PutString or PutBlock and
 * leaves through Drain. Each test opens the fake first, because a closed or failed port refuses
 * reads and writes. One test runs Pass on its own thread while a queue runner holds the
 * notification meant for the user-interface thread.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "serial/error_codes.h"
#include "tests/serial/fake_dispatcher.h"
#include "tests/serial/ui_runners.h"

namespace {
// Byte i is (i*7 + seed) & 0xFF, so seed 0 gives 0,7,14… and seed 3 gives 3,10,17…. Because 7 is
// odd, the values do not repeat within 256 bytes, so a misplaced or reordered byte shows up in a
// comparison.
std::string Pattern(size_t n, int seed = 0) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    return s;
}

// Reads single bytes until GetChar returns nonzero (the empty-ring code), which leaves the input
// ring empty.
std::string ReadAll(TFakeDispatcher& d) {
    std::string s;
    uint8_t c;
    while (d.GetChar(c) == 0) s.push_back(static_cast<char>(c));
    return s;
}

// Views the string's storage as bytes for PutBlock without copying it.
const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
}  // namespace

// 10 + 6 bytes fill a 16-byte ring exactly. One more byte is refused with secOutputBufferTooSmall
// and overwrites nothing, and Drain returns both blocks in the order they were put.
TEST(OutputRing, ExactlyFullThenOneMoreIsRefusedWhole) {
    TFakeDispatcher d;
    ASSERT_EQ(d.Open(16), 0);
    const std::string first = Pattern(10);
    ASSERT_EQ(d.PutBlock(Bytes(first), 10), 0);
    const std::string rest = Pattern(6, 3);
    ASSERT_EQ(d.PutBlock(Bytes(rest), 6), 0);
    EXPECT_EQ(d.OutBuffUsed(), 16u);
    EXPECT_EQ(d.OutBuffFree(), 0u);
    EXPECT_EQ(d.PutChar('x'), secOutputBufferTooSmall);
    EXPECT_EQ(d.Drain(), first + rest);
    EXPECT_EQ(d.OutBuffUsed(), 0u);
}

// 10 used of 16 leaves 6 free, so a 7-byte string is refused whole rather than cut short, and used
// stays 10. A zero-length block with a null pointer succeeds.
TEST(OutputRing, BlockLargerThanFreeSpaceLeavesRingUnchanged) {
    TFakeDispatcher d;
    ASSERT_EQ(d.Open(16), 0);
    ASSERT_EQ(d.PutString("abcdefghij"), 0);
    EXPECT_EQ(d.PutString("1234567"), secOutputBufferTooSmall);
    EXPECT_EQ(d.OutBuffUsed(), 10u);
    EXPECT_EQ(d.PutBlock(nullptr, 0), 0);
    EXPECT_EQ(d.Drain(), "abcdefghij");
}

// After 12 bytes are put and drained, the next 12 start at offset 12. Four fit before the end and
// eight wrap to the start, and Drain's loop over PendingOutput joins the pieces back in order.
TEST(OutputRing, BytesThatWrapTheEndLeaveInOrder) {
    TFakeDispatcher d;
    ASSERT_EQ(d.Open(16), 0);
    ASSERT_EQ(d.PutString("0123456789AB"), 0);
    d.Drain();  // the head now sits near the end of the ring
    ASSERT_EQ(d.PutString("first-second"), 0);
    EXPECT_EQ(d.OutBuffUsed(), 12u);
    EXPECT_EQ(d.Drain(), "first-second");
}

TEST(OutputRing, FlushDiscardsUnsentOutput) {
    TFakeDispatcher d;
    ASSERT_EQ(d.Open(16), 0);
    ASSERT_EQ(d.PutString("abc"), 0);
    EXPECT_EQ(d.FlushOutBuffer(), 0);
    EXPECT_EQ(d.OutBuffUsed(), 0u);
    EXPECT_EQ(d.Drain(), "");
}

// This ring takes exactly 8192 bytes. The other 300 stay in DeviceInput, and a Pass with no free
// room moves none of them.
TEST(InputRing, FillsToExactly8192AndReadsInArrivalOrder) {
    TFakeDispatcher d;
    ASSERT_EQ(d.Open(), 0);
    const std::string line = Pattern(8192 + 300, 1);
    d.Arrive(line);
    d.Pass();
    EXPECT_EQ(d.InBuffUsed(), 8192u);
    EXPECT_EQ(d.InBuffFree(), 0u);
    EXPECT_EQ(d.DeviceInput.size(), 300u);  // waits in the device until room is made
    d.Pass();
    EXPECT_EQ(d.DeviceInput.size(), 300u);

    uint8_t block[500];
    ASSERT_EQ(d.GetBlock(block, 500), 500);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 500), line.substr(0, 500));
    // Reading 500 frees room, so this Pass moves all 300 in: used becomes 8192 - 500 + 300 = 7992.
    d.Pass();  // the rest comes in and wraps the ring's end
    EXPECT_EQ(d.InBuffUsed(), 8192u - 500u + 300u);
    EXPECT_EQ(ReadAll(d), line.substr(500));
}

// A failed GetChar leaves c untouched. With 3 bytes unread, a 4-byte get or peek fails whole.
TEST(InputRing, ReadingPastTheUnreadBytesFailsAndMovesNothing) {
    TFakeDispatcher d;
    ASSERT_EQ(d.Open(), 0);
    uint8_t c = 'z';
    EXPECT_EQ(d.GetChar(c), secBufferIsEmpty);
    EXPECT_EQ(c, 'z');
    d.Arrive("abc");
    d.Pass();
    uint8_t block[4];
    EXPECT_EQ(d.GetBlock(block, 4), secBufferIsEmpty);
    EXPECT_EQ(d.PeekBlock(block, 4), secBufferIsEmpty);
    // PeekChar positions count from 1: position 0 and position 4 fail, and position 3 gives the
    // third byte 'c'. Peeking consumes nothing, so used stays 3.
    EXPECT_EQ(d.PeekChar(c, 0), secBufferIsEmpty);
    EXPECT_EQ(d.PeekChar(c, 4), secBufferIsEmpty);
    ASSERT_EQ(d.PeekChar(c, 3), 0);
    EXPECT_EQ(c, 'c');
    ASSERT_EQ(d.PeekBlock(block, 2), 2);
    EXPECT_EQ(d.InBuffUsed(), 3u);
    EXPECT_EQ(ReadAll(d), "abc");
    EXPECT_FALSE(d.CharReady());
}

// Flushing clears the ring and also the bytes still waiting in the device, because the fake's
// FlushCom for queue 1 empties DeviceInput.
TEST(InputRing, FlushDiscardsUnreadInput) {
    TFakeDispatcher d;
    ASSERT_EQ(d.Open(), 0);
    d.Arrive("abc");
    d.Pass();
    d.Arrive("def");
    EXPECT_EQ(d.FlushInBuffer(), 0);
    EXPECT_EQ(d.InBuffUsed(), 0u);
    EXPECT_TRUE(d.DeviceInput.empty());
}

namespace {
// Reads a fixed number of bytes in each data-available notification and
// records the counts it saw.
struct PartialReader {
    TFakeDispatcher* d = nullptr;
    uint32_t take = 0;
    std::string got;
    uint32_t usedDuring = 0, announced = 0;

    // Has the shape the dispatcher calls with (owner pointer, message, count, extra). Messages
    // other than TriggerAvailMsg are ignored. A GetChar that fails is skipped, so got may hold
    // fewer than take bytes.
    static void Handle(void* self, uint32_t Msg, uint32_t Count, int32_t) {
        auto& r = *static_cast<PartialReader*>(self);
        if (Msg != TriggerAvailMsg) return;
        r.announced = Count;
        for (uint32_t i = 0; i < r.take; ++i) {
            uint8_t c;
            if (r.d->GetChar(c) == 0) r.got.push_back(static_cast<char>(c));
        }
        r.usedDuring = r.d->InBuffUsed();
    }
};
}  // namespace

// A length trigger of 1 makes the arrival of five bytes raise one availability notification with
// Count 5. The handler takes two, and the three it left are counted the same during and after the
// call.
TEST(InputRing, CountsDuringAndAfterANotificationRead) {
    TFakeDispatcher d;
    ASSERT_EQ(d.Open(), 0);
    PartialReader reader;
    reader.d = &d;
    reader.take = 2;
    d.RegisterEventTriggerHandler({&reader, &PartialReader::Handle});
    d.ChangeLengthTrigger(1);
    d.Arrive("hello");
    d.Pass();
    EXPECT_EQ(reader.announced, 5u);
    EXPECT_EQ(reader.got, "he");
    EXPECT_EQ(reader.usedDuring, 3u);  // what the handler has not read yet
    EXPECT_EQ(d.InBuffUsed(), 3u);     // the ring gave up what was read
    EXPECT_EQ(ReadAll(d), "llo");
}

// A read made while a notification waits for the user-interface thread
// takes its byte for good: the handler gets only the rest.
TEST(InputRing, AReadOutsideTheHandlersTakesItsByteForGood) {
    // Pass queues the notification to the runner and blocks until it is run, so it goes on its own
    // thread. WaitQueued waits for the notification to be queued. The GetChar on the test thread
    // then takes 'x' first, which leaves 1 byte for the window's handler once RunAll runs it.
    TQueueRunner runner;
    TFakeDispatcher d;
    ASSERT_EQ(d.Open(), 0);
    ReadingWindow window(d);
    d.Arrive("x\r");
    std::thread dispatch([&] { d.Pass(); });
    ASSERT_TRUE(runner.WaitQueued());
    uint8_t c = 0;
    ASSERT_EQ(d.GetChar(c), 0);
    EXPECT_EQ(c, 'x');
    EXPECT_EQ(d.InBuffUsed(), 1u);
    runner.RunAll();
    dispatch.join();
    EXPECT_EQ(window.read, "\r");
    EXPECT_EQ(d.InBuffUsed(), 0u);
    d.Pass();
    EXPECT_EQ(window.read, "\r");  // nothing comes twice
}

// Each case opens at 9600 8N1 and calls SetLine once. A baud of 0, parity 5 or 9 data bits leaves
// that setting as it was. Five data bits with two stop bits become One5StopBits. writes says
// whether SetComState was called at all, so a call that changes nothing writes nothing.
TEST(Line, SetLineKeepValuesAndWhatReachesTheDevice) {
    struct Case {
        uint32_t baud, parity, bits, stop;
        uint32_t wantBaud;
        uint8_t wantParity, wantBits, wantStop;
        bool writes;
    } cases[] = {
        // The port opens at 9600 8N1.
        {0, 5, 9, 3, 9600, NoParity, 8, OneStopBit, false},
        {9600, 0, 8, 1, 9600, NoParity, 8, OneStopBit, false},
        {19200, 5, 9, 3, 19200, NoParity, 8, OneStopBit, true},
        {0, 2, 7, 2, 9600, EvenParity, 7, TwoStopBits, true},
        {0, 5, 9, 0, 9600, NoParity, 8, OneStopBit, false},  // 0 stop bits means one
        {0, 5, 9, 7, 9600, NoParity, 8, TwoStopBits, true},  // above two means two
        {0, 5, 5, 2, 9600, NoParity, 5, One5StopBits, true},
        {0, 5, 5, 1, 9600, NoParity, 5, OneStopBit, true},
        {38400, 1, 8, 1, 38400, OddParity, 8, OneStopBit, true},
    };
    for (const Case& c : cases) {
        TFakeDispatcher d;
        ASSERT_EQ(d.Open(), 0);
        // Open already writes the state, so only calls made after this count are compared.
        const int before = d.SetStateCalls;
        // Cleared so that only the escape calls made by SetLine are checked.
        d.Escapes.clear();
        EXPECT_EQ(d.SetLine(c.baud, c.parity, c.bits, c.stop), 0);
        SCOPED_TRACE(testing::Message() << c.baud << "," << c.parity << "," << c.bits << "," << c.stop);
        EXPECT_EQ(d.Device.BaudRate, c.wantBaud);
        EXPECT_EQ(d.Device.Parity, c.wantParity);
        EXPECT_EQ(d.Device.ByteSize, c.wantBits);
        EXPECT_EQ(d.Device.StopBits, c.wantStop);
        EXPECT_EQ(d.SetStateCalls > before, c.writes);
        if (c.writes) {
            // DTR and RTS stay as the port was opened with them.
            EXPECT_EQ(d.Device.DtrControl, DtrControlEnable);
            // After a write, DTR is set again and then RTS, in that order.
            EXPECT_EQ(d.Escapes, (std::vector<int>{EscSetDtr, EscSetRts}));
        }
    }
}

// ChangeBaud replaces only the rate and keeps the 7E2 frame. GetLine reports stop bits as the
// count 2.
TEST(Line, ChangeBaudKeepsTheFrameAndGetLineReadsItBack) {
    TFakeDispatcher d;
    ASSERT_EQ(d.Open(), 0);
    ASSERT_EQ(d.SetLine(0, EvenParity, 7, 2), 0);
    ASSERT_EQ(d.ChangeBaud(2400), 0);
    uint32_t baud, parity, bits, stop;
    d.GetLine(baud, parity, bits, stop);
    EXPECT_EQ(baud, 2400u);
    EXPECT_EQ(parity, EvenParity);
    EXPECT_EQ(bits, 7u);
    EXPECT_EQ(stop, 2u);
}

// The fake's queue drops one byte each time it is polled, so SetLine polls until it reads 0 and
// only then calls SetComState. OutQueueAtChange records that 0.
TEST(Line, AChangeWaitsUntilTheDeviceHasSentWhatItHolds) {
    TFakeDispatcher d;
    ASSERT_EQ(d.Open(), 0);
    d.DeviceOutQueue = 5;  // sends a byte each time it is asked
    ASSERT_EQ(d.SetLine(19200, EvenParity, 7, 1), 0);
    EXPECT_EQ(d.OutQueueAtChange.back(), 0u);
    EXPECT_EQ(d.Device.BaudRate, 19200u);

    // A device that never drains (held by flow control) holds up the
    // change for a while, not for ever.
    d.DeviceOutQueue = 10;
    d.DeviceOutStuck = true;
    // The queue is stuck at 10, yet SetLine still returns 0 and applies 38400 with 10 bytes still
    // held.
    ASSERT_EQ(d.SetLine(38400, 5, 9, 3), 0);
    EXPECT_EQ(d.OutQueueAtChange.back(), 10u);
    EXPECT_EQ(d.Device.BaudRate, 38400u);
}

// Some codes map to rates through a table. A code with no entry and a plain rate such as 9600 come
// back unchanged.
TEST(Line, LegacyRateCodes) {
    EXPECT_EQ(LegacyBaud(0xFEFF), 115200u);
    EXPECT_EQ(LegacyBaud(0xFF10), 110u);
    EXPECT_EQ(LegacyBaud(0xFF1B), 38400u);
    EXPECT_EQ(LegacyBaud(0xFF19), 0xFF19u);  // no entry: passed on
    EXPECT_EQ(LegacyBaud(9600), 9600u);
}

// CheckCTS, CheckDCD and CheckDSR read their bits from GetComModemLines.
TEST(Line, ModemStatusChangeBitsAndLineErrors) {
    TFakeDispatcher d;
    ASSERT_EQ(d.Open(), 0);
    d.Lines = ModemCTS | ModemDCD;
    EXPECT_TRUE(d.CheckCTS());
    EXPECT_TRUE(d.CheckDCD());
    EXPECT_FALSE(d.CheckDSR());

    // The fake's GetComError clears ErrorBits when read, so RefreshStatus is what takes them into
    // the dispatcher.
    d.ErrorBits = LineParity | LineBreak;
    d.RefreshStatus();
    EXPECT_EQ(d.GetLineError(), 3u);
    // A second GetLineError still reports the break. CheckLineBreak takes it, after which the
    // value is 0.
    EXPECT_EQ(d.GetLineError(), 9u);  // the break bit stays until asked for
    EXPECT_TRUE(d.CheckLineBreak());
    EXPECT_EQ(d.GetLineError(), 0u);
}

// The flow limit pairs 100/200 and 5000/100 are refused with secBadArgument, while 3000/500 is
// accepted.
TEST(Line, HandshakeOwnsDtrAndBadFlowLimitsAreRefused) {
    TFakeDispatcher d;
    ASSERT_EQ(d.Open(), 0);
    EXPECT_EQ(d.HWFlowOptions(100, 200, HwfUseDTR), secBadArgument);
    EXPECT_EQ(d.HWFlowOptions(5000, 100, HwfUseDTR), secBadArgument);
    ASSERT_EQ(d.HWFlowOptions(3000, 500, HwfUseDTR | HwfRequireCTS), 0);
    EXPECT_EQ(d.Device.DtrControl, DtrControlHandshake);
    EXPECT_TRUE(d.Device.OutxCtsFlow);
    // Once the handshake has DTR, SetDtr returns 1 instead of 0, and DTR control stays Handshake.
    EXPECT_EQ(d.SetDtr(false), 1);  // the handshake owns DTR
    EXPECT_EQ(d.HWFlowState(), FlowOn);
    uint32_t hw, sw, full, resume;
    uint8_t on, off;
    ASSERT_EQ(d.GetFlowOptions(hw, sw, full, resume, on, off), 0);
    EXPECT_EQ(hw, HwfUseDTR | HwfRequireCTS);
    EXPECT_EQ(full, 3000u);
    EXPECT_EQ(resume, 500u);
    EXPECT_EQ(d.SWFlowEnable(3000, 1000, SwfReceive | SwfTransmit), 0);
    EXPECT_TRUE(d.Device.InX);
    EXPECT_EQ(d.SWFlowState(), FlowOn);
    EXPECT_EQ(d.SWFlowDisable(), 0);
    EXPECT_EQ(d.SWFlowState(), FlowOff);
}

// DonePort closes the handle and stops the dispatcher. After a reopen, both rings are empty, the
// length trigger is back to 0, and the first timer trigger handle is 8 again.
TEST(PortLife, ReopenStartsWithEmptyRingsAndNoTriggers) {
    TFakeDispatcher d;
    ASSERT_EQ(d.Open(), 0);
    d.ChangeLengthTrigger(1);
    ASSERT_GT(d.AddTimerTrigger(), 0);
    d.Arrive("abc");
    d.Pass();
    ASSERT_EQ(d.PutString("xyz"), 0);
    d.DonePort();
    EXPECT_LT(d.PortHandle(), 0);
    EXPECT_FALSE(d.DispatcherRunning());

    ASSERT_EQ(d.Open(), 0);
    EXPECT_EQ(d.InBuffUsed(), 0u);
    EXPECT_EQ(d.OutBuffUsed(), 0u);
    EXPECT_EQ(d.LengthTrigger(), 0u);
    EXPECT_EQ(d.AddTimerTrigger(), 8);  // handles count from the start again
}

// Bytes that reach the device before Open never enter the ring. Only input that arrives after Open
// is read.
TEST(PortLife, InputThatCameWhileClosedIsDropped) {
    TFakeDispatcher d;
    d.Arrive("late answer");
    ASSERT_EQ(d.Open(), 0);
    d.Pass();
    EXPECT_EQ(d.InBuffUsed(), 0u);
    d.Arrive("fresh");
    d.Pass();
    EXPECT_EQ(ReadAll(d), "fresh");
}

// OpenResult -2 makes OpenCom fail. Open returns that code, the handle stays negative, and reads
// and writes fail with the empty-ring and too-small codes.
TEST(PortLife, AFailedOpenLeavesThePortClosed) {
    TFakeDispatcher d;
    d.OpenResult = -2;
    EXPECT_EQ(d.Open(), -2);
    EXPECT_LT(d.PortHandle(), 0);
    EXPECT_FALSE(d.DispatcherRunning());
    uint8_t c;
    EXPECT_EQ(d.GetChar(c), secBufferIsEmpty);
    EXPECT_EQ(d.PutChar('x'), secOutputBufferTooSmall);
}

// Data pointer slot 0 is refused when set, and reading slot 4 is refused. OptionsAreOn is true
// only when every given bit is on: 0x0C fails because 0x08 is off.
TEST(PortLife, DataPointersAndOptions) {
    TFakeDispatcher d;
    int x = 0;
    EXPECT_EQ(d.SetDataPointer(&x, 0), secBadArgument);
    EXPECT_EQ(d.SetDataPointer(&x, 3), 0);
    void* p = nullptr;
    EXPECT_EQ(d.GetDataPointer(p, 3), 0);
    EXPECT_EQ(p, &x);
    EXPECT_EQ(d.GetDataPointer(p, 4), secBadArgument);
    d.OptionsOn(0x06);
    EXPECT_TRUE(d.OptionsAreOn(0x04));
    EXPECT_FALSE(d.OptionsAreOn(0x0C));
    d.OptionsOff(0x04);
    EXPECT_FALSE(d.OptionsAreOn(0x04));
}
