#pragma once
// The monitor's request engine: sends one request at a time on the
// monitor's port (the exchange, monitor/request_exchange.h), checks each
// answer, hands it to the decoders and transfers, counts and shows errors,
// and after every reply, error or time-out asks the scheduler for the next
// request. Widget-free: the window feeds it trigger events and the line's
// timer, and it reaches the window through MonitorView and the plug-ins
// through MonitorHooks.
#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <string>

#include "app/comm_settings.h"
#include "monitor/monitor_hooks.h"
#include "monitor/monitor_line.h"
#include "monitor/monitor_scheduler.h"
#include "monitor/monitor_state.h"
#include "monitor/monitor_view.h"
#include "monitor/request_exchange.h"
#include "platform/clock.h"

class RequestEngine {
public:
    RequestEngine(MonitorState& State, const CommSettings& Settings, MonitorLine& Line, LineTimer& Timer,
                  MonitorView& View, const MonitorHooks& Hooks,
                  const platform::Clock& Clock = platform::SteadyClock());
    RequestEngine(const RequestEngine&) = delete;
    RequestEngine& operator=(const RequestEngine&) = delete;

    // Set before the first request.
    void SetScheduler(MonitorScheduler& Scheduler) { scheduler_ = &Scheduler; }

    // The window is shown: everything starts afresh.
    void FormShow();
    void ResetMonitorState();

    // Opens the port for the monitor unless it is open, with its reply
    // timer. False, after telling the user why (the line held by another
    // tool, or the serial layer's message), when it could not be opened.
    bool OpenComPort();
    // Closes the port and gives the line back; a request still out is
    // forgotten.
    void CloseComPort();

    // Builds and sends one request to StationAddress (station 0 during a
    // broadcast), once the line allows it: it is quiet, and in RTU with two
    // or more slots running the gap has passed. The caller has set SentKind
    // and AddressedSlot.
    void SendFrame(uint8_t Function, uint16_t Register, uint16_t Data);
    // The line's timer ran out: the frame built goes out if the line allows.
    void GapElapsed();

    // The port's trigger handler: data available (Data unread bytes) and the
    // reply timer.
    void ComPort1Trigger(uint32_t Msg, uint16_t TriggerHandle, uint16_t Data);

    // The menu "Close": waits for the reply or time-out of a request that is
    // out, then closes the window.
    void Close2Click();

    // A request is out or waits for the line.
    bool Busy() const { return exchange_.Busy(); }

    // Ends every transfer (parameter upload and download, ramp/soak, menu):
    // flags cleared, progress controls hidden. Tells the user Why, when not
    // empty, if one was running. True when one was running. A reply still
    // on its way for one of them is stored nowhere.
    bool EndTransfers(const std::string& Why);

    // Checks and dispatches a complete reply, then goes on.
    void ProcessResponse();
    // Counts, shows and reacts to CommErrorCode; 0 records a good exchange.
    void HandleCommError();

private:
    // The transfers the engine carries for the other windows.
    enum class Transfer { None, Upload, Download, RampRead, RampWrite, MenuLoad, MenuReadAll, MenuWriteAll };
    // What a failed exchange was for: failing again, the same step of a
    // transfer, or the same request of none, fails in a row.
    struct FailedStep {
        uint16_t Slot = NoSlot;
        Transfer Of = Transfer::None;
        RequestKind Kind = RequestKind::None;
        int Step = 0;
        uint16_t Register = 0;
        uint16_t Data = 0;
        bool operator==(const FailedStep&) const = default;
    };

    bool Rtu() const { return settings_.CommMode == CommMode::Rtu; }

