#include "monitor/request_engine.h"

#include <exception>

#include "app/message_strings.h"
#include "monitor/comm_errors.h"
#include "monitor/menu_transfer.h"
#include "monitor/reply_check.h"
#include "monitor/request_frame.h"
#include "serial/triggers.h"

namespace {
// One more failed exchange of a run: true at the fourth in a row, which
// starts the run again.
bool FourthInARow(int& Run) {
    if (++Run < ErrorLimit) return false;
    Run = 0;
    return true;
}
}  // namespace

RequestEngine::RequestEngine(MonitorState& State, const CommSettings& Settings, MonitorLine& Line, GapTimer& Gap,
                             MonitorView& View, const MonitorHooks& Hooks)
    : state_(State), settings_(Settings), line_(Line), gap_(Gap), view_(View), hooks_(Hooks) {}

void RequestEngine::FormShow() { ResetMonitorState(); }

void RequestEngine::ResetMonitorState() {
    MonitorState& s = state_;
    s.RunningCount = 0;
    s.PollStage = 0;
    s.StationAddress = 0;
    s.PolledSlot = 0;
    s.SelectedSlot = NoSlot;
    s.ReidentifySelected = false;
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
    } catch (const std::exception& e) {
        // A port without its reply timer is of no use: it goes back.
        CloseComPort();
        view_.ShowPortError(e);
        return false;
    }
    return true;
}

void RequestEngine::CloseComPort() {
    gap_.Stop();
    gapPending_ = false;
    // Nothing can answer a closed port.
    state_.RequestOutstanding = false;
    if (!line_.IsOpen()) return;
    try {
        DisarmReplyTimer();
        line_.Close();
    } catch (const std::exception& e) {
        view_.ShowPortError(e);
    }
}

void RequestEngine::DisarmReplyTimer() { line_.SetTimerTrigger(state_.ReplyTimerHandle, 0, false); }

void RequestEngine::SendFrame(uint8_t Function, uint16_t Register, uint16_t Data) {
    MonitorState& s = state_;
    s.MonitorRxBuf.fill(0);
    const uint8_t station = s.BroadcastActive ? 0 : static_cast<uint8_t>(s.StationAddress & 0xFF);
    const RequestFrame frame = BuildRequestFrame(settings_.CommMode, station, Function, Register, Data);
    s.TxBuf = frame.Bytes;
    s.TxCount = frame.Count;
    s.RequestReplyLength = frame.ReplyLength;
    s.MonitorReplyTicks = ReplyTicks(settings_.CommMode, s.BroadcastActive, s.UnlockPending || s.WritePending);
    sentFunction_ = Function;
    sentRegister_ = Register;
    sentData_ = Data;
    sentSecurity_ = s.SecurityWrite;
    sentStage_ = s.PollStage;
    sentPolledSlot_ = s.PolledSlot;
    if (Rtu() && s.RunningCount >= 2) {
        // Controllers on one RTU line need a pause between frames; the user
        // interface is not held up for it.
        gapPending_ = true;
        gap_.Start(RtuGapMs);
        return;
    }
    Transmit();
}

void RequestEngine::GapElapsed() {
    if (!gapPending_) return;
    gapPending_ = false;
    if (!line_.IsOpen()) return;
    // Its slot was stopped while the frame waited: it is not sent.
    if (!SlotRuns(state_, state_.AddressedSlot)) {
        scheduler_->SendNextRequest();
        return;
    }
    Transmit();
}

void RequestEngine::Transmit() {
    MonitorState& s = state_;
    s.MonitorRxCount = 0;
    s.MonitorRxBuf.fill(0);
    s.RxDiscardCount = 0;
    s.RtuExtensionUsed = false;
    s.RxExpectedLength = RxLengthUnknown;
    line_.SetTimerTrigger(s.ReplyTimerHandle, s.MonitorReplyTicks, true);
    // Set before the frame goes: should the layer refuse it, the time-out
    // still comes and the conversation goes on from there.
    s.RequestOutstanding = true;
    line_.PutBlock(s.TxBuf.data(), static_cast<uint16_t>(s.TxCount));
}

