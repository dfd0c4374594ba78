// tcsim as a person runs it: what it prints, its exit status, its ending on
// a signal, and a fault asked for on its command line acting on the line.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/serial_device.h"
#include "tests/platform/device_io.h"
#include "tests/sim/bus_fixture.h"

extern char** environ;

namespace {
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// tcsim running with its standard output and error on pipes.
class Tcsim {
public:
    explicit Tcsim(const std::vector<std::string>& Args) {
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        std::vector<char*> argv{const_cast<char*>(TCSIM_PATH)};
        for (const std::string& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, TCSIM_PATH, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    ~Tcsim() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(out_);
        close(err_);
    }

    bool Started() const { return pid_ > 0; }
    void Signal(int Number) const { kill(pid_, Number); }

    // Standard output up to its first line end, within the limit.
    std::string FirstLine(std::chrono::milliseconds Limit) {
        std::string line;
        const auto until = Clock::now() + Limit;
        char c;
        while (Readable(out_, until) && read(out_, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }

    // Everything the stream gives until it closes or the limit passes.
    std::string AllOf(bool Error, std::chrono::milliseconds Limit) {
        const int fd = Error ? err_ : out_;
        std::string text;
        const auto until = Clock::now() + Limit;
        char buffer[512];
        ssize_t n;
        while (Readable(fd, until) && (n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
        return text;
    }

    // The exit status once it has ended within the limit; nothing otherwise
    // or when a signal ended it.
    std::optional<int> ExitStatus(std::chrono::milliseconds Limit) {
        const auto until = Clock::now() + Limit;
        while (!status_ && Clock::now() < until) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = status;
                break;
            }
            poll(nullptr, 0, 10);
        }
        if (!status_ || !WIFEXITED(*status_)) return std::nullopt;
        return WEXITSTATUS(*status_);
    }

private:
    static bool Readable(int Fd, Clock::time_point Until) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(Until - Clock::now()).count();
        pollfd p{Fd, POLLIN, 0};
        return left > 0 && poll(&p, 1, static_cast<int>(left)) == 1;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::optional<int> status_;
};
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
    const std::string line = Sim.FirstLine(10s);
    const std::string prefix = "tcsim: serving on ";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    ASSERT_EQ(Client.Open(line.substr(prefix.size())), 0u);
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
