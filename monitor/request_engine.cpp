/*
 * Drives the monitor's conversation one request at a time. SendFrame records what went out and
 * passes it to the exchange. ComPort1Trigger turns the exchange's events into reply processing or
 * error handling. ProcessResponse checks the station, the checksum and the function before it
 * dispatches to the read, write-echo or other-function handlers, and most of these paths end in
 * Finish, which goes on to the next request. The sent* snapshot lets a late or stale answer be
 * told apart from the current one. SetScheduler must be called before the first request.
 */
#include "monitor/request_engine.h"

#include <exception>

#include "app/message_strings.h"
#include "monitor/comm_errors.h"
#include "monitor/menu_transfer.h"
#include "monitor/reply_check.h"
#include "monitor/request_frame.h"
#include "serial/triggers.h"

RequestEngine::RequestEngine(MonitorState& State, const CommSettings& Settings, MonitorLine& Line, LineTimer& Timer,
                             MonitorView& View, const MonitorHooks& Hooks, const platform::Clock& Clock)
    : state_(State), settings_(Settings), line_(Line), view_(View), hooks_(Hooks),
      exchange_(State, Settings, Line, Timer, Clock) {}

void RequestEngine::FormShow() { ResetMonitorState(); }

void RequestEngine::ResetMonitorState() {
    MonitorState& s = state_;
    s.RunningCount = 0;
    s.PollStage = 0;
    s.StationAddress = 0;
    s.PolledSlot = 0;
    s.SelectedSlot = NoSlot;
    s.ReidentifySelected = false;
    // This is only the starting time-out; RequestExchange::Send works it out again for every
    // request.
    s.MonitorReplyTicks = Rtu() ? ReplyTicksRtu : ReplyTicksAscii;
    s.CloseDeferred = false;
    s.RequestOutstanding = false;
    s.SentKind = RequestKind::None;
    s.AddressedSlot = NoSlot;
    s.RefreshPage = true;
    s.ParaPanelShown = s.ServiceMode = s.AdjustShown = false;
    s.Unlocked = s.UnlockPending = s.WritePending = false;
    s.SecurityWrite = s.KeyChoiceHeld = false;
    s.NoAnswerRun = {};
    s.RefusedStages = {};
    s.UploadRequest = s.UploadActive = s.DownloadActive = s.BroadcastActive = false;
    s.UploadIndex = 0;
    s.FileNameKnown = false;
    for (MonitorMenu m : {MonitorMenu::SAVE1, MonitorMenu::SAVEAS1, MonitorMenu::DOWNLOAD1, MonitorMenu::WRITEALL,
                          MonitorMenu::RampSoakprogram1})
        view_.EnableMenu(m, false);
    for (int i = 0; i < SlotCount; ++i) {
        s.SlotNeedsIdent[i] = false;
        s.SlotRunning[i] = false;
        s.StatusByte[i] = 255;
        s.EditAllowed[i] = 255;
        s.ExecCount[i] = s.ErrorCount[i] = 0;
        view_.ShowExecCount(i, 0);
        view_.ShowErrorCount(i, 0);
        view_.ClearDeviceSlot(i);
        // Every slot is shown disconnected and not selected.
        view_.HighlightDevice(i, false);
        view_.ShowDeviceConnection(i, false);
    }
    view_.ClearFrontPanel();
    CallHook(hooks_.ResetTrend);
}

bool RequestEngine::OpenComPort() {
    // An already open port keeps its reply timer and exchange state; nothing is registered twice.
    if (line_.IsOpen()) return true;
    try {
        if (!line_.Open()) {
            view_.TellUser(MsgComPortInUse);
            return false;
        }
    } catch (const std::exception& e) {
        view_.ShowPortError(e);
        return false;
    }
    try {
        state_.ReplyTimerHandle = line_.AddTimerTrigger();
        line_.SetTimerTrigger(state_.ReplyTimerHandle, state_.MonitorReplyTicks, false);
        exchange_.PortOpened();
    } catch (const std::exception& e) {
        // A port without its reply timer is of no use: it goes back.
        CloseComPort();
        view_.ShowPortError(e);
        return false;
    }
    return true;
}

void RequestEngine::CloseComPort() {
    // The exchange is cancelled before the open check, so a waiting frame and RequestOutstanding
    // are cleared even when the port is already closed.
    exchange_.PortClosing();
    if (!line_.IsOpen()) return;
    try {
        // A tick count of 0 disarms the reply timer before the line closes, so no time-out arrives
        // for a request that can no longer be answered.
        line_.SetTimerTrigger(state_.ReplyTimerHandle, 0, false);
        line_.Close();
    } catch (const std::exception& e) {
        view_.ShowPortError(e);
    }
}

void RequestEngine::SendFrame(uint8_t Function, uint16_t Register, uint16_t Data) {
    MonitorState& s = state_;
    // This snapshot is taken before the exchange builds the frame. ReadAnswer, PollAnswer,
    // WriteEcho, DropSentWrite and OtherFunction compare the reply and the current state against
    // it.
    sentFunction_ = Function;
    sentRegister_ = Register;
    sentData_ = Data;
    sentSecurity_ = s.SecurityWrite;
    sentStage_ = s.PollStage;
    sentPolledSlot_ = s.PolledSlot;
    exchange_.Send(Function, Register, Data);
}