void RequestEngine::ComPort1Trigger(uint32_t Msg, uint16_t TriggerHandle, uint16_t Data) {
    if (Msg == TriggerAvailMsg)
        TakeCharacters(Data);
    else if (Msg == TriggerTimerMsg && TriggerHandle == state_.ReplyTimerHandle)
        ReplyTimeout();
}

void RequestEngine::TakeCharacters(uint16_t Count) {
    MonitorState& s = state_;
    DisarmReplyTimer();
    bool complete = false;
    for (uint16_t i = 0; i < Count; ++i) {
        const uint8_t c = line_.GetChar();
        // Nothing was asked for, or the frame has ended: not part of a reply.
        if (!s.RequestOutstanding || complete) continue;
        if (s.MonitorRxCount >= RxBufSize) {
            // Longer than any reply: the rest is dropped until the line goes
            // quiet, so that none of it lands in the next reply.
            ++s.RxDiscardCount;
            continue;
        }
        s.MonitorRxBuf[s.MonitorRxCount++] = c;
        s.LastRxChar = c;
        if (Rtu()) NoteExpectedLength();
        complete = FrameComplete();
    }
    if (!s.RequestOutstanding) return;
    if (!complete) {
        // Each character restarts the time-out.
        line_.SetTimerTrigger(s.ReplyTimerHandle, s.MonitorReplyTicks, true);
        return;
    }
    s.RequestOutstanding = false;
    if (s.CloseDeferred) {
        view_.CloseWindow();
        return;
    }
    ProcessResponse();
}

void RequestEngine::NoteExpectedLength() {
    MonitorState& s = state_;
    const uint8_t function = s.MonitorRxBuf[1];
    if (s.MonitorRxCount == 1)
        s.RxExpectedLength = RxLengthUnknown;
    else if (s.MonitorRxCount == 3 && function == FnRead)
        s.RxExpectedLength = s.MonitorRxBuf[2] + 5;
    else if (s.MonitorRxCount == 2 && function == FnWrite)
        s.RxExpectedLength = 8;
    else if (s.MonitorRxCount == 2 && function == FnWriteException)
        s.RxExpectedLength = 5;
}

bool RequestEngine::FrameComplete() const {
    if (!Rtu()) return state_.LastRxChar == '\n';
    return state_.MonitorRxCount == state_.RxExpectedLength;
}

void RequestEngine::ReplyTimeout() {
    MonitorState& s = state_;
    // Its request was done with already.
    if (!s.RequestOutstanding) return;
    DisarmReplyTimer();
    if (s.CloseDeferred) {
        s.RequestOutstanding = false;
        view_.CloseWindow();
        return;
    }
    if (s.RxDiscardCount > 0) {
        s.RequestOutstanding = false;
        s.MonitorRxCount = 0;
        Finish(CommErrFormat);
        return;
    }
    if (Rtu() && s.MonitorRxCount > 0) {
        if (s.MonitorRxCount < s.RequestReplyLength && !s.RtuExtensionUsed) {
            // A short RTU reply gets one more time-out to complete.
            s.RtuExtensionUsed = true;
            line_.SetTimerTrigger(s.ReplyTimerHandle, s.MonitorReplyTicks, true);
            return;
        }
        s.RtuExtensionUsed = false;
        s.RequestOutstanding = false;
        ProcessResponse();
        return;
    }
    s.RequestOutstanding = false;
    if (s.BroadcastActive) {
        // No controller answers a broadcast: the silence ends it as an echo
        // would, the unlock included.
        if (s.SentKind == RequestKind::Unlock || s.SentKind == RequestKind::Write) WriteDone(s.SentKind);
        scheduler_->SendNextRequest();
        return;
    }
    s.MonitorRxCount = 0;
    Finish(CommErrTimeout);
}

void RequestEngine::Close2Click() {
    if (state_.RequestOutstanding)
        state_.CloseDeferred = true;
    else
        view_.CloseWindow();
}

