// The request engine's side of the bulk transfers: each answer of the
// parameter upload and of the ramp/soak program read stored, each echo of a
// program write counted, progress shown, and the end of each.
#include <algorithm>

#include "app/message_strings.h"
#include "monitor/buffer_version.h"
#include "monitor/comm_errors.h"
#include "monitor/download_plan.h"
#include "monitor/request_engine.h"

uint16_t RequestEngine::AddressedFirmware() const {
    return IsSlot(state_.AddressedSlot) ? state_.FirmwareVersion[state_.AddressedSlot] : 0;
}

void RequestEngine::ShowUploadProgress(int Answers, int Total) {
    // The first half of a ramp/soak read fills the ramp/soak editor's bar.
    if (state_.RampReadRequest)
        CallHook(hooks_.RampProgress, Answers * 1000 / RampBarSpan);
    else
        view_.SetProgress(Answers * 1000 / Total);
}

void RequestEngine::UploadAnswer(uint8_t High, uint8_t Low) {
    MonitorState& s = state_;
    // An upload collects apart and replaces the buffer only when it is whole.
    if (s.UploadIndex == 0) {
        uploadImage_.fill(0);
        uploadSeen_.reset();
    }
    // The model of the controller read, whichever is selected now.
    if (AddressedModel() == ModelG) {
        // One register per answer, stored low byte first.
        const int i = s.UploadIndex;
        if (2 * i + 1 < ParameterImageBytes) {
            uploadImage_[2 * i] = Low;
            uploadImage_[2 * i + 1] = High;
        }
        const int c = ++s.UploadIndex;
        s.UploadRegister = c < UploadLowRegistersG ? UploadFirstRegisterG + c : UploadHighRegisterBaseG + c;
        ShowUploadProgress(c, UploadAnswersG);
        if (c >= UploadAnswersG) UploadDone();
        return;
    }
    // The controller steps through its image: each answer is an index and
    // the byte there, read until every index has come.
    uploadImage_[High] = Low;
    uploadSeen_.set(High);
    const int c = ++s.UploadIndex;
    ShowUploadProgress(static_cast<int>(uploadSeen_.count()), UploadAnswers);
    if (uploadSeen_.all())
        UploadDone();
    else if (c >= ImageReadsMost)
        EndTransfers(MsgUploadIncomplete);
}

void RequestEngine::UploadDone() {
    MonitorState& s = state_;
    s.UploadActive = false;
    std::copy_n(uploadImage_.begin(), ParameterImageBytes, s.ParameterBuffer.begin());
    SetBufferTrailer(s.ParameterBuffer, AddressedModel(), AddressedFirmware());
    s.BufferStation = IsSlot(s.AddressedSlot) ? s.SlotAddress[s.AddressedSlot] : 0;
    view_.ShowProgress(false);
    view_.EnableMenu(MonitorMenu::SAVE1, s.FileNameKnown);
    for (MonitorMenu m : {MonitorMenu::SAVEAS1, MonitorMenu::DOWNLOAD1, MonitorMenu::WRITEALL}) view_.EnableMenu(m, true);
    // Within a ramp/soak read the upload is only its first half.
    if (s.RampReadRequest) return;
    FormatBufferVersion(s.BufferVersionText, s.ParameterBuffer);
    view_.TellUser(s.BufferVersionText + MsgParametersUploaded, MsgUploadDoneCaption);
}

