#include "sim/sim_bus.h"

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace {
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// How often an idle line looks whether it should stop.
constexpr milliseconds kIdlePoll{50};
constexpr milliseconds kLeastGap{20};

RequestRecord Describe(const RawFrame& raw, const std::optional<Frame>& frame) {
    RequestRecord r{.Raw = raw.Bytes, .Mode = raw.Mode};
    if (!frame) return r;
    r.Valid = true;
    r.Station = frame->Station;
    r.Function = frame->Body.Function;
    r.Address = WordAt(frame->Body.Data, 0);
    const uint16_t second = WordAt(frame->Body.Data, 2);
    if (r.Function == modbus_function::WriteRegister)
        r.Value = second;
    else
        r.Count = second;
    return r;
}

// A read of registers, of any or (Register set) of one that includes it.
bool Reads(const Pdu& Request, std::optional<uint16_t> Register) {
    if (Request.Function != modbus_function::ReadRegisters) return false;
    if (!Register) return true;
    const uint16_t first = WordAt(Request.Data, 0);
    return *Register >= first && *Register - first < WordAt(Request.Data, 2);
}

// Another valid station address.
uint8_t OtherStation(uint8_t station) { return static_cast<uint8_t>(station % 247 + 1); }
}  // namespace

SimBus::SimBus() = default;

SimBus::~SimBus() { Stop(); }

milliseconds SimBus::SilenceGap(uint32_t speed) {
    if (speed == 0) return kLeastGap;
    const auto gap = std::chrono::ceil<milliseconds>(std::chrono::microseconds(38'500'000 / speed));
    return std::max(gap, kLeastGap);
}

void SimBus::AddStation(Station station) {
    std::lock_guard lock(mutex_);
    const uint8_t address = station.Address();
    if (!stations_.try_emplace(address, std::move(station)).second)
        throw std::invalid_argument("station address already on the line");
}

void SimBus::Edit(uint8_t address, const std::function<void(Station&)>& f) {
    std::lock_guard lock(mutex_);
    f(stations_.at(address));
}

uint16_t SimBus::Register(uint8_t station, uint16_t address) const {
    std::lock_guard lock(mutex_);
    return stations_.at(station).Registers().Get(address);
}

void SimBus::SetLineFaults(const FaultSet& faults) {
    std::lock_guard lock(mutex_);
    lineFaults_ = faults;
}

void SimBus::SetLineNoise(std::string Bytes, milliseconds Every) {
    {
        std::lock_guard lock(mutex_);
        noise_ = std::move(Bytes);
        noiseEvery_ = Every;
        ++noiseSetting_;
    }
    noiseChanged_.notify_all();
}

void SimBus::AddBootLoader(BootStart start) {
    std::lock_guard lock(mutex_);
    boot_.emplace();
    bootRunning_ = start == BootStart::Now;
}

bool SimBus::InBootLoader() const {
    std::lock_guard lock(mutex_);
    return bootRunning_;
}

void SimBus::EditBootLoader(const std::function<void(BootLoader&)>& f) {
    std::lock_guard lock(mutex_);
    if (!boot_) throw std::logic_error("the line has no boot loader");
    f(*boot_);
}

void SimBus::Start() {
    if (thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }
    thread_ = std::thread(&SimBus::Run, this);
    noiseThread_ = std::thread(&SimBus::MakeNoise, this);
}

void SimBus::Stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopAsked_.notify_all();
    noiseChanged_.notify_all();
    thread_.join();
    noiseThread_.join();
}

std::chrono::nanoseconds SimBus::ThreadCpuTime() {
    clockid_t clock;
    timespec ts{};
    if (!thread_.joinable() || pthread_getcpuclockid(thread_.native_handle(), &clock) != 0 ||
        clock_gettime(clock, &ts) != 0)
        return std::chrono::nanoseconds::zero();
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

bool SimBus::WaitStop(steady_clock::duration d) {
    std::unique_lock lock(mutex_);
    return stopAsked_.wait_for(lock, d, [&] { return stopping_; });
}

void SimBus::Run() {
    RequestFramer framer;
    BootFramer bootFramer;
    steady_clock::time_point quietAt;
    // The line as the program had it set when the last bytes came.
    uint32_t speed = 0;
    int stopBits = 0;
    while (!WaitStop(steady_clock::duration::zero())) {
        const auto now = steady_clock::now();
        const bool quiet = framer.Pending() && now >= quietAt;
        const auto until = !framer.Pending() ? now + kIdlePoll : quiet ? now : std::min(quietAt, now + kIdlePoll);
        const std::string got = paced_.ReadAvailable(std::chrono::ceil<milliseconds>(until - now));
        // Silent only when nothing waits once the gap has passed: a byte
        // waiting then means this thread was held up, and the frame goes on.
        if (got.empty() && quiet) {
            Serve(*framer.Silence(), speed, stopBits);
            continue;
        }
        if (got.empty()) {
            // A line that can no longer be read says so at once: wait out
            // the time rather than spin.
            WaitStop(until - steady_clock::now());
            continue;
        }
        speed = line_.LineSpeed();
        stopBits = line_.StopBits();
        for (const char byte : got) {
            // The boot loader may start on a frame of this very delivery.
            if (InBootLoader()) {
                if (auto frame = bootFramer.Push(byte)) ServeBoot(*frame, speed, stopBits);
            } else if (auto frame = framer.Push(byte)) {
                Serve(*frame, speed, stopBits);
            }
        }
        quietAt = steady_clock::now() +
                  (framer.PendingMode() == FrameMode::Ascii ? AsciiCharacterGap : SilenceGap(speed));
    }
}

void SimBus::MakeNoise() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const uint64_t setting = noiseSetting_;
        const auto changed = [&] { return stopping_ || noiseSetting_ != setting; };
        if (noise_.empty() || noiseEvery_ <= milliseconds::zero()) {
            noiseChanged_.wait(lock, changed);
            continue;
        }
        auto next = steady_clock::now() + noiseEvery_;
        while (!noiseChanged_.wait_until(lock, next, changed)) {
            const std::string bytes = noise_;
            lock.unlock();
            paced_.WriteStray(bytes);
            lock.lock();
            // A beat missed while the line was busy is not made up.
            const auto now = steady_clock::now();
            do next += noiseEvery_;
            while (next <= now);
        }
    }
}

