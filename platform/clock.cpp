/*
 * Backs Clock with std::chrono::steady_clock; SteadyClock hands out one function-local instance,
 * created on its first call.
 */
#include "platform/clock.h"

#include <chrono>

namespace platform {
namespace {
class TSteadyClock final : public Clock {
public:
    // Truncates the microsecond count, so both units always agree.
    int64_t NowMs() const override { return NowUs() / 1000; }
    int64_t NowUs() const override {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    }
};
}  // namespace

Clock& SteadyClock() {
    static TSteadyClock clock;
    return clock;
}
}  // namespace platform
