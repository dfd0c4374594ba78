// tcsim as a person runs it: what it prints, its exit status, its ending on
// a signal, a fault asked for on its command line acting on the line, the
// registers a model serves, and the name that stays from run to run.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/serial_device.h"
#include "tests/platform/device_io.h"
#include "tests/sim/bus_fixture.h"
#include "tests/support/tcsim_process.h"
#include "tests/support/temp_dir.h"

namespace {
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
}  // namespace

TEST(TcsimProgram, HelpListsTheRegistersAndEndsWell) {
    Tcsim sim({"--help"});
    ASSERT_TRUE(sim.Started());
    const std::string usage = sim.AllOf(false, 5s);
    EXPECT_NE(usage.find("Usage: tcsim"), std::string::npos);
    EXPECT_NE(usage.find("1000-100F and 4700-477F"), std::string::npos);
    EXPECT_EQ(sim.ExitStatus(5s), 0);
}

TEST(TcsimProgram, RefusesBadArgumentsWithStatusTwo) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--bogus"}, "tcsim: unknown option '--bogus'\n"},
        {{"--baud", "1200"}, "tcsim: invalid value '1200' for --baud\n"},
        {{"--reg", "2000=1"}, "tcsim: register 2000 is not served (1000-100F and 4700-477F)\n"},
        {{"--model", "G", "--reg", "2000=1"},
         "tcsim: register 2000 is not served (model G)\n"},
        {{"--exception"}, "tcsim: option '--exception' needs a value\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        Tcsim sim(c.args);
        ASSERT_TRUE(sim.Started());
        EXPECT_EQ(sim.AllOf(true, 5s), std::string(c.says) + "Try 'tcsim --help'.\n");
        EXPECT_EQ(sim.AllOf(false, 5s), "");
        EXPECT_EQ(sim.ExitStatus(5s), 2);
    }
}

// Opens the line tcsim says it serves, at the bit rate.
void OpenServedLine(Tcsim& Sim, SerialDevice& Client, uint32_t Baud) {
    ASSERT_TRUE(Sim.Started());
    const std::string path = Sim.ServedPath(10s);
    ASSERT_FALSE(path.empty());
    ASSERT_EQ(Client.Open(path), 0u);
    SerialLineSettings settings;
    settings.BaudRate = Baud;
    ASSERT_EQ(Client.Apply(settings), 0u);
}

// It says where it serves, answers there with the fault it was given, and
// ends cleanly on either signal.
TEST(TcsimProgram, ServesWithItsFaultsUntilASignalEndsIt) {
    for (const int ending : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(ending);
        Tcsim sim({"--reg", "1000=64", "--exception", "2"});
        SerialDevice client;
        OpenServedLine(sim, client, 9600);
        ASSERT_TRUE(WriteDevice(client, Wire(FrameMode::Ascii, {0x01, 0x03, 0x10, 0x00, 0x00, 0x01})));
        const std::string refusal = Wire(FrameMode::Ascii, {0x01, 0x83, 0x02});
        EXPECT_EQ(ReadDevice(client, refusal.size(), 5s), refusal);
        client.Close();

        sim.Signal(ending);
        EXPECT_EQ(sim.ExitStatus(10s), 0);
    }
}

