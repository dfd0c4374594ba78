/*
 * Tests the simulated boot loader first on its own and then on the simulated bus. A frame is SOH
 * 0x01, a command, a length, that many data bytes, and a one-byte sum of every byte before it.
 * Request builds such frames, and Ask hands one to the loader at its own speed and stop bits. The
 * unit tests call Answer directly and then read the loader's memory, erase count, request log and
 * fault switches. The BootLine tests go through BusFixture's serial client, so whether the loader
 * hears a request depends on the line settings the client has applied.
 */
#include "sim/boot_loader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <thread>

#include "tests/sim/bus_fixture.h"

namespace {
using namespace std::chrono_literals;

// Each int is cast to one char, so a frame can be written as its byte values.
std::string Bytes(std::initializer_list<int> B) {
    std::string s;
    for (const int b : B) s += static_cast<char>(b);
    return s;
}

// SOH, command, length, data, sum.
std::string Request(int Command, std::initializer_list<int> Data) {
    // The length byte is the count of data bytes. For example, Request(3, {1}) gives 01 03 01 01,
    // whose sum is 06.
    std::string frame = Bytes({0x01, Command, static_cast<int>(Data.size())}) + Bytes(Data);
    uint8_t sum = 0;
    // The sum wraps at 256 and covers SOH, the command, the length and the data.
    for (const char c : frame) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
    return frame + static_cast<char>(sum);
}

std::optional<std::string> Ask(BootLoader& B, const std::string& Frame) {
    return B.Answer(Frame, BootLoader::Baud, BootLoader::StopBits);
}

TEST(BootLoader, AnswersEachCommandAndKeepsWhatIsWritten) {
    BootLoader b;
    // Answers close with the same kind of sum. Here 01+05+02+E5+C7 = 0x1B4, and its low byte B4
    // ends the frame.
    EXPECT_EQ(Ask(b, Request(5, {})), Bytes({0x01, 0x05, 0x02, 0xE5, 0xC7, 0xB4}));
    // Command 3 erases. The 0x00 in its answer and the Erases() count of 1 below both show that it
    // was taken.
    EXPECT_EQ(Ask(b, Request(3, {1})), Bytes({0x01, 0x03, 0x01, 0x00, 0x05}));
    EXPECT_EQ(Ask(b, Request(7, {})), Bytes({0x01, 0x07, 0x02, 0x00, 0x00, 0x0A}));
    // Command 1's data is a count L, a high-first address and L bytes: here AA goes to 0x1234 and
    // 55 to 0x1235.
    EXPECT_EQ(Ask(b, Request(1, {2, 0x12, 0x34, 0xAA, 0x55})), Bytes({0x01, 0x01, 0x01, 0x00, 0x03}));
    EXPECT_EQ(b.Memory()[0x1234], 0xAA);
    EXPECT_EQ(b.Memory()[0x1235], 0x55);
    // The byte just past the record still holds 0xFF, as the erase left it.
    EXPECT_EQ(b.Memory()[0x1236], 0xFF);
    // The sum of what was written, low byte first.
    EXPECT_EQ(Ask(b, Request(6, {0xFF, 0x00})), Bytes({0x01, 0x06, 0x01, 0x00, 0x08}));
    // AA+55 = FF, so the first check answers status 00. FE does not match, so this one answers FF.
    EXPECT_EQ(Ask(b, Request(6, {0xFE, 0x00})), Bytes({0x01, 0x06, 0x01, 0xFF, 0x07}));
    EXPECT_EQ(b.Erases(), 1);
    // Six Asks were made, and each is logged whether or not it was answered.
    ASSERT_EQ(b.Log().size(), 6u);
    EXPECT_TRUE(b.Log()[0].Answered);
    EXPECT_EQ(b.Log()[0].Speed, 38400u);
}

TEST(BootLoader, RefusesWhatItCannotDoWithAFailureStatus) {
    BootLoader b;
    // Writes 0x42 at 0x0010 first, so the first case below finds that byte already written.
    ASSERT_TRUE(Ask(b, Request(1, {1, 0x00, 0x10, 0x42})));
    const struct {
        const char* What;
        std::string Frame;
        uint8_t Status;
    } cases[] = {
        {"write over memory written", Request(1, {1, 0x00, 0x10, 0x43}), boot_status::NotErased},
        {"length that is not L + 3", Request(1, {2, 0x00, 0x20, 0x43}), boot_status::BadFrame},
        {"record past the end", Request(1, {2, 0xFF, 0xFF, 1, 2}), boot_status::OutOfRange},
        {"unknown command", Request(9, {}), boot_status::BadFrame},
        {"sum that does not hold", Bytes({0x01, 0x03, 0x01, 0x01, 0x07}), boot_status::BadFrame},
    };
    // One loader serves every case, so a refused frame must leave its state as the next case
    // expects.
    for (const auto& c : cases) {
        const auto answer = Ask(b, c.Frame);
        // Every refusal still gets an answer, and its byte at index 3 is the status.
        ASSERT_TRUE(answer) << c.What;
        EXPECT_EQ(static_cast<uint8_t>((*answer)[3]), c.Status) << c.What;
    }
    // The erase makes it writable again.
    ASSERT_TRUE(Ask(b, Request(3, {1})));
    // After the erase, the same write that was refused as NotErased is taken.
    EXPECT_EQ(Ask(b, Request(1, {1, 0x00, 0x10, 0x43})), Bytes({0x01, 0x01, 0x01, 0x00, 0x03}));
}

TEST(BootLoader, HearsOnlyItsOwnLineAndInjectsFaults) {
    BootLoader b;
    // At the wrong speed, or with two stop bits, there is no answer, but the request is still
    // logged with its speed.
    EXPECT_FALSE(b.Answer(Request(5, {}), 9600, 1));
    EXPECT_FALSE(b.Answer(Request(5, {}), 38400, 2));
    ASSERT_EQ(b.Log().size(), 2u);
    EXPECT_FALSE(b.Log()[0].Answered);
    EXPECT_EQ(b.Log()[0].Speed, 9600u);

    const struct {
        const char* What;
        void (*Set)(BootFaults&);
        std::string Frame, Answer;
    } cases[] = {
        {"option byte", [](BootFaults& f) { f.WrongOptionByte = true; }, Request(5, {}),
         Bytes({0x01, 0x05, 0x02, 0xE5, 0xC6, 0xB3})},
        {"erase", [](BootFaults& f) { f.EraseFails = true; }, Request(3, {1}), Bytes({0x01, 0x03, 0x01, 0x80, 0x85})},
        {"first write", [](BootFaults& f) { f.WriteFailsAt = 0; }, Request(1, {1, 0, 0, 7}),
         Bytes({0x01, 0x01, 0x01, 0x80, 0x83})},
        {"verify", [](BootFaults& f) { f.VerifyFails = true; }, Request(6, {0, 0}),
         Bytes({0x01, 0x06, 0x01, 0xFF, 0x07})},
        {"noise and checksum",
         [](BootFaults& f) {
             // The option-byte fault turns C7 into C6, so the sum becomes B3. BadChecksum sends
             // the right sum plus one (01+07+02 = 0A goes out as 0B), after the noise byte 0x55.
             f.Line.Noise = Bytes({0x55});
             f.Line.BadChecksum = true;
         },
         Request(7, {}), Bytes({0x55, 0x01, 0x07, 0x02, 0x00, 0x00, 0x0B})},
    };
    for (const auto& c : cases) {
        // Each case uses a fresh loader, so one fault cannot affect the next case.
        BootLoader faulty;
        c.Set(faulty.Faults());
        EXPECT_EQ(Ask(faulty, c.Frame), c.Answer) << c.What;
    }
    BootLoader silent;
    silent.Faults().Line.Silent = true;
    // Line.Silent gives no answer at all, even to a well-formed request at the right settings.
    EXPECT_FALSE(Ask(silent, Request(5, {})));
}

TEST(BootFramer, CutsFramesByTheirLengthAndDropsWhatComesBeforeTheSoh) {
    BootFramer framer;
    std::vector<std::string> frames;
    // The 7F 00 before the first SOH is dropped. Each frame is cut at the length byte plus its sum
    // and handed back whole.
    for (const char c : Bytes({0x7F, 0x00}) + Request(5, {}) + Request(1, {1, 0, 0, 9}))
        if (auto f = framer.Push(c)) frames.push_back(*f);
    EXPECT_EQ(frames, (std::vector<std::string>{Request(5, {}), Request(1, {1, 0, 0, 9})}));
}

using BootLine = BusFixture;

// A DOR at its own settings starts its boot loader once told to, and then
// hears only the boot loader's line.
TEST_F(BootLine, AStationToldToStartsItsBootLoaderAfterItsEcho) {
    AddStation(1, Format(FrameMode::Ascii));
    // Defines 0x80 registers from 0x4700, so the unlock at 0x472A and the enable at 0x474F fall
    // inside the station's map.
    bus.Edit(1, [](Station& s) { s.Registers().Define(0x4700, 0x80); });
    bus.AddBootLoader(BootStart::OnRequest);
    // The unlock writes 0x7E51 to 0x472A and the enable writes 0x3C96 to 0x474F. Each echo equals
    // its request.
    const std::string unlock = Wire(FrameMode::Ascii, {0x01, 0x06, 0x47, 0x2A, 0x7E, 0x51});
    const std::string enable = Wire(FrameMode::Ascii, {0x01, 0x06, 0x47, 0x4F, 0x3C, 0x96});
    EXPECT_EQ(Ask(unlock, unlock.size()), unlock);
    EXPECT_FALSE(bus.InBootLoader());
    // InBootLoader becomes true only once the enable's echo has come, not after the unlock.
    EXPECT_EQ(Ask(enable, enable.size()), enable);
    EXPECT_TRUE(bus.InBootLoader());
    // The unlock value is not kept in the register.
    EXPECT_EQ(bus.Register(1, 0x472A), 0);

    // Still at 9600: the boot loader does not hear it.
    Send(Request(5, {}));
    const auto heard = [&] {
        size_t n = 0;
        bus.EditBootLoader([&](BootLoader& b) { n = b.Log().size(); });
        return n;
    };
    // Waits up to 5 s until the loader has logged the 9600-baud request, so the switch to 38400
    // cannot overtake it and let it be heard at the new speed.
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (heard() == 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    SetLine(38400);
    // The answer to command 5 is six bytes long, so Ask reads exactly those six.
    EXPECT_EQ(Ask(Request(5, {}), 6), Bytes({0x01, 0x05, 0x02, 0xE5, 0xC7, 0xB4}));
    bus.EditBootLoader([](BootLoader& b) {
        ASSERT_EQ(b.Log().size(), 2u);
        EXPECT_EQ(b.Log()[0].Speed, 9600u);
        EXPECT_FALSE(b.Log()[0].Answered);
        EXPECT_TRUE(b.Log()[1].Answered);
    });
}

TEST_F(BootLine, AControllerWaitingInItsBootLoaderAnswersAtOnce) {
    // With BootStart::Now the loader runs from the start, and its 20 ms answer delay is well
    // inside Ask's 5 s read.
    bus.AddBootLoader(BootStart::Now);
    bus.EditBootLoader([](BootLoader& b) { b.Faults().Line.Delay = 20ms; });
    SetLine(38400);
    EXPECT_EQ(Ask(Request(3, {1}), 5), Bytes({0x01, 0x03, 0x01, 0x00, 0x05}));
}
}  // namespace
