// The recorder window's saving and replay: the file to record into, the
// replay file loaded window by window, play, pause, stop, and jumps by
// record number and by track bar.
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSpinBox>

#include <algorithm>
#include <charconv>
#include <string_view>

#include "app/file_dialogs.h"
#include "app/message_box.h"
#include "app/message_strings.h"
#include "tools/recorder/recorder_colours.h"
#include "tools/recorder/recorder_form.h"
#include "tools/recorder/sweep.h"
#include "ui_recorder_form.h"

namespace {
// Digits after LoopCnt's leading space: 42 shows as " 0000042".
constexpr int LoopCountDigits = 7;
// The Timer1 interval while playing, one record per tick.
constexpr int ReplayStepMs = 20;
// The delay after a key in LoopCnt before Timer1Timer makes the pending jump; Enter jumps at once
// instead.
constexpr int KeyJumpDelayMs = 2000;
// The delay after a track-bar move before the pending jump is made.
constexpr int TrackJumpDelayMs = 1000;
// SampleTime's highest value; a larger sample time from a file header is shown as this.
constexpr int MostSampleTime = 99;

// Both record formats in one dialog: the extension chosen selects the format.
std::string RecordFilters() { return std::string(MsgRecFileFilter) + '|' + MsgCsvFileFilter; }

// The record number typed, from 0 up; nothing for any other text.
std::optional<int> RecordNumber(const QString& Text) {
    const std::string t = Text.trimmed().toStdString();
    int value = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    // Example: " 0000042 " gives 42; "42x" fails because parsing stops before the end; "-3" parses
    // but is refused.
    if (t.empty() || error != std::errc() || end != t.data() + t.size() || value < 0) return std::nullopt;
    return value;
}
}  // namespace

void TPRecord::ShowCount(int Count) {
    // The field width pads with zeros: 42 becomes " 0000042".
    ui_->LoopCnt->setText(QStringLiteral(" %1").arg(Count, LoopCountDigits, 10, QLatin1Char('0')));
}

void TPRecord::SaveBtClick() {
    Ui::RecorderForm& u = *ui_;
    // A click while saving, or one that unchecks the button, turns saving off; only a fresh check
    // asks for a file.
    if (s_.RecSaveOn || !u.SaveBt->isChecked()) {
        s_.RecSaveOn = false;
        u.SaveBt->setChecked(false);
        return;
    }
    // An existing file is asked about below.
    const auto path = RunFileDialog(links_.SaveDialog(), RecordFilters(), this);
    if (!path) {
        u.SaveBt->setChecked(false);
        return;
    }
    if (std::filesystem::exists(*path) &&
        !AskOkCancel(this, QString::fromUtf8(MsgOverwriteFile) + QString::fromStdString(path->filename().string()))) {
        u.SaveBt->setChecked(false);
        return;
    }
    s_.RecFilePath = *path;
    s_.RecSaveOn = true;
    // No file is opened here; RecFileWritten false marks that nothing has been written to this
    // path yet.
    s_.RecFileWritten = false;
}

void TPRecord::FileError() {
    ShowFileError(this, QString::fromUtf8(MsgFileOpenError), QString::fromUtf8(MsgFileErrorCaption));
}

