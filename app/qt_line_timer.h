#pragma once
// The line's timer on a Qt timer of the user-interface thread.
#include <QTimer>

#include <functional>

#include "app/line_timer.h"

class QtLineTimer : public LineTimer {
public:
    // Elapsed runs on the user-interface thread when the time has passed.
    explicit QtLineTimer(std::function<void()> Elapsed);
    void Start(int64_t Us) override;
    void Stop() override;
    void Pause(int64_t Us) override;

private:
    QTimer timer_;
};