void RequestEngine::ProcessResponse() {
    MonitorState& s = state_;
    s.CommErrorCode = 0;
    const int n = ReplyToBytes(settings_.CommMode, s.MonitorRxBuf, s.MonitorRxCount);
    if (n < 0) {
        Finish(CommErrFormat);
        return;
    }
    const std::span<const uint8_t> reply(s.MonitorRxBuf.data(), static_cast<size_t>(n));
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
    switch (reply[1]) {
    case FnRead:
    case FnIdentify: ReadAnswer(reply); break;
    case FnWrite:
    case FnWriteException: WriteEcho(reply); break;
    default: OtherFunction(reply[1]); break;
    }
}

void RequestEngine::ReadAnswer(std::span<const uint8_t> Reply) {
    if (Reply[1] != sentFunction_) {
        Finish(CommErrCommand);
        return;
    }
    // A read answer carries exactly the words asked: a late answer to an
    // earlier request is not taken for this one's. The identify answer is
    // the controller's own, at least the words asked.
    const int asked = 2 * sentData_;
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
    case RequestKind::Upload: UploadAnswer(Reply[3], Reply[4]); break;
    case RequestKind::RampRead: RampReadAnswer(Reply[3], Reply[4]); break;
    case RequestKind::MenuLevel:
    case RequestKind::MenuHide: MenuRead(state_, hooks_, kind, Reply[4]); break;
    case RequestKind::Poll: PollAnswer(Reply); return;
    default: Finish(CommErrFormat); return;
    }
    Finish(0);
}

void RequestEngine::PollAnswer(std::span<const uint8_t> Reply) {
    MonitorState& s = state_;
    const int words = Reply[2] / 2;
    for (int i = 0; i < words && i < RxWordsSize; ++i)
        s.RxWords[i] = static_cast<uint32_t>(Reply[3 + 2 * i] << 8 | Reply[4 + 2 * i]);
    // The slots changed while the request was out (a slot started afresh):
    // the answer is for a stage that is no longer asked for.
    if (s.PollStage == sentStage_ && s.PolledSlot == sentPolledSlot_) {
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
        scheduler_->AdvancePollStage();
    }
    Finish(0);
}

