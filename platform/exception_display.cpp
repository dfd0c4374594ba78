/*
 * The installed display sits in an atomic pointer, so any thread may set or call it; unset,
 * ShowException prints what() to standard error.
 */
#include "platform/exception_display.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<ExceptionDisplay> gDisplay{nullptr};
}

void SetExceptionDisplay(ExceptionDisplay display) { gDisplay.store(display); }

void ShowException(const std::exception& e) {
    if (ExceptionDisplay display = gDisplay.load()) {
        display(e);
        return;
    }
    std::fprintf(stderr, "%s\n", e.what());
}
