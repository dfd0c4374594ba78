#pragma once
// tcsim run as a person runs it, a program of its own with its standard
// output and error on pipes. TCSIM_PATH names the program.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

class Tcsim {
    using Clock = std::chrono::steady_clock;

public:
    // Started with Args; Started() says whether it could be.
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

    // The line it says it serves on; empty when it says nothing else first.
    std::string ServedPath(std::chrono::milliseconds Limit) {
        const std::string prefix = "tcsim: serving on ";
        const std::string line = FirstLine(Limit);
        return line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : std::string();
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