void RequestEngine::WriteEcho(std::span<const uint8_t> Reply) {
    MonitorState& s = state_;
    const RequestKind kind = s.SentKind;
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
    if (!EchoMatches(settings_.CommMode, Reply, std::span<const uint8_t>(s.TxBuf.data(), s.TxCount))) {
        // A refused unlock takes the write that wanted it along.
        if (kind == RequestKind::Unlock)
            s.WritePending = s.SecurityWrite = false;
        else
            DropSentWrite();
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
    if (Kind == RequestKind::Unlock) {
        s.UnlockPending = false;
        s.Unlocked = true;
        return;
    }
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
    if (s.WriteRegister != sentRegister_ || static_cast<uint16_t>(s.WriteValue) != sentData_) return;
    s.WritePending = false;
    s.SecurityWrite = false;
    // A key is not kept once it has gone.
    if (sentSecurity_) s.WriteValue = 0;
}

void RequestEngine::OtherFunction(uint8_t Function) {
    MonitorState& s = state_;
    const bool identifying = s.SentKind == RequestKind::Poll && sentStage_ == StageIdentify &&
                             s.PollStage == StageIdentify && s.PolledSlot == sentPolledSlot_;
    if (identifying && (Function == FnOlderModel || Function == FnIdentifyException)) {
        // The older model knows no identify function.
        s.ModelLetter[s.PolledSlot] = ModelA;
        if (s.PolledSlot == s.SelectedSlot) CallHook(hooks_.ApplyModelLayout);
        scheduler_->AdvancePollStage();
        Finish(0);
        return;
    }
    Finish(CommErrCommand);
}

void RequestEngine::Finish(int Code) {
    state_.CommErrorCode = Code;
    // A failed menu step goes again, whatever came in its place.
    if (Code != 0 && IsMenuStep(state_.SentKind)) MenuStepFailed(state_);
    HandleCommError();
    wrongStation_ = false;
    scheduler_->SendNextRequest();
}

void RequestEngine::WrongStation() {
    // Line noise or a late reply from another controller: a bad frame,
    // counted like one, and the same request goes again.
    wrongStation_ = true;
    Finish(CommErrFormat);
}

void RequestEngine::CountError(int Slot) {
    if (!IsSlot(Slot)) return;
    ++state_.ErrorCount[Slot];
    for (int i = 0; i < SlotCount; ++i) view_.ShowErrorCount(i, state_.ErrorCount[i]);
    if (state_.SlotRunning[Slot]) {
        view_.SetErrMessageColour(ColourRed);
        view_.SetRunLed(Slot, ColourRed);
    }
}

std::string RequestEngine::FailureText() const {
    const MonitorState& s = state_;
    if (s.CommErrorCode == CommErrCommand) {
        const uint8_t function = s.MonitorRxBuf[1];
        return CountedException(function) ? ExceptionReplyText(function, s.MonitorRxBuf[2]) : MsgUnknowCommand;
    }
    return wrongStation_ ? MsgAddressNotCorrect : CommErrorText(s.CommErrorCode);
}

bool RequestEngine::ControllerAnswered() const {
    const MonitorState& s = state_;
    return s.CommErrorCode == CommErrCompare ||
           (s.CommErrorCode == CommErrCommand && CountedException(s.MonitorRxBuf[1]));
}

void RequestEngine::HandleCommError() {
    MonitorState& s = state_;
    const int slot = s.AddressedSlot;
    const bool answered = s.CommErrorCode == 0 || ControllerAnswered();
    if (answered && IsSlot(slot)) s.NoAnswerRun[slot] = 0;
    if (s.CommErrorCode == 0) {
        // The unlock only clears the way for its step: the step is what
        // keeps failing or not.
        if (s.SentKind != RequestKind::Unlock) stepRun_ = 0;
        if (SlotRuns(s, slot)) view_.SetRunLed(slot, ColourGreen);
        return;
    }
    CountError(slot);
    view_.ShowErrMessage(FailureText());
    // A slot stopped while its request was out is asked nothing more.
    if (!SlotRuns(s, slot)) return;
    const bool noAnswer = !answered && FourthInARow(s.NoAnswerRun[slot]);
    const FailedStep step = CurrentStep();
    if (!(step == failedStep_)) {
        failedStep_ = step;
        stepRun_ = 0;
    }
    const bool stepFailing = FourthInARow(stepRun_);
    if (noAnswer) {
        stepRun_ = 0;
        StopSlot(slot);
    } else if (stepFailing) {
        GiveUpRequest(slot);
    }
}

RequestEngine::FailedStep RequestEngine::CurrentStep() const {
    const MonitorState& s = state_;
    FailedStep step{s.AddressedSlot, TransferOf(s.SentKind)};
    switch (step.Of) {
    case Transfer::None:
        step.Kind = s.SentKind;
        step.Register = sentRegister_;
        step.Data = sentData_;
        break;
    case Transfer::MenuLoad:
    case Transfer::MenuReadAll:
    case Transfer::MenuWriteAll:
        // An item's selection, its level and its hide state are steps each.
        step.Kind = s.SentKind;
        step.Step = ProgressOf(step.Of).Step;
        step.Data = s.MenuLevelPhase ? 1 : 0;
        break;
    // A step's unlock is part of it.
    default: step.Step = ProgressOf(step.Of).Step; break;
    }
    return step;
}

void RequestEngine::StopSlot(int Slot) {
    MonitorState& s = state_;
    if (Slot == s.SelectedSlot) EndTransfers(MsgDevice + std::to_string(Slot + 1) + MsgNoAnswerTransferStopped);
    scheduler_->DropSlot(Slot);
    scheduler_->AdvancePollStage();
}

void RequestEngine::GiveUpRequest(int Slot) {
    MonitorState& s = state_;
    if (Slot == s.SelectedSlot) s.RefreshPage = true;
    const Transfer transfer = TransferOf(s.SentKind);
    if (transfer != Transfer::None) {
        const std::string why = StepFailedMessage(transfer);
        // The step's own writes go with it.
        if (s.SentKind == RequestKind::Unlock || s.SentKind == RequestKind::Write) {
            s.UnlockPending = false;
            DropSentWrite();
        }
        EndTransfer(transfer);
        view_.TellUser(why);
        return;
    }
    switch (s.SentKind) {
    case RequestKind::Unlock:
        // The write that wanted it goes with it.
        s.UnlockPending = false;
        s.WritePending = s.SecurityWrite = false;
        break;
    case RequestKind::Write: DropSentWrite(); break;
    case RequestKind::Poll: scheduler_->AdvancePollStage(); break;
    default: break;
    }
}

RequestEngine::Transfer RequestEngine::TransferOf(RequestKind Kind) const {
    const MonitorState& s = state_;
    const bool uploading = s.UploadRequest || s.UploadActive;
    // A ramp/soak read of the models other than 'G' starts with an upload.
    const Transfer upload = s.RampReadRequest ? Transfer::RampRead : Transfer::Upload;
    switch (Kind) {
    case RequestKind::Upload: return uploading ? upload : Transfer::None;
    case RequestKind::RampRead: return s.RampReadActive ? Transfer::RampRead : Transfer::None;
    case RequestKind::Unlock:
        if (s.DownloadActive) return Transfer::Download;
        return uploading ? upload : Transfer::None;
    case RequestKind::Write:
        if (s.DownloadActive) return Transfer::Download;
        return s.RampWriteRequest ? Transfer::RampWrite : Transfer::None;
    case RequestKind::MenuSelect:
    case RequestKind::MenuLevel:
    case RequestKind::MenuHide:
        if (s.MenuReadAllRequest) return Transfer::MenuReadAll;
        return s.MenuLoadRequest ? Transfer::MenuLoad : Transfer::None;
    case RequestKind::MenuWrite: return s.MenuWriteAllRequest ? Transfer::MenuWriteAll : Transfer::None;
    default: return Transfer::None;
    }
}

bool RequestEngine::Orphaned(RequestKind Kind) const {
    switch (Kind) {
    case RequestKind::Upload:
    case RequestKind::RampRead:
    case RequestKind::MenuSelect:
    case RequestKind::MenuLevel:
    case RequestKind::MenuHide:
    case RequestKind::MenuWrite: return TransferOf(Kind) == Transfer::None;
    default: return false;
    }
}

bool RequestEngine::EndTransfer(Transfer T) {
    MonitorState& s = state_;
    switch (T) {
    case Transfer::Upload:
        if (!s.UploadRequest && !s.UploadActive) return false;
        s.UploadRequest = s.UploadActive = false;
        view_.ShowProgress(false);
        return true;
    case Transfer::Download:
        if (!s.DownloadActive && !s.BroadcastActive) return false;
        s.DownloadActive = s.BroadcastActive = false;
        view_.ShowProgress(false);
        return true;
    case Transfer::RampRead:
        if (!s.RampReadRequest && !s.RampReadActive) return false;
        s.RampReadRequest = s.RampReadActive = false;
        s.UploadRequest = s.UploadActive = false;
        view_.ShowProgress(false);
        CallHook(hooks_.RampTransferEnded);
        return true;
    case Transfer::RampWrite:
        if (!s.RampWriteRequest) return false;
        s.RampWriteRequest = false;
        CallHook(hooks_.RampTransferEnded);
        return true;
    case Transfer::MenuLoad:
    case Transfer::MenuReadAll:
    case Transfer::MenuWriteAll:
        if (!s.MenuLoadRequest && !s.MenuReadAllRequest && !s.MenuWriteAllRequest) return false;
        s.MenuLoadRequest = s.MenuReadAllRequest = s.MenuWriteAllRequest = false;
        s.MenuStepSent = s.MenuSelectDone = s.MenuLevelDone = s.MenuHideDone = s.MenuLevelPhase = false;
        CallHook(hooks_.MenuTransferEnded, false);
        return true;
    case Transfer::None: break;
    }
    return false;
}

bool RequestEngine::EndTransfers(const std::string& Why) {
    bool any = false;
    for (Transfer t : {Transfer::Upload, Transfer::Download, Transfer::RampRead, Transfer::RampWrite,
                       Transfer::MenuReadAll})
        any = EndTransfer(t) || any;
    if (any && !Why.empty()) view_.TellUser(Why);
    return any;
}
