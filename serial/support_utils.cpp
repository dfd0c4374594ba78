/*
 * Timing and byte helpers: DelayMS polls the layer clock in 1 ms sleeps, and NotBuffer complements
 * bytes in place.
 */
#include "serial/support_utils.h"

#include <chrono>
#include <thread>

#include "serial/ticks.h"

void DelayMS(int64_t MS) {
    const int64_t start = LayerTimeGetTime();
    while (LayerTimeGetTime() - start < MS) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void NotBuffer(void* Buf, size_t Len) {
    auto* p = static_cast<uint8_t*>(Buf);
    for (size_t i = 0; i < Len; ++i) p[i] = static_cast<uint8_t>(~p[i]);
}