void SimBus::Serve(const RawFrame& raw, uint32_t speed, int stopBits) {
    const std::optional<Frame> frame = DecodeFrame(raw.Mode, raw.Bytes);
    RequestRecord record = Describe(raw, frame);
    std::optional<Reply> reply;
    {
        // Logged under the lock that a register is read under: whoever sees
        // what the request changed sees the request in the log.
        std::lock_guard lock(mutex_);
        if (frame) reply = Dispatch(*frame, raw.Mode, speed, stopBits);
        record.Answered = reply.has_value();
        log_.Add(std::move(record));
    }
    if (reply) Send(*reply);
}

void SimBus::ServeBoot(const std::string& frame, uint32_t speed, int stopBits) {
    std::optional<Reply> reply;
    {
        std::lock_guard lock(mutex_);
        if (auto bytes = boot_->Answer(frame, speed, stopBits)) reply = Reply{std::move(*bytes), boot_->Faults().Line};
    }
    if (reply) Send(*reply);
}

std::optional<SimBus::Reply> SimBus::Dispatch(const Frame& request, FrameMode mode,
                                              uint32_t speed, int stopBits) {
    if (request.Station == 0) {
        // A broadcast: every station that hears it acts on it, none answers.
        for (auto& [address, station] : stations_)
            if (station.Hears(speed, stopBits, mode) &&
                !CombineFaults(lineFaults_, station.Faults()).Silent)
                station.Answer(request.Body);
        return std::nullopt;
    }
    const auto it = stations_.find(request.Station);
    if (it == stations_.end() || !it->second.Hears(speed, stopBits, mode)) return std::nullopt;
    FaultSet faults = CombineFaults(lineFaults_, it->second.Faults());
    if (faults.Silent) return std::nullopt;
    const bool refused = faults.RefuseReads && Reads(request.Body, faults.RefuseReads->Register);
    std::optional<Pdu> answer = faults.Exception ? ExceptionPdu(request.Body.Function, *faults.Exception)
                                : refused        ? ExceptionPdu(request.Body.Function, faults.RefuseReads->Code)
                                                 : it->second.Answer(request.Body);
    if (!answer) return std::nullopt;
    if (faults.LateAnswer && Reads(request.Body, faults.LateAnswer->Register)) {
        faults.Delay += faults.LateAnswer->Delay;
        it->second.Faults().LateAnswer.reset();
    }

    Frame out{request.Station, std::move(*answer)};
    const bool echo = request.Body.Function == modbus_function::WriteRegister && out.Body == request.Body;
    if (faults.AlteredEcho && echo && !out.Body.Data.empty()) out.Body.Data.back() ^= 0x01;
    if (faults.WrongStation) out.Station = OtherStation(out.Station);
    std::string bytes = faults.Noise + EncodeFrame(mode, out, faults.BadChecksum);
    if (faults.CutAfter != 0 && faults.CutAfter < bytes.size()) bytes.resize(faults.CutAfter);
    // Told to, the controller starts its boot loader once it has answered.
    if (boot_ && !bootRunning_ && AsksForBootLoader(it->second.Registers())) {
        bootRunning_ = true;
        it->second.Registers().Set(DorUnlockRegister, 0);
        it->second.Registers().Set(DorEnableRegister, 0);
    }
    // Its answer went out in the old settings; from now on it hears the new ones.
    if (auto move = it->second.TakeMove()) MoveStation(it, *move);
    return Reply{std::move(bytes), faults};
}

void SimBus::MoveStation(std::map<uint8_t, Station>::iterator it, const Station::Move& move) {
    // Two stations never share an address here: one told to take the address
    // of another keeps its own settings.
    if (move.Address != it->first && stations_.contains(move.Address)) return;
    Station station = std::move(it->second);
    stations_.erase(it);
    station.Relocate(move);
    stations_.emplace(move.Address, std::move(station));
}

void SimBus::Send(const Reply& reply) {
    if (WaitStop(reply.Faults.Delay)) return;
    // Pieces as PtyLine::WriteChunks cuts them, but a stop cuts the pauses short.
    std::string_view rest = reply.Bytes;
    auto size = reply.Faults.Chunks.begin();
    while (!rest.empty()) {
        const size_t n = size != reply.Faults.Chunks.end() ? std::min(*size++, rest.size()) : rest.size();
        if (!paced_.Write(rest.substr(0, n))) return;
        rest.remove_prefix(n);
        if (!rest.empty() && WaitStop(reply.Faults.ChunkPause)) return;
    }
    paced_.Write(reply.Faults.Trailer);
}
