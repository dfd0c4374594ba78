#pragma once
// The recorder window: samples the process value of up to ten controllers
// on the main window's second port at a fixed interval, draws every sample
// on its chart, appends a record per sample to the file chosen, and plays
// a saved record file back.
#include <QDialog>
#include <QTimer>

#include <memory>
#include <optional>

#include "app/port1_router.h"
#include "tools/recorder/record_reader.h"
#include "tools/recorder/record_writer.h"
#include "tools/recorder/recorder_chart.h"
#include "tools/recorder/recorder_state.h"
#include "app/tool_links.h"

class DesignLayout;
class QColor;
class QPushButton;
namespace Ui {
class RecorderForm;
}  // namespace Ui

class TPRecord : public QDialog, private Port1Client, private ChartBoxes {
    Q_OBJECT
public:
    TPRecord(const ToolLinks& Links, RecorderState& State, QWidget* Parent = nullptr);
    ~TPRecord() override;

    Ui::RecorderForm& Controls() { return *ui_; }
    RecorderChart& Chart() { return chart_; }
    QTimer Timer1;

    void FormShow();
    // Starts a recording when none runs, else ends it.
    void StartBtClick();
    // Ends a recording: the idle window, the port closed and the line given
    // back, the record file closed.
    void StopRecording();
    // Recording first, then a jump that is due, then the replay step. A
    // sweep still running, gap between two devices included, is left to
    // go on: a tick starts only the next one.
    void Timer1Timer();
    // A request of the recorder is out, or the next one waits for the line
    // (the gap between two devices' requests, the quiet after a failure);
    // the user-interface thread never sleeps for it.
    bool SweepRunning() const;
    void SampleTimeChange();
    void ExitBt3Click();
    // Closing ends the recording whole: file closed, port closed, line
    // free; the window's choices stay with the recorder's state.
    void done(int Result) override;
    // While a recording runs the window closes only once the user agreed
    // to end it.
    void reject() override;

    // The acquisition, step by step. The request goes once the line allows
    // it and LeastMs have passed.
    void SendReadRequest(int LeastMs = 0);
    // Called by the router after each reply or time-out.
    void ProcessResponse();
    void CompleteSweep();
    void HandleCommError();

    // The chart and its controls.
    void SetDeviceColor(int Device, const QColor& Colour);
    void UpdateTraceVisible();
    void ResetPlot();
    void PlotNewestSample();
    void DevicePL0Click(int Device);
    void DisplayMdChange();
    void BGColorChange();

    // Saving and replay.
    void SaveBtClick();
    void RePlayBtClick();
    // Play, Pause or Stop, told apart by the sender.
    void PlayBtClick(QPushButton* Sender);
    void LoopCntKeyUp(int Key);
    void TrackBarChange();
    // Rebuilds the chart up to the record number in LoopCnt.
    void SeekReplay();
    // Holds up to 4096 records of the replay file from First; false, after
    // telling the user and leaving replay mode, when they cannot be read.
    bool LoadRecordWindow(int First);

protected:
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    // Esc does not end a recording.
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void ReplyDone() override { ProcessResponse(); }
    // The recording ends with what it has, and the user is told why.
    void PortGone() override;
    std::string MaxScaleText() const override;
    std::string MinScaleText() const override;
    void ShowScale(const std::string& Max, const std::string& Min) override;
    void ShowAutoMode() override;
    void ShowPv(int Device, const std::string& Text) override;
    void ShowSampleTime(const std::string& Text) override;

    bool Rtu() const;
    // Opens the port for the recorder with its reply timer; false, after
    // telling the user why, when it could not.
    bool OpenPort();
    void ClosePort();
    // Prepares the record file with its header, to take the chosen name
    // once the recording has started; false, after telling the user, when
    // it cannot be made.
    bool CreateRecordFile();
    // The record file takes the chosen name; false, after telling the user,
    // when it could not.
    bool BeginRecordFile();
    void CloseRecordFile();
    // A record could not be written: the recording stops, and the file
    // keeps the records before it.
    void RecordWriteFailed();
    // The value boxes, the sample time and the error label of an earlier
    // recording or replay are emptied.
    void ClearSampleTexts();
    // The address boxes and the sample time as the recorder's state keeps
    // them, and back.
    void ShowChoices();
    void KeepChoices();
    void ShowIdle();
    // LoopCnt shows the count, or " 00000000" before the first.
    void ShowCount(int Count);
    static constexpr char LoopCountReset[] = " 00000000";
    // The chart's picture changed.
    void ChartChanged();
    // The layout scaled by the window's height, as far as the width lets
    // it; the chart follows while nothing is recorded or replayed.
    void FitLayout();
    void ReadAddressBoxes();
    // Each device's address box white while its trace is shown, else silver.
    void ColourAddressBoxes();
    // The records of the replay file: the file's header into the window.
    void TakeReplayHeader(const RecordFileInfo& File);
    void LeaveReplayMode();
    void FileError();
    // One record of the replay per tick.
    void ReplayStep();
    // Record N of the cache into the rings: its values widen each trace's
    // range, and the dropped marker marks its device dropped there.
    void TakeCachedRecord(int N);
    // Each trace's range starts empty.
    void ForgetRanges();
    void ReplayEnded();

    std::unique_ptr<Ui::RecorderForm> ui_;
    std::unique_ptr<DesignLayout> design_;
    ToolLinks links_;
    RecorderState& s_;
    RecorderChart chart_;
    RecordWriter recordFile_;
    std::optional<RecordFileInfo> replayFile_;
};