void RequestEngine::RampReadAnswer(uint8_t High, uint8_t Low) {
    MonitorState& s = state_;
    // Collected apart, like the upload: the editor's table changes only
    // when the whole read came.
    if (s.RampReadIndex == 0) {
        rampImage_.fill(0);
        rampSeen_.reset();
    }
    if (AddressedModel() == ModelG) {
        // Program words first, then one byte per register, then the start
        // pattern and start step.
        constexpr int answers = RampReadAnswersG + RampStartAnswersG;
        const int i = s.RampReadIndex;
        if (i < RampWordAnswersG) {
            rampImage_[2 * i] = High;
            rampImage_[2 * i + 1] = Low;
        } else if (i < RampReadAnswersG) {
            rampImage_[RampWordAnswersG + i] = Low;
        } else if (i < answers) {
            rampStart_[i - RampReadAnswersG] = static_cast<uint16_t>(High << 8 | Low);
        }
        const int c = ++s.RampReadIndex;
        CallHook(hooks_.RampProgress, c * 1000 / answers);
        if (c < answers) {
            s.RampReadRegister = c < RampReadAnswersG    ? RampReadBaseG + c
                                 : c == RampReadAnswersG ? RampSettingsRegister
                                                         : RampStartStepRegister;
            return;
        }
        s.RampRawBuffer = rampImage_;
        // As the controller holds them now, not as the page last read them.
        s.Mirror.RampStartPattern = rampStart_[0];
        s.Mirror.RampStartStep = rampStart_[1];
        CallHook(hooks_.RampProgress, 1000);
        view_.ShowProgress(false);
        s.UploadActive = s.RampReadRequest = s.RampReadActive = false;
        CallHook(hooks_.RampReadDone);
        return;
    }
    // The program image answers an index and the byte there, read until
    // every index has come; the settings registers that follow answer a
    // word each.
    if (!rampSeen_.all()) {
        rampImage_[High] = Low;
        rampSeen_.set(High);
        const int c = ++s.RampReadIndex;
        CallHook(hooks_.RampProgress, (static_cast<int>(rampSeen_.count()) + UploadAnswers) * 1000 / RampBarSpan);
        if (rampSeen_.all()) {
            s.RampReadIndex = RampReadAnswers;
            s.RampReadRegister = RampSettingsRegister;
        } else if (c >= ImageReadsMost) {
            EndTransfers(MsgRampReadIncomplete);
        }
        return;
    }
    const int i = s.RampReadIndex;
    const int at = RampSettingsByte + 2 * (i - RampReadAnswers);
    rampImage_[at] = High;
    rampImage_[at + 1] = Low;
    const int c = ++s.RampReadIndex;
    CallHook(hooks_.RampProgress, (c + UploadAnswers) * 1000 / RampBarSpan);
    if (c < RampReadAnswers + RampSettingsAnswers) {
        s.RampReadRegister = RampSettingsRegister + c - RampReadAnswers;
        return;
    }
    s.RampRawBuffer = rampImage_;
    SetBufferTrailer(s.RampRawBuffer, AddressedModel(), AddressedFirmware());
    CallHook(hooks_.RampProgress, 1000);
    s.RampReadActive = false;
    CallHook(hooks_.RampReadDone);
}

void RequestEngine::RampWriteStepDone() {
    MonitorState& s = state_;
    const int steps = AddressedModel() == ModelG ? RampWriteStepsG : RampWriteSteps;
    const int step = ++s.RampWriteStep;
    CallHook(hooks_.RampProgress, step * 1000 / steps);
    if (step < steps) return;
    s.RampWriteRequest = false;
    CallHook(hooks_.RampTransferEnded);
}

RequestEngine::TransferProgress RequestEngine::ProgressOf(Transfer T) const {
    const MonitorState& s = state_;
    const bool g = AddressedModel() == ModelG;
    switch (T) {
    // An image read goes by the indices that came.
    case Transfer::Upload: return {g ? s.UploadIndex : static_cast<int>(uploadSeen_.count()), g ? UploadAnswersG : UploadAnswers};
    case Transfer::Download: return {s.DownloadStep, DownloadStepCount(AddressedModel())};
    case Transfer::RampRead:
        if (g) return {s.RampReadIndex, RampReadAnswersG + RampStartAnswersG};
        // The upload first, then the program image and the settings.
        if (s.UploadActive) return {static_cast<int>(uploadSeen_.count()), RampBarSpan};
        return {UploadAnswers + (rampSeen_.all() ? s.RampReadIndex : static_cast<int>(rampSeen_.count())),
                RampBarSpan};
    case Transfer::RampWrite: return {s.RampWriteStep, g ? RampWriteStepsG : RampWriteSteps};
    // The menu transfers go by item.
    default: return {s.MenuItemNumber, MenuItemCount};
    }
}

std::string RequestEngine::StepFailedMessage(Transfer T) const {
    const MonitorState& s = state_;
    std::string answer = FailureText();
    // A write refused with an exception is taken as a wrong echo; the user
    // is told why the controller refused it.
    if (s.CommErrorCode == CommErrCompare && s.MonitorRxBuf[1] == FnWriteException)
        answer = ExceptionReplyText(FnWriteException, s.MonitorRxBuf[2]);
    const TransferWording text = WordingOf(T);
    return StepFailedText(text.Name, StepOf(T), sentRegister_, answer, text.Left);
}
