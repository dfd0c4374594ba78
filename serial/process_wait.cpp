/*
 * Runs another program to its end with posix_spawn, passing each argument directly as argv and
 * closing in the child every descriptor above standard error, then waits for it and folds the wait
 * status into a single integer.
 */
#include "serial/process_wait.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace {
constexpr int kFirstInheritedFile = 3;  // after standard input, output and error
}

int32_t ExecAndWait(const std::string& Path, const std::vector<std::string>& Args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(Path.c_str()));
    for (const std::string& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    pid_t pid = 0;
    // The close-from action runs only in the child. If it cannot be added, no spawn is attempted
    // and the call returns -1.
    int err = posix_spawn_file_actions_addclosefrom_np(&actions, kFirstInheritedFile);
    if (err == 0) err = posix_spawn(&pid, Path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) return -1;

    int status = 0;
    // A wait cut short by a signal is retried. Any other waitpid failure returns -1, even though
    // the child was started.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // Example: a child ended by signal 15 gives 128 + 15 = 143.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
