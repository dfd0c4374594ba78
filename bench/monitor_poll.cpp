#include "bench/monitor_poll.h"

#include <cstdlib>
#include <numeric>
#include <stdexcept>

#include "app/link_arbiter.h"
#include "app/link_state.h"
#include "bench/ui_wait.h"
#include "monitor/monitor_form.h"

using namespace std::chrono;

namespace {
constexpr seconds kStartLimit{60};

// Every controller identified, the selected one's page read, and the
// monitor's rounds going.
bool Polling(const MonitorState& S, int Controllers) {
    for (int i = 0; i < Controllers; ++i)
        if (!S.SlotRunning[i] || S.SlotNeedsIdent[i] || S.ModelLetter[i] == ModelUnknown) return false;
    return !S.RefreshPage && S.PollStage >= StageFirstLive && S.PollStage <= StageLastLive;
}

uint32_t Errors(const MonitorState& S) { return std::accumulate(S.ErrorCount.begin(), S.ErrorCount.end(), 0u); }
}  // namespace

MonitorPoll RunMonitorPoll(const PollSetup& Setup) {
    SimBus bus;
    ServePaced(bus, Setup);
    setenv("TCCOMM_PORTS", ("1=" + bus.SlavePath()).c_str(), 1);
    LinkState link;
    link.Settings.ProtocolCode = Setup.ProtocolCode;
    DecodeProtocolCode(link.Settings);
    LinkArbiter arbiter;
    MonitorState state;
    TPMonitor form(state, link, arbiter);
    form.show();
    for (int i = 0; i < Setup.Controllers; ++i) form.RunBt0Click(i);
    if (!TurnUntil([&] { return Polling(state, Setup.Controllers); }, kStartLimit))
        throw std::runtime_error("the monitor did not get to its polling");

    // The first exchange recorded may have begun before the recording.
    PacedLine& line = bus.Line();
    line.RecordExchanges(true);
    const size_t first = 1, count = static_cast<size_t>(Exchanges(Setup));
    const auto limit = seconds(10) + seconds(count);
    if (!TurnUntil([&] { return line.ExchangeCount() > first; }, limit))
        throw std::runtime_error("the monitor stopped polling");
    const double cpu = ProgramCpuSeconds(bus);
    const size_t from = line.ExchangeCount();
    const uint32_t errors = Errors(state);
    if (!TurnUntil([&] { return line.ExchangeCount() > first + count; }, limit))
        throw std::runtime_error("the monitor stopped polling");
    const double used = ProgramCpuSeconds(bus) - cpu;
    const size_t done = line.ExchangeCount() - from;

    MonitorPoll poll;
    poll.Errors = Errors(state) - errors;
    poll.Run = Figures(line.Exchanges(), first, count, line.CharacterTime(), MandatedGap(Setup));
    poll.Run.CpuPerExchange = used / static_cast<double>(done);
    const std::vector<RequestRecord> log = bus.Log().Records();
    for (size_t i = log.size() - (count + 2); i < log.size(); ++i) poll.Requests.push_back(log[i].Raw);

    for (int i = 0; i < Setup.Controllers; ++i) form.RunBt0Click(i);
    if (!TurnUntil([&] { return arbiter.Free(); }, seconds(5))) throw std::runtime_error("the monitor kept its port");
    unsetenv("TCCOMM_PORTS");
    return poll;
}