void RequestEngine::GapElapsed() {
    // Its slot was stopped while the frame waited: it is not sent.
    if (exchange_.Waiting() && line_.IsOpen() && !SlotRuns(state_, state_.AddressedSlot)) {
        exchange_.DropWaiting();
        // The dropped frame ends its request without a reply, so the scheduler is asked directly
        // for the next one.
        scheduler_->SendNextRequest();
        return;
    }
    exchange_.GapElapsed();
}

void RequestEngine::ComPort1Trigger(uint32_t Msg, uint16_t TriggerHandle, uint16_t Data) {
    using Event = RequestExchange::Event;
    switch (exchange_.Trigger(Msg, TriggerHandle, Data)) {
    case Event::None: return;
    // The exchange returns Close only when CloseDeferred was set while a request was out.
    case Event::Close: view_.CloseWindow(); return;
    case Event::Answer: ProcessResponse(); return;
    case Event::Overrun: Finish(CommErrFormat); return;
    case Event::TimedOut: Finish(CommErrTimeout); return;
    case Event::BroadcastEnd:
        // No controller answers a broadcast: the silence ends it as an echo
        // would, the unlock included.
        if (state_.SentKind == RequestKind::Unlock || state_.SentKind == RequestKind::Write)
            WriteDone(state_.SentKind);
        scheduler_->SendNextRequest();
        return;
    }
}

void RequestEngine::Close2Click() {
    // With a request out, the exchange's Ended turns the request's end into a Close event, so the
    // window closes once the reply or time-out comes.
    if (state_.RequestOutstanding)
        state_.CloseDeferred = true;
    else
        view_.CloseWindow();
}

void RequestEngine::ProcessResponse() {
    MonitorState& s = state_;
    s.CommErrorCode = 0;
    // In ASCII the buffer is rewritten in place, and n counts bytes rather than characters.
    const int n = ReplyToBytes(settings_.CommMode, s.MonitorRxBuf, s.MonitorRxCount);
    if (n < 0) {
        Finish(CommErrFormat);
        return;
    }
    const std::span<const uint8_t> reply(s.MonitorRxBuf.data(), static_cast<size_t>(n));
    // Only the low byte of StationAddress goes out in the frame, so only that byte is compared.
    if (reply[0] != (s.StationAddress & 0xFF)) {
        WrongStation();
        return;
    }
    // The older model's answer to the identify function carries no sound LRC.
    const bool olderModel = !Rtu() && n >= 2 && reply[1] == FnOlderModel;
    if (!olderModel && !ChecksumHolds(settings_.CommMode, reply)) {
        Finish(CommErrChecksum);
        return;
    }
    // The identify answer shares the read path. A write exception shares the write-echo path,
    // where its bytes fail the echo comparison.
    switch (reply[1]) {
    case FnRead:
    case FnIdentify: ReadAnswer(reply); break;
    case FnWrite:
    case FnWriteException: WriteEcho(reply); break;
    default: OtherFunction(reply[1]); break;
    }
}

void RequestEngine::ReadAnswer(std::span<const uint8_t> Reply) {
    // A reply whose function differs from the one sent, such as a read answer arriving after a
    // write went out, is a command error.
    if (Reply[1] != sentFunction_) {
        Finish(CommErrCommand);
        return;
    }
    // A read answer carries exactly the words asked: a late answer to an
    // earlier request is not taken for this one's. The identify answer is
    // the controller's own, at least the words asked.
    const int asked = 2 * sentData_;
    // For example, when 4 words were asked, a read answer needs a byte count of exactly 8, while
    // an identify answer needs 8 or more.
    const bool words = Reply[1] == FnRead ? Reply[2] == asked : Reply[2] >= asked;
    if (!ByteCountFits(settings_.CommMode, Reply) || !words) {
        Finish(CommErrFormat);
        return;
    }
    const RequestKind kind = state_.SentKind;
    if (Orphaned(kind)) {
        Finish(0);
        return;
    }
    switch (kind) {
    // Upload and ramp reads use the first word, bytes 3 and 4; menu reads use only its low byte.
    case RequestKind::Upload: UploadAnswer(Reply[3], Reply[4]); break;
    case RequestKind::RampRead: RampReadAnswer(Reply[3], Reply[4]); break;
    case RequestKind::MenuLevel:
    case RequestKind::MenuHide: MenuRead(state_, hooks_, kind, Reply[4]); break;
    // PollAnswer calls Finish itself, so this case returns instead of reaching the Finish below.
    case RequestKind::Poll: PollAnswer(Reply); return;
    default: Finish(CommErrFormat); return;
    }
    Finish(0);
}