void TPRecord::RePlayBtClick() {
    Ui::RecorderForm& u = *ui_;
    if (!u.RePlayBt->isChecked()) {
        LeaveReplayMode();
        return;
    }
    // Entering replay ends any recording and saving first, so the chart, rings and Timer1 serve
    // the replay alone.
    CloseRecordFile();
    if (u.SaveBt->isChecked()) {
        u.SaveBt->setChecked(false);
        s_.RecSaveOn = false;
    }
    StopRecording();
    ClearSampleTexts();

    const auto chosen = RunFileDialog(links_.OpenDialog(), RecordFilters(), this);
    if (!chosen) {
        LeaveReplayMode();
        return;
    }
    const std::filesystem::path path = *chosen;
    const auto file = OpenRecordFile(path);
    // The first window holds records from 0, at most ReplayCache::Capacity of them; a file that
    // opens but cannot be loaded is treated like one that failed to open.
    if (!file || !LoadRecords(*file, 0, std::min(file->Total, ReplayCache::Capacity), s_.Cache)) {
        FileError();
        LeaveReplayMode();
        return;
    }
    replayFile_ = file;
    s_.RecReplayPath = path;
    s_.RecTotal = file->Total;
    TakeReplayHeader(*file);
    {
        // Blocked so that setting the range does not call TrackBarChange and schedule a jump.
        const QSignalBlocker quiet(u.TrackBar);
        u.TrackBar->setMaximum(s_.RecTotal);
        u.TrackBar->setValue(0);
    }
    u.LoopCnt->setEnabled(true);
    u.LoopCnt->setText(QString::fromLatin1(LoopCountReset));
    s_.TrendShown = false;
    s_.RecSampleCount = 0;
    s_.RecPlaying = false;
    s_.TrendRedrawFlag = false;
    s_.RecPlayState = PlayState::Stopped;
    chart_.Restart();
    ChartChanged();
    u.PlayBt->setEnabled(true);
    u.PauseBt->setEnabled(false);
    u.StopBt->setEnabled(false);
    u.TrackBar->setEnabled(true);
    u.PlayPL->show();
    u.BackGndP->hide();
    u.SaveBt->setEnabled(false);
}

void TPRecord::TakeReplayHeader(const RecordFileInfo& File) {
    if (!File.Header) return;
    const RecordHeader& h = *File.Header;
    for (int d = 0; d < RecDevices; ++d) {
        const auto i = static_cast<size_t>(d);
        auto* box = findChild<QSpinBox*>(QStringLiteral("ComAddr%1").arg(d));
        box->setValue(h[i]);
        // The state takes the value the box accepted, which may differ from the header's value if
        // the box limits it.
        s_.RecAddress[i] = static_cast<uint8_t>(box->value());
        s_.RecShown[i] = true;
        s_.RecDroppedAt[i] = -1;
        SetDeviceColor(d, RecShownColour);
    }
    // Header entry RecDevices holds the sample time; for example, 120 is shown as 99.
    ui_->SampleTime->setValue(std::min<int>(h[RecDevices], MostSampleTime));
    ui_->SampleTime->setEnabled(false);
    SampleTimeChange();
}

void TPRecord::LeaveReplayMode() {
    Ui::RecorderForm& u = *ui_;
    Timer1.stop();
    s_.RecPlaying = false;
    s_.TrendRedrawFlag = false;
    u.RePlayBt->setChecked(false);
    u.PlayPL->hide();
    u.BackGndP->show();
    u.SaveBt->setEnabled(true);
    u.SampleTime->setEnabled(true);
    u.LoopCnt->setEnabled(false);
}

bool TPRecord::LoadRecordWindow(int First) {
    // Example, with a capacity of 4096: 10000 records from First 8192 load 1808; a First past the
    // end gives a negative count, which is loaded as 0.
    const int count = std::min(s_.RecTotal - First, ReplayCache::Capacity);
    if (replayFile_ && First >= 0 && LoadRecords(*replayFile_, First, std::max(count, 0), s_.Cache)) return true;
    Timer1.stop();
    s_.RecPlaying = false;
    FileError();
    LeaveReplayMode();
    return false;
}

