#pragma once
// The recorder window: samples the process value of up to ten controllers
// on the main window's second port at a fixed interval, shows every
// sample, and appends a record per sample to the file chosen.
#include <QDialog>
#include <QTimer>

#include <memory>

#include "app/atomic_file.h"
#include "app/port1_router.h"
#include "tools/recorder/recorder_state.h"
#include "tools/tool_links.h"

class DesignLayout;
class QColor;
namespace Ui {
class RecorderForm;
}  // namespace Ui

class TPRecord : public QDialog, private Port1Client {
    Q_OBJECT
public:
    TPRecord(const ToolLinks& Links, RecorderState& State, QWidget* Parent = nullptr);
    ~TPRecord() override;

    Ui::RecorderForm& Controls() { return *ui_; }
    QTimer Timer1;

    void FormShow();
    // Starts a recording when none runs, else ends it.
    void StartBtClick();
    // Ends a recording: the idle window, the port closed and the line given
    // back, the record file saved.
    void StopRecording();
    void Timer1Timer();
    void SampleTimeChange();
    void ExitBt3Click();

    // The acquisition, step by step.
    void SendReadRequest();
    // Called by the router after each reply or time-out.
    void ProcessResponse();
    void CompleteSweep();
    void HandleCommError();

    void SetDeviceColor(int Device, const QColor& Colour);
    void PlotNewestSample();

    // Closing ends the recording whole: file saved, port closed, line free.
    void done(int Result) override;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void ReplyDone() override { ProcessResponse(); }
    bool Rtu() const;
    // Opens the port for the recorder with its reply timer; false, after
    // telling the user why, when it could not.
    bool OpenPort();
    void ClosePort();
    // Creates the record file and writes its header; false, after telling
    // the user, when it cannot be made.
    bool CreateRecordFile();
    void CloseRecordFile();
    // A record could not be written: the recording stops and the file is
    // not saved.
    void RecordWriteFailed();
    void ShowIdle();
    void ShowLoopCount();
    // Each device's address box white while its trace is shown.
    void ColourAddressBoxes();

    std::unique_ptr<Ui::RecorderForm> ui_;
    std::unique_ptr<DesignLayout> design_;
    ToolLinks links_;
    RecorderState& s_;
    AtomicFile recordFile_;
};
