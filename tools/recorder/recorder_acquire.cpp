// The recorder window's acquisition: starting and stopping a recording, the
// read request, the checks of each reply, the dropping of devices that keep
// failing, and the completion of a sweep.
#include <QDateTime>
#include <QMessageBox>
#include <QSpinBox>

#include <exception>

#include "app/line_gate.h"
#include "app/link_arbiter.h"
#include "app/link_state.h"
#include "app/message_box.h"
#include "app/message_strings.h"
#include "app/port_error.h"
#include "app/port_setup.h"
#include "serial/com_port.h"
#include "tools/recorder/record_format.h"
#include "tools/recorder/recorder_colours.h"
#include "tools/recorder/recorder_exchange.h"
#include "tools/recorder/recorder_form.h"
#include "tools/recorder/sweep.h"
#include "tools/second_port.h"
#include "ui_recorder_form.h"

namespace {
// The wall-clock time of day from Qt; CompleteSweep stamps each finished sweep with it.
TimeOfDay Now() {
    const QTime t = QTime::currentTime();
    return {t.hour(), t.minute(), t.second(), t.msec()};
}
}  // namespace

bool TPRecord::Rtu() const { return links_.State.Settings.CommMode == CommMode::Rtu; }

// Acts as a toggle. While recording, a click stops. Otherwise it reads the addresses and gives up
// when no device is used. It asks before overwriting a file this window has written, then prepares
// the record file. After that it colours the window and opens the port, then commits the file
// before the timer and the first request start.
void TPRecord::StartBtClick() {
    Ui::RecorderForm& u = *ui_;
    if (s_.RecRecording) {
        ClearFailures(s_);
        s_.RecRecording = false;
        StopRecording();
        return;
    }
    ClearSampleTexts();
    s_.RecDeviceIndex = 0;
    ReadAddressBoxes();
    const int first = FirstUsedDevice(s_);
    if (first == RecEnd) {
        StopRecording();
        return;
    }
    s_.RecRecording = true;
    if (s_.RecSaveOn && !s_.RecFileOpen) {
        // Cancelling the question cancels the START itself and unchecks Save; RecFileWritten is
        // set only after Begin committed a file, so the first recording to a path is not asked.
        if (s_.RecFileWritten &&
            QMessageBox::question(this, QCoreApplication::applicationName(),
                                  QString::fromUtf8(MsgOverwriteFile) +
                                      QString::fromStdString(s_.RecFilePath.filename().string()),
                                  QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
            s_.RecRecording = false;
            s_.RecSaveOn = false;
            u.SaveBt->setChecked(false);
        }
        if (s_.RecSaveOn && !CreateRecordFile()) s_.RecRecording = false;
    }
    if (!s_.RecRecording) return;

    SetPanelColour(*u.BackGndP, RecRecordingColour);
    u.StartBt->setText(QString::fromUtf8(MsgStop));
    u.StartBt->setToolTip(QString::fromUtf8(MsgEndAcquire));
    ClearFailures(s_);
    ColourAddressBoxes();
    UpdateTraceVisible();
    ResetPlot();
    u.DisplayMd->setEnabled(false);
    // OpenPort is tried only when the port is not already open, and the older file is replaced
    // only after that; a failure at either goes through StopRecording, which drops the prepared
    // file.
    if ((!links_.Port1.Open() && !OpenPort()) || (s_.RecFileOpen && !BeginRecordFile())) {
        s_.RecRecording = false;
        StopRecording();
        return;
    }
    u.SaveBt->setEnabled(false);
    u.RePlayBt->setEnabled(false);
    s_.RecDeviceIndex = first;
    s_.RecSampleCount = 0;
    s_.RecordBuffer.fill(0);
    u.LoopCnt->setText(QString::fromLatin1(LoopCountReset));
    u.SampleTime->setEnabled(false);
    u.ComAddrPL->setEnabled(false);
    const int seconds = u.SampleTime->value();
    // A sample time of 0 seconds means RecHalfSecondMs; 5 gives a 5000 ms tick.
    Timer1.setInterval(seconds == 0 ? RecHalfSecondMs : seconds * 1000);
    Timer1.start();
    SendReadRequest();
}

// Applies the settings, then asks for the shared second port for the recorder. It returns false
// with a message when the port is taken; a port exception is shown and the port closed.
bool TPRecord::OpenPort() {
    TCustomComPort& port = links_.Port1;
    try {
        ApplyCommSettings(port, links_.State.Settings);
        Port1State& p = links_.Router.State();
        if (OpenSecondPort(links_, OwnerRecorder, p.RecorderTimer, p.RecorderReplyTicks)) return true;
        ShowMessage(this, QString::fromUtf8(MsgComPortInUse));
        return false;
    } catch (const std::exception& e) {
        ShowPortError(links_.State, port.ComNumber(), e);
        ClosePort();
        return false;
    }
}

void TPRecord::ClosePort() {
    CloseSecondPort(links_, Port1Tool::Recorder, OwnerRecorder, links_.Router.State().RecorderTimer);
}

// The header holds the RecDevices addresses and the sample time, written as CSV or binary as
// IsCsvFile decides for the path; only prepared, so an older file stays until BeginRecordFile.
bool TPRecord::CreateRecordFile() {
    const bool csv = IsCsvFile(s_.RecFilePath);
    const RecordHeader header =
        MakeRecordHeader(std::span<const uint8_t, RecDevices>(s_.RecAddress.data(), RecDevices), ui_->SampleTime->value());
    if (!recordFile_.Prepare(s_.RecFilePath, HeaderBytes(header, csv))) {
        ShowMessage(this, QString::fromUtf8(MsgSaveFileFail));
        return false;
    }
    s_.RecFileOpen = true;
    return true;
}

bool TPRecord::BeginRecordFile() {
    if (recordFile_.Begin()) {
        s_.RecFileWritten = true;
        return true;
    }
    ShowMessage(this, QString::fromUtf8(MsgSaveFileFail));
    return false;
}

void TPRecord::CloseRecordFile() {
    if (!s_.RecFileOpen) return;
    s_.RecFileOpen = false;
    recordFile_.Close();
}

// A record that could not be appended ends the recording; the file keeps the records before it.
void TPRecord::RecordWriteFailed() {
    ShowMessageLater(this, QString::fromUtf8(MsgSaveFileFail));
    ClearFailures(s_);
    s_.RecRecording = false;
    StopRecording();
}

void TPRecord::StopRecording() {
    Ui::RecorderForm& u = *ui_;
    Timer1.stop();
    // Whatever ended it, the next START starts afresh.
    s_.RecRecording = false;
    ShowIdle();
    // Only the owner closes the port, so a stop while another tool holds it leaves the port alone.
    if (links_.Arbiter.PortOwner() == OwnerRecorder) ClosePort();
    CloseRecordFile();
    u.SaveBt->setEnabled(true);
}

void TPRecord::ShowIdle() {
    Ui::RecorderForm& u = *ui_;
    SetPanelColour(*u.BackGndP, RecIdleColour);
    u.StartBt->setText(QString::fromUtf8(MsgStartCaps));
    u.StartBt->setToolTip(QString::fromUtf8(MsgStartAcquire));
    u.RePlayBt->setEnabled(true);
    u.SampleTime->setEnabled(true);
    u.ComAddrPL->setEnabled(true);
    u.DisplayMd->setEnabled(true);
    const bool fix = u.DisplayMd->currentIndex() == 1;
    u.MaxScale->setEnabled(fix);
    u.MinScale->setEnabled(fix);
}

// Sets the reply timeout for the mode and baud rate, then asks the device at RecDeviceIndex;
// LeastMs, the pause ProcessResponse asks for on RTU lines, goes on to SendOnSecondPort.
void TPRecord::SendReadRequest(int LeastMs) {
    const auto station = s_.RecAddress[static_cast<size_t>(s_.RecDeviceIndex)];
    const CommSettings& settings = links_.State.Settings;
    links_.Router.State().RecorderReplyTicks = RecorderReplyTicksFor(settings.CommMode, settings.BaudRate);
    SendOnSecondPort(links_, Port1Tool::Recorder, RecorderRequest(settings.CommMode, station),
                     [this](const std::exception& e) {
                         // The line cannot be used: the recording ends with what it has.
                         ShowPortError(links_.State, links_.Port1.ComNumber(), e);
                         ClearFailures(s_);
                         StopRecording();
                     },
                     LeastMs);
}

bool TPRecord::SweepRunning() const {
    return links_.Router.Awaiting(Port1Tool::Recorder) ||
           (links_.Arbiter.PortOwner() == OwnerRecorder && links_.Gate.Waiting());
}

// One timer serves three uses. While recording, a tick starts a sweep only when none is running,
// so a slow line skips ticks rather than stacking requests. Otherwise it carries out a pending
// redraw once, or steps a replay.
void TPRecord::Timer1Timer() {
    if (s_.RecRecording) {
        if (!SweepRunning() && s_.RecDeviceIndex < RecEnd) SendReadRequest();
    } else if (s_.TrendRedrawFlag) {
        Timer1.stop();
        s_.TrendRedrawFlag = false;
        SeekReplay();
    } else if (s_.RecPlaying) {
        ReplayStep();
    }
}

// A good reply is stored and written into the record buffer, then the next used device is asked at
// once, or the sweep completes after the last; within a sweep requests chain reply to reply.
void TPRecord::ProcessResponse() {
    if (!s_.RecRecording) return;
    const int index = s_.RecDeviceIndex;
    const RecorderReply reply =
        CheckRecorderReply(links_.State.Settings.CommMode, s_.RecAddress[static_cast<size_t>(index)],
                           links_.Router.State().Port1Result, links_.Router.Reply(Port1Tool::Recorder));
    s_.RecorderErrorCode = reply.Code;
    if (reply.Code != RecGood) {
        HandleCommError();
        return;
    }
    StoreSample(s_, index, reply.Value);
    PutRecordWord(s_, index, static_cast<uint16_t>(reply.Value));
    s_.RecDeviceIndex = NextUsedDevice(s_, index);
    if (s_.RecDeviceIndex == RecEnd) {
        CompleteSweep();
        return;
    }
    // Controllers on one RTU line get a pause between frames.
    SendReadRequest(Rtu() ? RecRtuGapMs + 1 : 0);
}

// The device number shown is 1-based. Until CountFailure reports the device dropped, the index
// stays, so the next tick asks the same device again. A dropped last device completes the sweep,
// and the recording stops when no used device is left.
void TPRecord::HandleCommError() {
    const int index = s_.RecDeviceIndex;
    ui_->ErrMess->setText(QString::fromStdString(RecorderErrorText(index + 1, s_.RecorderErrorCode)));
    if (!CountFailure(s_, index)) return;
    SetDeviceColor(index, RecDroppedColour);
    s_.RecDeviceIndex = NextUsedDevice(s_, index);
    if (s_.RecDeviceIndex < RecEnd) return;
    CompleteSweep();
    if (s_.RecRecording && s_.RecDeviceIndex == RecEnd) StopRecording();
}

// Only the low byte of the milliseconds is kept (300 ms gives 44). RecInSweep is true while the
// newest sample is plotted, so RedrawAll counts RecSampleCount as the newest. Only after the
// record is written are the buffer cleared, the sweep restarted at the first used device and the
// count raised.
void TPRecord::CompleteSweep() {
    const TimeOfDay now = Now();
    StampSweep(s_, {static_cast<uint8_t>(now.Hour), static_cast<uint8_t>(now.Minute),
                    static_cast<uint8_t>(now.Second), static_cast<uint8_t>(now.Milli & 0xFF)});
    s_.RecInSweep = true;
    PlotNewestSample();
    if (s_.RecFileOpen &&
        !recordFile_.Append(RecordBytes(s_.RecordBuffer, IsCsvFile(s_.RecFilePath), now))) {
        s_.RecInSweep = false;
        RecordWriteFailed();
        return;
    }
    s_.RecordBuffer.fill(0);
    s_.RecDeviceIndex = FirstUsedDevice(s_);
    s_.RecInSweep = false;
    ++s_.RecSampleCount;
    ShowCount(s_.RecSampleCount);
}
