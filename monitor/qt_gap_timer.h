#pragma once
// The RTU gap on a Qt timer of the user-interface thread.
#include <QTimer>

#include <functional>

#include "monitor/monitor_line.h"

class QtGapTimer : public GapTimer {
public:
    // Elapsed runs on the user-interface thread when the gap has passed.
    explicit QtGapTimer(std::function<void()> Elapsed);
    void Start(int Ms) override;
    void Stop() override;

private:
    QTimer timer_;
};
