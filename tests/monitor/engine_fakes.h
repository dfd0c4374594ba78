/*
 * Fakes for the three outside parts the monitor engine reaches. FakeLine gives the engine only the
 * bytes a test queues with Receive, and keeps each frame the engine sends. FakeGap notes when the
 * gap timer starts but never fires on its own; a pause moves a shared fake clock on instead of
 * waiting. RecordingView stores everything the engine tells the window in plain public fields, so
 * a test can read it back afterwards.
 */
#pragma once
// Stand-ins for what the request engine reaches: a line whose bytes the test
// hands in, a gap timer the test runs out, and a view that records what the
// window would show.
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/line_timer.h"
#include "monitor/monitor_line.h"
#include "monitor/monitor_view.h"
#include "platform/exception_display.h"
#include "tests/support/fake_clock.h"

class FakeLine : public MonitorLine {
public:
    bool IsOpen() const override { return open; }
    // failWith is checked before refuse. Only a successful open sets open and adds to opens; a
    // refused or throwing open leaves the line closed.
    bool Open() override {
        if (failWith) throw std::runtime_error(failWith);
        if (refuse) return false;
        open = true;
        ++opens;
        return true;
    }
    void Close() override { open = false; }
    // The first handle is 8, then 16, 24 and so on. Each trigger gets a different non-zero handle
    // until the 16-bit counter wraps round.
    uint16_t AddTimerTrigger() override { return nextHandle += 8; }
    // The handle is always stored. armedTicks changes only when the timer is activated with
    // non-zero Ticks, so after a deactivation the test can still read the last period set.
    void SetTimerTrigger(uint16_t Handle, int32_t Ticks, bool Activate) override {
        armed = Activate;
        if (Activate && Ticks != 0) armedTicks = Ticks;
        timerHandle = Handle;
    }
    // Sending on a closed line throws, so a frame written before Open or after Close shows up in
    // the test. Each frame is stored whole as one entry.
    void PutBlock(const uint8_t* Block, uint16_t Len) override {
        if (!open) throw std::logic_error("frame sent on a closed line");
        sent.emplace_back(Block, Block + Len);
    }
    // An empty queue throws rather than returning a made-up byte, so the engine must check Unread
    // before it reads.
    uint8_t GetChar() override {
        if (input.empty()) throw std::logic_error("no byte to take");
        const uint8_t c = input.front();
        input.pop_front();
        return c;
    }

    uint32_t Unread() override { return static_cast<uint32_t>(input.size()); }

    // Bytes that came in; the engine is told with Deliver.
    void Receive(const std::vector<uint8_t>& Bytes) { input.insert(input.end(), Bytes.begin(), Bytes.end()); }
    // The bytes are copied one for one, so a binary RTU frame compares exactly. When nothing has
    // been sent, the result is an empty string.
    std::string LastSent() const { return sent.empty() ? std::string() : std::string(sent.back().begin(), sent.back().end()); }

    bool open = false;
    bool refuse = false;
    // When this is set, Open throws a runtime_error with this text.
    const char* failWith = nullptr;
    int opens = 0;
    uint16_t nextHandle = 0;
    uint16_t timerHandle = 0;
    bool armed = false;
    // The period from the last activation that had non-zero ticks.
    int32_t armedTicks = 0;
    std::vector<std::vector<uint8_t>> sent;
    std::deque<uint8_t> input;
};

// The line's timer: the test runs it out; a pause moves the clock on.
class FakeGap : public LineTimer {
public:
    explicit FakeGap(TFakeClock& Clock) : clock_(Clock) {}
    // Start only records the period. The fixture's Settle clears running, moves the clock on by
    // startedUs and calls GapElapsed.
    void Start(int64_t Us) override {
        running = true;
        startedUs = Us;
    }
    void Stop() override { running = false; }
    // The clock moves on at once, so a pause costs the test no real time.
    void Pause(int64_t Us) override { clock_.AdvanceUs(Us); }
    bool running = false;
    int64_t startedUs = 0;

private:
    TFakeClock& clock_;
};

class RecordingView : public MonitorView {
public:
    struct Told {
        std::string Text, Caption;
    };

    void ShowErrMessage(const std::string& Text) override { errMessage = Text; }
    void SetErrMessageColour(uint32_t Colour) override { errColour = Colour; }
    void ShowExecCount(int Slot, uint32_t Count) override { execShown[Slot] = Count; }
    void ShowErrorCount(int Slot, uint32_t Count) override { errorShown[Slot] = Count; }
    void SetRunLed(int Slot, uint32_t Colour) override { runLed[Slot] = Colour; }
    void ShowDeviceConnection(int Slot, bool On) override { connected[Slot] = On; }
    void HighlightDevice(int Slot, bool On) override { highlighted[Slot] = On; }
    // The stop reason is also cleared, so only a ShowSlotStopped that comes later is shown for the
    // slot.
    void ClearDeviceSlot(int Slot) override {
        ++cleared[Slot];
        stopWhy[Slot].clear();
    }
    void ShowSlotStopped(int Slot, const std::string& Why) override { stopWhy[Slot] = Why; }
    void ClearFrontPanel() override { ++frontPanelCleared; }
    // By default slots 0 to 3 read addresses 1 to 4. The slot index must lie in 0..3.
    int SlotAddressInput(int Slot) const override { return addressInput[Slot]; }
    void EnableMenu(MonitorMenu Item, bool Enabled) override { menuEnabled[Item] = Enabled; }
    void CheckMenu(MonitorMenu Item, bool Checked) override { menuChecked[Item] = Checked; }
    void ShowProgress(bool Visible) override { progressVisible = Visible; }
    void SetProgress(int Permille) override { progress = Permille; }
    void ShowParameterPanel() override { ++parameterPanelShown; }
    void EnableTrendTimer(bool On) override { trendTimer = On; }
    void TellUser(const std::string& Text, const std::string& Caption) override { told.push_back({Text, Caption}); }
    // The error goes through the process-wide exception display, which the fixtures point at their
    // Shown list.
    void ShowPortError(const std::exception& Error) override { ShowException(Error); }
    void CloseWindow() override { ++closed; }

    // An item that was never enabled or disabled counts as disabled.
    bool Enabled(MonitorMenu Item) const {
        const auto it = menuEnabled.find(Item);
        return it != menuEnabled.end() && it->second;
    }

    std::string errMessage;
    uint32_t errColour = 0;
    std::array<uint32_t, 4> execShown{}, errorShown{}, runLed{};
    std::array<bool, 4> connected{}, highlighted{};
    std::array<int, 4> cleared{};
    std::array<std::string, 4> stopWhy{};
    std::array<int, 4> addressInput{1, 2, 3, 4};
    int frontPanelCleared = 0;
    std::map<MonitorMenu, bool> menuEnabled, menuChecked;
    bool progressVisible = false;
    int progress = 0;
    int parameterPanelShown = 0;
    bool trendTimer = false;
    std::vector<Told> told;
    int closed = 0;
};