void TPRecord::PlayBtClick(QPushButton* Sender) {
    Ui::RecorderForm& u = *ui_;
    if (Sender == u.PlayBt) {
        s_.RecPlayState = PlayState::Playing;
        for (QWidget* w : {static_cast<QWidget*>(u.TrackBar), static_cast<QWidget*>(u.RePlayBt),
                           static_cast<QWidget*>(u.LoopCnt), static_cast<QWidget*>(u.PlayBt)})
            w->setEnabled(false);
        u.PauseBt->setEnabled(true);
        u.StopBt->setEnabled(true);
        UpdateTraceVisible();
        if (!s_.TrendShown) return;
        s_.RecPlaying = true;
        s_.RecRecording = false;
        // Replay takes Timer1 over from recording, so any recorder request still at the router is
        // cancelled.
        links_.Router.Cancel(Port1Tool::Recorder);
        Timer1.setInterval(ReplayStepMs);
        Timer1.start();
    } else if (Sender == u.PauseBt) {
        s_.RecPlayState = PlayState::Paused;
        Timer1.stop();
        u.TrackBar->setEnabled(true);
        u.LoopCnt->setEnabled(true);
        u.PlayBt->setEnabled(true);
        u.PauseBt->setEnabled(false);
        // Pause keeps RecPlaying true; only Stop, the end of the replay or leaving replay clear
        // it.
        s_.RecPlaying = true;
    } else if (Sender == u.StopBt) {
        s_.RecPlayState = PlayState::Stopped;
        Timer1.stop();
        for (QWidget* w : {static_cast<QWidget*>(u.TrackBar), static_cast<QWidget*>(u.RePlayBt),
                           static_cast<QWidget*>(u.LoopCnt), static_cast<QWidget*>(u.PlayBt)})
            w->setEnabled(true);
        u.PauseBt->setEnabled(false);
        u.StopBt->setEnabled(false);
        // Stop rewinds to record 0 without redrawing; the track bar's signal is not blocked here,
        // so setting it goes through TrackBarChange.
        s_.RecSampleCount = 0;
        u.LoopCnt->setText(QString::fromLatin1(LoopCountReset));
        u.TrackBar->setValue(0);
        s_.RecPlaying = false;
    }
}

void TPRecord::ReplayStep() {
    const int n = s_.RecSampleCount;
    // A record outside the cached window reloads the window from n; a failed load has already left
    // replay mode.
    if ((n >= s_.Cache.RecCacheEnd || n < s_.Cache.RecCacheStart) && !LoadRecordWindow(n)) return;
    // Still past the cache end after loading means there are no more records.
    if (n >= s_.Cache.RecCacheEnd) {
        ReplayEnded();
        return;
    }
    // Replaying from record 0 starts each trace's range afresh.
    if (n == 0) ForgetRanges();
    TakeCachedRecord(n);
    s_.RecInSweep = true;
    PlotNewestSample();
    ++s_.RecSampleCount;
    s_.RecInSweep = false;
    ShowCount(s_.RecSampleCount);
    {
        const QSignalBlocker quiet(ui_->TrackBar);
        // Blocked so the replay's own progress does not schedule a jump through TrackBarChange.
        ui_->TrackBar->setValue(s_.RecSampleCount);
    }
    if (s_.RecSampleCount >= s_.RecTotal) ReplayEnded();
}

void TPRecord::ForgetRanges() {
    // The limits start inverted, so the first real value sets both the maximum and the minimum.
    s_.TrendMax.fill(-32767);
    s_.TrendMin.fill(32767);
}

void TPRecord::TakeCachedRecord(int N) {
    const auto i = static_cast<size_t>(N - s_.Cache.RecCacheStart);
    // The ring column wraps at the plot width: with a width of 500, record 1234 goes to column
    // 234.
    const auto c = static_cast<size_t>(N % s_.TrendWidth);
    s_.RecTimeRing[c] = s_.Cache.Times[i];
    for (size_t d = 0; d < RecDevices; ++d) {
        const int v = s_.Cache.Values[d][i];
        s_.RecRing[d][c] = v;
        // A dropped marker records where the device first dropped and is kept out of the range.
        if (v == RecDroppedWord) {
            if (s_.RecDroppedAt[d] == -1) s_.RecDroppedAt[d] = N;
        } else {
            s_.TrendMax[d] = std::max(s_.TrendMax[d], v);
            s_.TrendMin[d] = std::min(s_.TrendMin[d], v);
        }
    }
}

