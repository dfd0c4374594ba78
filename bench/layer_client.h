#pragma once
// The port component as the program holds it, for the benchmarks: a COM
// number mapped to the pseudo-terminal, its handler run either on the
// user-interface thread through the Qt bridge or straight on the layer's
// own thread, and a way to wait until the handler says it is done.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "serial/com_port.h"

class QEventLoop;

enum class Delivery { QtBridge, LayerThread };

class LayerClient {
public:
    LayerClient(const std::string& DevicePath, Delivery How);
    ~LayerClient();
    TComPort Port;
    // Runs Start on the thread that handlers run on, then waits until a
    // handler calls Done().
    void Run(const std::function<void()>& Start);
    void Done();

private:
    Delivery FHow;
    QEventLoop* FLoop = nullptr;
    std::mutex FLock;
    std::condition_variable FChanged;
    bool FDone = false;
};