void RequestEngine::PollAnswer(std::span<const uint8_t> Reply) {
    MonitorState& s = state_;
    const int words = Reply[2] / 2;
    // Words past RxWordsSize are dropped. Each word is high byte first, so the bytes 0x01 0x2C
    // give 300.
    for (int i = 0; i < words && i < RxWordsSize; ++i)
        s.RxWords[i] = static_cast<uint32_t>(Reply[3 + 2 * i] << 8 | Reply[4 + 2 * i]);
    // The slots changed while the request was out (a slot started afresh):
    // the answer is for a stage that is no longer asked for.
    if (s.PollStage == sentStage_ && s.PolledSlot == sentPolledSlot_) {
        // The checks are tried in order. A stage at or below StageDecision, other than identify
        // and device info, decodes live values. Any later stage at or below StageLastG, other than
        // the two adjust stages, decodes a parameter page.
        if (s.PollStage == StageIdentify)
            scheduler_->DecodeModelId();
        else if (s.PollStage == StageDeviceInfo)
            scheduler_->DecodeDeviceInfo();
        else if (s.PollStage <= StageDecision)
            CallHook(hooks_.DecodeMonitorValues);
        else if (s.PollStage == StageAdjustFirst || s.PollStage == StageAdjustLast)
            CallHook(hooks_.DecodeAdjustPage);
        else if (s.PollStage <= StageLastG)
            CallHook(hooks_.DecodeParameterPage);
        // Only a current answer advances the stage; a stale one still ends as a good exchange.
        scheduler_->AdvancePollStage();
    }
    Finish(0);
}

void RequestEngine::WriteEcho(std::span<const uint8_t> Reply) {
    MonitorState& s = state_;
    const RequestKind kind = s.SentKind;
    // Only writing requests expect an echo. A write function received for any other sent kind is a
    // command error.
    if (kind != RequestKind::Unlock && kind != RequestKind::Write && kind != RequestKind::MenuSelect &&
        kind != RequestKind::MenuWrite) {
        Finish(CommErrCommand);
        return;
    }
    if (kind == RequestKind::Write && sentSecurity_ && SelectedModel() == ModelC) {
        // A model 'C' password write is done whatever the reply holds; the
        // slot is identified again to see the new security state.
        DropSentWrite();
        s.ReidentifySelected = true;
        scheduler_->AdvancePollStage();
        s.RefreshPage = true;
        Finish(0);
        return;
    }
    if (Orphaned(kind)) {
        Finish(0);
        return;
    }
    // The echo is compared with the request that is still held in TxBuf.
    if (!EchoMatches(settings_.CommMode, Reply, std::span<const uint8_t>(s.TxBuf.data(), s.TxCount))) {
        // A refused unlock takes the write that wanted it along.
        if (kind == RequestKind::Unlock)
            s.WritePending = s.SecurityWrite = false;
        else
            DropSentWrite();
        // UnlockPending is cleared whether the unlock or the write was refused.
        s.UnlockPending = false;
        s.RefreshPage = true;
        Finish(CommErrCompare);
        return;
    }
    if (kind == RequestKind::Unlock || kind == RequestKind::Write)
        WriteDone(kind);
    else
        MenuEchoed(s, hooks_, kind);
    Finish(0);
}

void RequestEngine::WriteDone(RequestKind Kind) {
    MonitorState& s = state_;
    // An unlock changes only the security state and leaves WritePending set, so the write that
    // needed it stays queued.
    if (Kind == RequestKind::Unlock) {
        s.UnlockPending = false;
        s.Unlocked = true;
        return;
    }
    // A finished write moves the download or the ramp write along; a write that belongs to neither
    // transfer asks for a page refresh.
    if (s.DownloadActive)
        CallHook(hooks_.AdvanceDownloadProgress);
    else if (s.RampWriteRequest)
        RampWriteStepDone();
    else
        s.RefreshPage = true;
    DropSentWrite();
}

void RequestEngine::DropSentWrite() {
    MonitorState& s = state_;
    // For example, if value 5 was sent to register 0x10 and value 6 was queued meanwhile, the
    // values differ and the write of 6 stays pending.
    if (s.WriteRegister != sentRegister_ || static_cast<uint16_t>(s.WriteValue) != sentData_) return;
    s.WritePending = false;
    s.SecurityWrite = false;
    // A key is not kept once it has gone.
    if (sentSecurity_) s.WriteValue = 0;
}

void RequestEngine::OtherFunction(uint8_t Function) {
    MonitorState& s = state_;
    // The other-function reply counts as an identify answer only when an identify poll of the same
    // slot was sent and is still the current stage.
    const bool identifying = s.SentKind == RequestKind::Poll && sentStage_ == StageIdentify &&
                             s.PollStage == StageIdentify && s.PolledSlot == sentPolledSlot_;
    if (identifying && (Function == FnOlderModel || Function == FnIdentifyException)) {
        // The older model knows no identify function.
        s.ModelLetter[s.PolledSlot] = ModelA;
        // When the slot is the selected one, its layout follows the new model at once.
        if (s.PolledSlot == s.SelectedSlot) CallHook(hooks_.ApplyModelLayout);
        scheduler_->AdvancePollStage();
        Finish(0);
        return;
    }
    // Any other function, or an older-model reply outside an identify poll, is a command error.
    Finish(CommErrCommand);
}