void TPRecord::ReplayEnded() {
    Ui::RecorderForm& u = *ui_;
    for (QWidget* w : {static_cast<QWidget*>(u.TrackBar), static_cast<QWidget*>(u.RePlayBt),
                       static_cast<QWidget*>(u.LoopCnt), static_cast<QWidget*>(u.PlayBt)})
        w->setEnabled(true);
    u.PauseBt->setEnabled(false);
    u.StopBt->setEnabled(false);
    Timer1.stop();
    s_.TrendShown = false;
    s_.RecSampleCount = 0;
    s_.RecPlaying = false;
    // Stopped, so that a record number or the track bar jumps at once.
    s_.RecPlayState = PlayState::Stopped;
    // The drop marks are cleared and the addresses read again from the boxes, so the next play
    // starts with every device.
    s_.RecDroppedAt.fill(-1);
    ReadAddressBoxes();
}

void TPRecord::LoopCntKeyUp(int Key) {
    // Ignored while playing or outside replay.
    if (s_.RecPlayState == PlayState::Playing || !ui_->RePlayBt->isChecked()) return;
    // Enter jumps at once and clears any pending delayed jump.
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        s_.TrendRedrawFlag = false;
        Timer1.stop();
        SeekReplay();
        return;
    }
    Timer1.setInterval(KeyJumpDelayMs);
    // Other keys arm a delayed jump; the flag stops later keys from starting the timer again.
    if (!s_.TrendRedrawFlag) {
        s_.TrendRedrawFlag = true;
        Timer1.start();
    }
}

void TPRecord::TrackBarChange() {
    if (s_.RecPlayState == PlayState::Playing || !ui_->RePlayBt->isChecked()) return;
    // LoopCnt follows the bar, so the delayed jump reads its target from LoopCnt just as for a
    // typed number.
    ShowCount(ui_->TrackBar->value());
    Timer1.setInterval(TrackJumpDelayMs);
    if (!s_.TrendRedrawFlag) {
        s_.TrendRedrawFlag = true;
        Timer1.start();
    }
}

void TPRecord::SeekReplay() {
    const auto target = RecordNumber(ui_->LoopCnt->text());
    if (!target) {
        ShowMessage(this, QStringLiteral("'%1' is not a valid record number").arg(ui_->LoopCnt->text().trimmed()));
        return;
    }
    ReadAddressBoxes();
    s_.RecSampleCount = *target;
    // A number past the file's end resets to record 0 without redrawing.
    if (s_.RecSampleCount > s_.RecTotal) {
        s_.RecSampleCount = 0;
    } else {
        // Only the last TrendWidth records fit on the plot: with a width of 500 and a target of
        // 1200, records 700 to 1199 are rebuilt.
        const int first = std::max(s_.RecSampleCount - s_.TrendWidth, 0);
        // The window is reloaded from first unless the cache already covers first through the
        // target.
        if (!(first >= s_.Cache.RecCacheStart && s_.RecSampleCount < s_.Cache.RecCacheEnd) && !LoadRecordWindow(first))
            return;
        // Clamped to the cache end when the loaded window ends before the target.
        const int last = std::min(s_.RecSampleCount, s_.Cache.RecCacheEnd);
        s_.RecDroppedAt.fill(-1);
        ForgetRanges();
        for (int j = first; j < last; ++j) TakeCachedRecord(j);
        chart_.RedrawGrid(first);
        for (int j = first; j < last; ++j) chart_.DrawSampleColumn(j);
        ChartChanged();
    }
    ShowCount(s_.RecSampleCount);
    // Blocked so that showing the position does not schedule another jump.
    const QSignalBlocker quiet(ui_->TrackBar);
    ui_->TrackBar->setValue(s_.RecSampleCount);
}
