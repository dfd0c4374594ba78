// The port component's waits for text: they take received characters
// themselves, so the port's trigger events are held back meanwhile.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include "serial/com_port.h"
#include "serial/error_codes.h"
#include "serial/ticks.h"

namespace {
// How often a wait looks for new characters.
constexpr auto kPollPause = std::chrono::milliseconds(1);

bool Same(uint8_t A, uint8_t B, bool IgnoreCase) {
    return IgnoreCase ? std::toupper(A) == std::toupper(B) : A == B;
}

// The longest proper start of S[0, Matched) that also ends it.
size_t Border(const std::string& S, size_t Matched, bool IgnoreCase) {
    for (size_t k = Matched - 1; k > 0; --k) {
        bool same = true;
        for (size_t i = 0; i < k && same; ++i)
            same = Same(static_cast<uint8_t>(S[i]), static_cast<uint8_t>(S[Matched - k + i]), IgnoreCase);
        if (same) return k;
    }
    return 0;
}

std::vector<std::string> Split(const std::string& S, char Separator) {
    std::vector<std::string> parts(1);
    for (char c : S) {
        if (c == Separator)
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    return parts;
}
}  // namespace

bool TCustomComPort::CheckForString(uint16_t& Index, uint8_t C, const std::string& S, bool IgnoreCase) {
    if (S.empty()) return false;
    // A character that breaks a partial match may still continue a shorter one.
    size_t matched = std::min<size_t>(Index, S.size() - 1);
    while (!Same(static_cast<uint8_t>(S[matched]), C, IgnoreCase)) {
        if (matched == 0) {
            Index = 0;
            return false;
        }
        matched = Border(S, matched, IgnoreCase);
    }
    ++matched;
    if (matched == S.size()) {
        Index = 0;
        return true;
    }
    Index = static_cast<uint16_t>(matched);
    return false;
}

void TCustomComPort::WaitChar(uint8_t C) {
    if (OnWaitChar) OnWaitChar(*this, C);
}

void TCustomComPort::RefuseInHandler() {
    if (FDispatcher && FDispatcher->InHandler()) Check(secSequenceError);
}

void TCustomComPort::PrepareWait() {
    if (ShuttingDown()) return;
    RefuseInHandler();
    TBaseDispatcher* d = ValidDispatcher();
    if (FWaitDispatcher == d) return;
    d->SetEventBusy(FWaitWasBusy, true);
    FWaitDispatcher = d;
}

bool TCustomComPort::WaitForString(const std::string& S, int32_t Timeout, bool Yield, bool IgnoreCase) {
    return WaitFor({S}, Timeout, Yield, IgnoreCase) != 0;
}

int TCustomComPort::WaitForMultiString(const std::string& S, int32_t Timeout, bool Yield, bool IgnoreCase,
                                       char SepChar) {
    return WaitFor(Split(S, SepChar), Timeout, Yield, IgnoreCase);
}

int TCustomComPort::WaitFor(const std::vector<std::string>& Strings, int32_t Timeout, bool Yield,
                            bool IgnoreCase) {
    if (ShuttingDown()) return 0;
    PrepareWait();
    TBaseDispatcher* d = FWaitDispatcher;
    FWaitDispatcher = nullptr;
    // Says, without touching the component, whether a handler or the yield
    // has closed or destroyed it.
    const std::shared_ptr<TNotifyWindow> window = FWindow;
    const auto gone = [&] { return !Attached(*window); };
    // The events come again however the wait ends, unless the port is gone.
    struct Release {
        TCustomComPort& Port;
        TBaseDispatcher* D;
        const std::shared_ptr<TNotifyWindow>& Window;
        ~Release() {
            bool wasBusy;
            if (Attached(*Window) && Port.FDispatcher.get() == D) D->SetEventBusy(wasBusy, Port.FWaitWasBusy);
        }
    } release{*this, d, window};

    std::vector<uint16_t> matched(Strings.size(), 0);
    EventTimer timer;
    NewTimer(timer, Timeout);
    for (;;) {
        uint8_t c = 0;
        while (d->CharReady() && Check(d->GetChar(c)) == 0) {
            WaitChar(c);
            if (gone()) return 0;
            for (size_t i = 0; i < Strings.size(); ++i)
                if (CheckForString(matched[i], c, Strings[i], IgnoreCase)) return static_cast<int>(i + 1);
        }
        if (TimerExpired(timer)) return 0;
        if (Yield && (SafeYield() == QuitMessage || gone())) return 0;
        std::this_thread::sleep_for(kPollPause);
    }
}
