// What the request engine does with an exchange that failed: counted and
// shown, the same request again, and the bounds that give it up or stop the
// slot.
#include <string>

#include "app/message_strings.h"
#include "monitor/comm_errors.h"
#include "monitor/menu_transfer.h"
#include "monitor/request_engine.h"

namespace {
// One more failed exchange of a run: true at the fourth in a row, which
// starts the run again.
bool FourthInARow(int& Run) {
    if (++Run < ErrorLimit) return false;
    Run = 0;
    return true;
}
}  // namespace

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
        if (IsSlot(slot)) s.RefusedStages[slot] = 0;
        if (SlotRuns(s, slot)) view_.SetRunLed(slot, ColourGreen);
        return;
    }
    CountError(slot);
    view_.ShowErrMessage(FailureText());
    // A slot stopped while its request was out is asked nothing more.
    if (!SlotRuns(s, slot)) return;
    if (RefusedPoll()) {
        stepRun_ = 0;
        PollRefused(slot);
        return;
    }
    const bool noAnswer = !answered && FourthInARow(s.NoAnswerRun[slot]);
    const FailedStep step = CurrentStep();
    if (!(step == failedStep_)) {
        failedStep_ = step;
        stepRun_ = 0;
    }
    const bool stepFailing = FourthInARow(stepRun_);
    if (noAnswer) {
        stepRun_ = 0;
        StopSlot(slot, FailureText());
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

bool RequestEngine::RefusedPoll() const {
    const MonitorState& s = state_;
    const uint8_t function = s.MonitorRxBuf[1];
    return s.SentKind == RequestKind::Poll && s.CommErrorCode == CommErrCommand &&
           (function == FnReadException || function == FnIdentifyException);
}

void RequestEngine::PollRefused(int Slot) {
    MonitorState& s = state_;
    const uint64_t stage = sentStage_ < 64 ? uint64_t{1} << sentStage_ : 0;
    if (s.RefusedStages[Slot] & stage) {
        // Every read since the last answer was refused, round after round.
        StopSlot(Slot, FailureText());
        return;
    }
    s.RefusedStages[Slot] |= stage;
    // Asking again brings the same refusal: the stage moves on at once, and
    // the other slots are not kept waiting.
    if (s.PollStage == sentStage_ && s.PolledSlot == sentPolledSlot_) scheduler_->AdvancePollStage();
}

void RequestEngine::StopSlot(int Slot, const std::string& Why) {
    MonitorState& s = state_;
    if (Slot == s.SelectedSlot) EndTransfers(NoAnswerMessage(TransferOf(s.SentKind), Slot));
    scheduler_->DropSlot(Slot);
    view_.ShowSlotStopped(Slot, Why);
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

