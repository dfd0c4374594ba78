/*
 * Runs a benchmark's start step and blocks until a handler calls Done. The way is chosen at
 * construction: either a nested Qt event loop that Done quits, or a condition variable that Done
 * sets and the caller waits on.
 */
#include "bench/layer_client.h"

#include <QEventLoop>
#include <QTimer>

#include <cstdlib>

LayerClient::LayerClient(const std::string& DevicePath, Delivery How) : FHow(How) {
    setenv("TCCOMM_PORTS", ("1=" + DevicePath).c_str(), 1);
    Port.SetComNumber(1);
}

LayerClient::~LayerClient() { Port.SetOpen(false); }

void LayerClient::Run(const std::function<void()>& Start) {
    if (FHow == Delivery::QtBridge) {
        QEventLoop loop;
        FLoop = &loop;
        // Queued with no delay, Start runs inside loop.exec, so handlers it sets off on this
        // thread find the loop running.
        QTimer::singleShot(0, &loop, Start);
        loop.exec();
        FLoop = nullptr;
        return;
    }
    Start();
    std::unique_lock lock(FLock);
    // The predicate also covers a Done that comes before the wait begins.
    FChanged.wait(lock, [this] { return FDone; });
}

// With the Qt bridge handlers run on the loop's own thread.
void LayerClient::Done() {
    if (FLoop) {
        FLoop->quit();
        return;
    }
    {
        std::lock_guard lock(FLock);
        FDone = true;
    }
    FChanged.notify_all();
}
