#pragma once
// Files of this process cannot grow while a DiscFull lives, as on a full
// disc: a write fails with EFBIG instead of raising SIGXFSZ.
#include <signal.h>
#include <sys/resource.h>

class DiscFull {
public:
    DiscFull() {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldSignal_ = signal(SIGXFSZ, SIG_IGN);
        rlimit full = saved_;
        full.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &full);
    }
    ~DiscFull() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, oldSignal_);
    }
    DiscFull(const DiscFull&) = delete;
    DiscFull& operator=(const DiscFull&) = delete;

private:
    rlimit saved_{};
    sighandler_t oldSignal_;
};
