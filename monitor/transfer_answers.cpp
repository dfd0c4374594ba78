// The request engine's side of the bulk transfers: each answer of the
// parameter upload and of the ramp/soak program read stored, each echo of a
// program write counted, progress shown, and the end of each.
#include "app/message_strings.h"
#include "monitor/buffer_version.h"
#include "monitor/request_engine.h"

uint16_t RequestEngine::SelectedFirmware() const {
    return IsSlot(state_.SelectedSlot) ? state_.FirmwareVersion[state_.SelectedSlot] : 0;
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
    if (SelectedModel() == ModelG) {
        // One register per answer, stored low byte first.
        const int i = s.UploadIndex;
        if (2 * i + 1 < ParameterImageBytes) {
            s.ParameterBuffer[2 * i] = Low;
            s.ParameterBuffer[2 * i + 1] = High;
        }
        const int c = ++s.UploadIndex;
        s.UploadRegister = c < UploadLowRegistersG ? UploadFirstRegisterG + c : UploadHighRegisterBaseG + c;
        ShowUploadProgress(c, UploadAnswersG);
        if (c >= UploadAnswersG) UploadDone();
        return;
    }
    // The controller steps through its image: each answer is an index and
    // the byte there.
    s.ParameterBuffer[High] = Low;
    const int c = ++s.UploadIndex;
    ShowUploadProgress(c, UploadAnswers);
    if (c >= UploadAnswers) UploadDone();
}

void RequestEngine::UploadDone() {
    MonitorState& s = state_;
    s.UploadActive = false;
    SetBufferTrailer(s.ParameterBuffer, SelectedModel(), SelectedFirmware());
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
    if (SelectedModel() == ModelG) {
        // Program words first, then one byte per register.
        const int i = s.RampReadIndex;
        if (i < RampWordAnswersG) {
            s.RampRawBuffer[2 * i] = High;
            s.RampRawBuffer[2 * i + 1] = Low;
        } else if (RampWordAnswersG + i < RampRawBufferSize) {
            s.RampRawBuffer[RampWordAnswersG + i] = Low;
        }
        const int c = ++s.RampReadIndex;
        CallHook(hooks_.RampProgress, c * 1000 / RampReadAnswersG);
        if (c < RampReadAnswersG) {
            s.RampReadRegister = RampReadBaseG + c;
            return;
        }
        CallHook(hooks_.RampProgress, 1000);
        view_.ShowProgress(false);
        s.UploadActive = s.RampReadRequest = s.RampReadActive = false;
        CallHook(hooks_.RampReadDone);
        return;
    }
    s.RampRawBuffer[High] = Low;
    const int c = ++s.RampReadIndex;
    CallHook(hooks_.RampProgress, (c + UploadAnswers) * 1000 / RampBarSpan);
    if (c < RampReadAnswers) return;
    SetBufferTrailer(s.RampRawBuffer, SelectedModel(), SelectedFirmware());
    CallHook(hooks_.RampProgress, 1000);
    s.RampReadActive = false;
    CallHook(hooks_.RampReadDone);
}

void RequestEngine::RampWriteStepDone() {
    MonitorState& s = state_;
    const int steps = SelectedModel() == ModelG ? RampWriteStepsG : RampWriteSteps;
    const int step = ++s.RampWriteStep;
    CallHook(hooks_.RampProgress, step * 1000 / steps);
    if (step < steps) return;
    s.RampWriteRequest = false;
    CallHook(hooks_.RampTransferEnded);
}
