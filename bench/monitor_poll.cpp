/*
 * Drives the monitor's window against simulated controllers on a paced pseudo-terminal and
 * measures its steady polling. MonitorRig starts the bus, maps COM1 to its slave, shows the form,
 * starts each controller's slot, and turns the user-interface loop until Polling holds.
 * RunMonitorPoll records exchanges and measures a window of count exchanges after the first. It
 * takes CPU time, errors and the requests sent from the bus, then StopSlots frees the port before
 * the rig is destroyed.
 */
#include "bench/monitor_poll.h"

#include <cstdlib>
#include <numeric>
#include <stdexcept>

#include "bench/ui_wait.h"

using namespace std::chrono;

namespace {
constexpr seconds kStartLimit{60};

// Every controller identified, the selected one's page read, and the
// monitor's rounds going.
bool Polling(const MonitorState& S, int Controllers) {
    for (int i = 0; i < Controllers; ++i)
        if (!S.SlotRunning[i] || S.SlotNeedsIdent[i] || S.ModelLetter[i] == ModelUnknown) return false;
    // Beyond every slot, no page refresh may be pending and the poll stage must lie within the
    // live stages.
    return !S.RefreshPage && S.PollStage >= StageFirstLive && S.PollStage <= StageLastLive;
}

LinkState LinkOf(int32_t ProtocolCode) {
    LinkState link;
    link.Settings.ProtocolCode = ProtocolCode;
    DecodeProtocolCode(link.Settings);
    return link;
}
}  // namespace

// link_ is declared before form_, so it is built before the form that takes it by reference.
MonitorRig::MonitorRig(const PollSetup& Setup) : link_(LinkOf(Setup.ProtocolCode)), form_(state_, link_, arbiter_) {
    ServePaced(bus_, Setup);
    // The mapping is set before any slot starts, so the port opens on the bus.
    setenv("TCCOMM_PORTS", ("1=" + bus_.SlavePath()).c_str(), 1);
    form_.show();
    for (int i = 0; i < Setup.Controllers; ++i) form_.RunBt0Click(i);
    if (!TurnUntil([&] { return Polling(state_, Setup.Controllers); }, kStartLimit))
        throw std::runtime_error("the monitor did not get to its polling");
}

MonitorRig::~MonitorRig() { unsetenv("TCCOMM_PORTS"); }

uint32_t MonitorRig::Errors() const {
    // The start value 0u makes the sum unsigned.
    return std::accumulate(state_.ErrorCount.begin(), state_.ErrorCount.end(), 0u);
}

void MonitorRig::StopSlots() {
    for (int i = 0; i < static_cast<int>(state_.SlotRunning.size()); ++i)
        if (state_.SlotRunning[i]) form_.RunBt0Click(i);
    if (!TurnUntil([&] { return arbiter_.Free(); }, seconds(5))) throw std::runtime_error("the monitor kept its port");
}

MonitorPoll RunMonitorPoll(const PollSetup& Setup) {
    MonitorRig rig(Setup);
    SimBus& bus = rig.Bus();
    // The first exchange recorded may have begun before the recording.
    PacedLine& line = bus.Line();
    line.RecordExchanges(true);
    const size_t first = 1, count = static_cast<size_t>(Exchanges(Setup));
    // One second per exchange on top of 10 s: 50 exchanges allow 60 s.
    const auto limit = seconds(10) + seconds(count);
    // The wait goes past the first exchange, which may have begun before recording.
    if (!TurnUntil([&] { return line.ExchangeCount() > first; }, limit))
        throw std::runtime_error("the monitor stopped polling");
    const double cpu = ProgramCpuSeconds(bus);
    const size_t from = line.ExchangeCount();
    const uint32_t errors = rig.Errors();
    if (!TurnUntil([&] { return line.ExchangeCount() > first + count; }, limit))
        throw std::runtime_error("the monitor stopped polling");
    const double used = ProgramCpuSeconds(bus) - cpu;
    // The CPU time is divided by the exchanges actually counted between the two readings, which
    // may be more than count.
    const size_t done = line.ExchangeCount() - from;

    MonitorPoll poll;
    // Only errors counted during the measured window.
    poll.Errors = rig.Errors() - errors;
    poll.Run = Figures(line.Exchanges(), first, count, line.CharacterTime(), MandatedGap(Setup));
    poll.Run.CpuPerExchange = used / static_cast<double>(done);
    const std::vector<RequestRecord> log = bus.Log().Records();
    // The last count + 2 requests: one before the measured ones and one after.
    for (size_t i = log.size() - (count + 2); i < log.size(); ++i) poll.Requests.push_back(log[i].Raw);
    rig.StopSlots();
    return poll;
}