    // CommErrorCode = Code, HandleCommError, then the next request.
    void Finish(int Code);
    // A reply from another station: a bad frame, counted and shown.
    void WrongStation();
    void CountError(int Slot);
    // What ErrMessage shows for the failed exchange.
    std::string FailureText() const;
    // The controller answered the failed request, but not as asked: it
    // refused it, or did not take a write.
    bool ControllerAnswered() const;
    // The step or request the exchange in flight was for.
    FailedStep CurrentStep() const;
    // The controller refused a poll stage's read.
    bool RefusedPoll() const;
    // A refused poll read is not asked again in this round: the stage moves
    // on, and a slot that has refused every read of a whole round is
    // stopped.
    void PollRefused(int Slot);
    // The fourth exchange in a row without a sound answer stops the slot;
    // the fourth failed exchange in a row of one step gives up the request,
    // with the transfer it belongs to. Why is shown in the slot's row.
    void StopSlot(int Slot, const std::string& Why);
    void GiveUpRequest(int Slot);

    // The running transfer a request of this kind belongs to; None when it
    // is no transfer's, or when its transfer has ended.
    Transfer TransferOf(RequestKind Kind) const;
    // The request was sent for a transfer that has ended meanwhile.
    bool Orphaned(RequestKind Kind) const;
    // Ends one transfer; true when it was running.
    bool EndTransfer(Transfer T);
    // The step a running transfer is at (counted from 0) of its steps; a
    // menu transfer's item number.
    struct TransferProgress {
        int Step, Steps;
    };
    TransferProgress ProgressOf(Transfer T) const;
    // What the user is told when a step of the transfer keeps failing, or
    // when the controller stops answering during transfer T (or none).
    std::string StepFailedMessage(Transfer T) const;
    std::string NoAnswerMessage(Transfer T, int Slot) const;
    // The transfer's name and what is left once it stopped; where it
    // stopped (transfer_messages.cpp).
    struct TransferWording {
        const char* Name;
        const char* Left;
    };
    static TransferWording WordingOf(Transfer T);
    std::string StepOf(Transfer T) const;

    void ReadAnswer(std::span<const uint8_t> Reply);
    void PollAnswer(std::span<const uint8_t> Reply);
    void WriteEcho(std::span<const uint8_t> Reply);
    // The unlock or the pending write is done: its echo came, or, sent to
    // every station, its wait ended.
    void WriteDone(RequestKind Kind);
    // The pending write is done with, unless another was queued while it
    // was out: that one still goes.
    void DropSentWrite();
    void OtherFunction(uint8_t Function);

    // Parameter upload and ramp/soak transfers (transfer_answers.cpp).
    void UploadAnswer(uint8_t High, uint8_t Low);
    void UploadDone();
    void RampReadAnswer(uint8_t High, uint8_t Low);
    void RampWriteStepDone();
    void ShowUploadProgress(int Answers, int Total);
    uint8_t SelectedModel() const { return ModelOf(state_, state_.SelectedSlot); }
    // The controller a transfer's request went to.
    uint8_t AddressedModel() const { return ModelOf(state_, state_.AddressedSlot); }
    uint16_t AddressedFirmware() const;

    MonitorState& state_;
    const CommSettings& settings_;
    MonitorLine& line_;
    MonitorView& view_;
    const MonitorHooks& hooks_;
    MonitorScheduler* scheduler_ = nullptr;
    RequestExchange exchange_;

    // The request in flight: its function, and the poll stage and polled
    // slot it was sent for.
    uint8_t sentFunction_ = 0;
    uint16_t sentStage_ = 0;
    uint16_t sentPolledSlot_ = 0;
    // A write in flight: its register and value, and whether it carried a
    // password. A write queued while it is out is another one.
    uint16_t sentRegister_ = 0;
    uint16_t sentData_ = 0;
    bool sentSecurity_ = false;
    // The reply being checked names another station.
    bool wrongStation_ = false;
    // What an upload and a ramp/soak read have collected, and which image
    // bytes came; model 'G''s start pattern and start step.
    std::array<uint8_t, ParameterImageBytes> uploadImage_{};
    std::bitset<ParameterImageBytes> uploadSeen_;
    std::array<uint8_t, RampRawBufferSize> rampImage_{};
    std::bitset<RampReadAnswers> rampSeen_;
    std::array<uint16_t, RampStartAnswersG> rampStart_{};
    // The step that failed last, and its failed exchanges in a row.
    FailedStep failedStep_;
    int stepRun_ = 0;
};