// What a station of the library serves, the program serves: its model's
// registers, set on the command line, and the register a new address goes
// to, which a model keeps as its own parameter unless told otherwise.
TEST(TcsimProgram, ServesAModelsRegistersAndMovesToANewAddressOnlyWhenTold) {
    const struct {
        std::vector<std::string> args;
        bool moves;
    } cases[] = {
        {{"--model", "G", "--reg", "1180=5", "--protocol-change"}, true},
        {{"--model", "G", "--reg", "1180=5"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        Tcsim sim(c.args);
        SerialDevice client;
        OpenServedLine(sim, client, 9600);
        const auto read = [&](uint8_t Station, uint16_t Register) {
            return Wire(FrameMode::Ascii, {Station, 0x03, static_cast<uint8_t>(Register >> 8),
                                           static_cast<uint8_t>(Register), 0x00, 0x01});
        };
        const auto answer = [](uint8_t Station, uint8_t High, uint8_t Low) {
            return Wire(FrameMode::Ascii, {Station, 0x03, 0x02, High, Low});
        };
        ASSERT_TRUE(WriteDevice(client, read(1, 0x1180)));
        EXPECT_EQ(ReadDevice(client, answer(1, 0, 5).size(), 5s), answer(1, 0, 5));

        // Station 2, at the same 9600 7E1 ASCII (format byte A5); for the
        // model, an alarm 3 lower limit of 67.7.
        const std::string write = Wire(FrameMode::Ascii, {0x01, 0x06, 0x47, 0x0B, 0x02, 0xA5});
        ASSERT_TRUE(WriteDevice(client, write));
        EXPECT_EQ(ReadDevice(client, write.size(), 5s), write);
        const uint8_t now = c.moves ? 2 : 1;
        ASSERT_TRUE(WriteDevice(client, read(now, 0x1180)));
        EXPECT_EQ(ReadDevice(client, answer(now, 0, 5).size(), 5s), answer(now, 0, 5));
        if (!c.moves) {
            ASSERT_TRUE(WriteDevice(client, read(1, 0x470B)));
            EXPECT_EQ(ReadDevice(client, answer(1, 0x02, 0xA5).size(), 5s), answer(1, 0x02, 0xA5));
        }
        client.Close();
        sim.Signal(SIGTERM);
        EXPECT_EQ(sim.ExitStatus(10s), 0);
    }
}

// Paced, a request and its answer take at least the time their characters
// take on the line: 32 of 10 bits (7E1) at 38400 bit/s.
TEST(TcsimProgram, PacesTheLineWhenAsked) {
    Tcsim sim({"--paced", "--baud", "38400", "--reg", "1000=64"});
    SerialDevice client;
    OpenServedLine(sim, client, 38400);
    const std::string request = Wire(FrameMode::Ascii, {0x01, 0x03, 0x10, 0x00, 0x00, 0x01});
    const std::string answer = Wire(FrameMode::Ascii, {0x01, 0x03, 0x02, 0x00, 0x64});
    const auto start = Clock::now();
    ASSERT_TRUE(WriteDevice(client, request));
    EXPECT_EQ(ReadDevice(client, answer.size(), 5s), answer);
    EXPECT_GE(Clock::now() - start, std::chrono::nanoseconds((request.size() + answer.size()) * 10 * 1'000'000'000LL / 38400));
    sim.Signal(SIGTERM);
    EXPECT_EQ(sim.ExitStatus(10s), 0);
}

// A model serves the registers of its map and no others: a read or write
// of one it does not have is refused with the illegal-address exception.
TEST(TcsimProgram, AModelServesOnlyTheRegistersItHas) {
    const struct {
        const char* model;
        std::vector<std::vector<uint8_t>> missing;
    } cases[] = {
        // A second image, the program image, a ramp step, the tester's block.
        {"A", {{0x01, 0x03, 0x47, 0x4C, 0x00, 0x01}, {0x01, 0x03, 0x47, 0x4D, 0x00, 0x01},
               {0x01, 0x06, 0x47, 0x80, 0x00, 0x01}, {0x01, 0x03, 0x10, 0x00, 0x00, 0x01}}},
        // The decimal point, read and written.
        {"C", {{0x01, 0x03, 0x47, 0x25, 0x00, 0x01}, {0x01, 0x06, 0x47, 0x25, 0x00, 0x02}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        Tcsim sim({"--model", c.model});
        SerialDevice client;
        OpenServedLine(sim, client, 9600);
        for (const auto& request : c.missing) {
            ASSERT_TRUE(WriteDevice(client, Wire(FrameMode::Ascii, request)));
            const std::string refusal =
                Wire(FrameMode::Ascii, {0x01, static_cast<uint8_t>(request[1] | 0x80), 0x02});
            EXPECT_EQ(ReadDevice(client, refusal.size(), 5s), refusal);
        }
        client.Close();
        sim.Signal(SIGTERM);
        EXPECT_EQ(sim.ExitStatus(10s), 0);
    }
}

// With --link the line has a name of its own, which goes when tcsim ends.
TEST(TcsimProgram, NamesItsLineWhereToldAndTakesTheNameAwayAtTheEnd) {
    TempDir folder("tcsim-link");
    const std::string link = (folder / "com1").string();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Tcsim sim({"--link", link, "--reg", "1000=64"});
        ASSERT_TRUE(sim.Started());
        const std::string device = sim.ServedPath(10s);
        EXPECT_EQ(sim.FirstLine(5s), "tcsim: linked as " + link);
        EXPECT_EQ(std::filesystem::read_symlink(link), device);
        SerialDevice client;
        ASSERT_EQ(client.Open(link), 0u);
        ASSERT_EQ(client.Apply(SerialLineSettings{}), 0u);
        ASSERT_TRUE(WriteDevice(client, Wire(FrameMode::Ascii, {0x01, 0x03, 0x10, 0x00, 0x00, 0x01})));
        const std::string answer = Wire(FrameMode::Ascii, {0x01, 0x03, 0x02, 0x00, 0x64});
        EXPECT_EQ(ReadDevice(client, answer.size(), 5s), answer);
        client.Close();
        sim.Signal(SIGINT);
        EXPECT_EQ(sim.ExitStatus(10s), 0);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    }
}

// A link an earlier run left to a pseudo-terminal that is gone is taken
// over; anything else at the name is left as it is, and tcsim says why.
TEST(TcsimProgram, ReplacesOnlyALinkAnEarlierRunLeftBehind) {
    TempDir folder("tcsim-link");
    const std::string link = (folder / "com1").string();
    const std::string file = (folder / "notes").string();
    std::ofstream(file) << "mine";
    const struct {
        const char* what;
        std::string target;  // empty: a file of the user's own
        bool taken;
    } cases[] = {
        {"a link to a pseudo-terminal that is gone", "/dev/pts/999999", true},
        {"a link to something that is there", file, false},
        {"a link to something gone that is no pseudo-terminal", "/dev/ttyUSB99", false},
        {"a file", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(link);
        if (c.target.empty())
            std::ofstream(link) << "mine";
        else
            std::filesystem::create_symlink(c.target, link);
        Tcsim sim({"--link", link});
        ASSERT_TRUE(sim.Started());
        if (c.taken) {
            const std::string device = sim.ServedPath(10s);
            EXPECT_EQ(sim.FirstLine(5s), "tcsim: linked as " + link);
            EXPECT_EQ(std::filesystem::read_symlink(link), device);
            sim.Signal(SIGTERM);
            EXPECT_EQ(sim.ExitStatus(10s), 0);
            continue;
        }
        EXPECT_EQ(sim.ExitStatus(10s), 1);
        EXPECT_EQ(sim.AllOf(true, 5s).rfind("tcsim: cannot link " + link + ": ", 0), 0u);
        if (c.target.empty())
            EXPECT_EQ(FileBytes(link), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
        else
            EXPECT_EQ(std::filesystem::read_symlink(link), c.target);
    }
    EXPECT_EQ(FileBytes(file), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
}
