/*
 * Runs nested Qt event loops so that handlers keep running while a benchmark waits, either for a
 * fixed time or until a condition holds.
 */
#include "bench/ui_wait.h"

#include <QEventLoop>
#include <QTimer>

namespace {
// Seldom enough to cost the measured process nothing worth counting.
constexpr int kLookMs = 20;
}  // namespace

bool TurnUntil(const std::function<bool()>& Done, std::chrono::milliseconds Limit) {
    // A condition already true returns at once, without running a loop.
    if (Done()) return true;
    const auto until = std::chrono::steady_clock::now() + Limit;
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (Done() || std::chrono::steady_clock::now() >= until) loop.quit();
    });
    look.start(kLookMs);
    loop.exec();
    // Done's value at exit is returned, so a limit that passes just as the condition comes true
    // still gives true.
    return Done();
}

void TurnFor(std::chrono::milliseconds Time) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(Time.count()), &loop, &QEventLoop::quit);
    loop.exec();
}
