#pragma once
// Simulated controllers on one pseudo-terminal. The program under test opens
// SlavePath() as its port; the bus's own thread answers on the other side as
// each station whose line format matches what the program has set, as real
// controllers on one line would.
#include "sim/boot_loader.h"
#include "sim/fault_set.h"
#include "sim/modbus_frame.h"
#include "sim/paced_line.h"
#include "sim/pty_line.h"
#include "sim/request_framer.h"
#include "sim/request_log.h"
#include "sim/station.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class SimBus {
public:
    // Throws std::system_error when the system gives no pseudo-terminal.
    SimBus();
    SimBus(const SimBus&) = delete;
    SimBus& operator=(const SimBus&) = delete;
    ~SimBus();

    const std::string& SlavePath() const { return line_.SlavePath(); }

    // Stations may come and change before or while the line is served.
    // Throws std::invalid_argument when the address is taken.
    void AddStation(Station station);
    // Runs f on the station under the bus's lock. Throws std::out_of_range
    // for an address no station has.
    void Edit(uint8_t address, const std::function<void(Station&)>& f);
    uint16_t Register(uint8_t station, uint16_t address) const;
    void SetLineFaults(const FaultSet& faults);
    // While the bus serves, Bytes go onto the line every Every, whatever
    // else is on it, as from a disturbance no station makes; they answer
    // nothing and the bus does not hear them. Paced, each takes a character's
    // time and may come between two characters of an answer. Bytes empty or
    // Every 0: none.
    void SetLineNoise(std::string Bytes, std::chrono::milliseconds Every);

    // The line's controller has a boot loader (see BootStart). While it
    // runs, every byte on the line is for it.
    void AddBootLoader(BootStart start);
    bool InBootLoader() const;
    // Runs f on the boot loader under the bus's lock. Throws
    // std::logic_error when the line has none.
    void EditBootLoader(const std::function<void(BootLoader&)>& f);

    // Start and Stop belong to the owner's thread; both are harmless twice.
    void Start();
    void Stop();

    const RequestLog& Log() const { return log_; }

    // The line's pace and the exchanges it carried (sim/paced_line.h).
    PacedLine& Line() { return paced_; }
    // CPU time the bus's thread has used; zero while it does not run.
    std::chrono::nanoseconds ThreadCpuTime();

    // How long the line must stay quiet to end an RTU frame of no known
    // length: 3.5 characters of 11 bits, but never under 20 ms. A
    // pseudo-terminal has no bit timing, so the floor is what keeps a frame
    // whole when its writer is held up for a moment between two writes.
    static std::chrono::milliseconds SilenceGap(uint32_t speed);
    // An ASCII frame ends at its LF; only a pause of a second between its
    // characters gives it up, as on a Modbus ASCII line.
    static constexpr std::chrono::milliseconds AsciiCharacterGap{1000};

private:
    struct Reply {
        std::string Bytes;  // noise and frame, faults applied
        FaultSet Faults;
    };

    void Run();
    // The line noise's own thread.
    void MakeNoise();
    // Speed and stop bits: the line as the program had set it when the
    // request came.
    void Serve(const RawFrame& frame, uint32_t speed, int stopBits);
    // Under the lock: acts on the request and gives what goes back, if anything.
    std::optional<Reply> Dispatch(const Frame& request, FrameMode mode, uint32_t speed, int stopBits);
    void ServeBoot(const std::string& frame, uint32_t speed, int stopBits);
    // Under the lock: a station that was given new settings takes them.
    void MoveStation(std::map<uint8_t, Station>::iterator it, const Station::Move& move);
    void Send(const Reply& reply);
    // Waits up to d; true when a stop was asked for.
    bool WaitStop(std::chrono::steady_clock::duration d);

    PtyLine line_;
    PacedLine paced_{line_};
    mutable std::mutex mutex_;
    std::condition_variable stopAsked_;
    std::condition_variable noiseChanged_;
    bool stopping_ = false;
    std::map<uint8_t, Station> stations_;
    FaultSet lineFaults_;
    std::string noise_;
    std::chrono::milliseconds noiseEvery_{0};
    // Counts the changes of the noise, so that its thread sees each.
    uint64_t noiseSetting_ = 0;
    std::optional<BootLoader> boot_;
    bool bootRunning_ = false;
    RequestLog log_;
    std::thread thread_;
    std::thread noiseThread_;
};
