#pragma once
// The PC communication settings window: the COM port and line format of the
// settings word, chosen with radio groups and saved to the settings file;
// and its detect panel, with the bus scan (PC settings) or the controller
// protocol change ("SET DOR") on the main window's main port.
#include <QDialog>
#include <QString>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "app/bus_scan.h"
#include "app/comm_settings.h"
#include "app/main_port_link.h"
#include "app/protocol_change.h"

struct LinkState;
class LinkArbiter;
class QComboBox;
class QLineEdit;
class QRadioButton;
namespace Ui {
class ProtocolForm;
}

class TProtocol : public QDialog {
    Q_OBJECT
public:
    TProtocol(LinkState& State, LinkArbiter& Arbiter, MainPortLink Link, std::filesystem::path SettingsDir,
              QWidget* Parent = nullptr);
    ~TProtocol() override;

    // Where the window's messages go: a message box unless replaced.
    std::function<void(const QString&)> ShowMessage;
    // The protocol change's timed box (TDISPUPDATE with DispMode), shown
    // modally once the current handler has returned; Closed runs when it has
    // closed. Replaced in tests.
    std::function<void(int DispMode, std::function<void()> Closed)> ShowUpdateBox;

    // The window's controls, by their layout names.
    Ui::ProtocolForm& Controls() { return *ui_; }
    const BusScan& Scan() const { return scan_; }
    const ProtocolChange& Change() const { return change_; }

    void FormShow();
    void COM1Click(QRadioButton* Sender);
    void FormatClick();
    void OKBtClick();
    void CancelBtClick();

    // The detect panel.
    void AutoDetectBtClick();
    void AddrPreSetCloseUp();
    void SetStartBtClick();
    // The answer on the main port ended, or its time ran out.
    void ProtocolReplyDone();
    // The device behind the main port has gone while the window held it:
    // the user is told and the conversation ends.
    void MainPortGone();
    // Row: of the result grid, from 1.
    void ResultTableSelectCell(int Row);
    void SETBtClick();
    void BeforeAddrChange(QLineEdit* Sender);
    void SetCloseBtClick();

    // Escape and the window manager's close take the Cancel path, so the
    // main port is never left open behind a closed window.
    void reject() override;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    bool ControllerMode() const;
    // ComPortNumber names a port that is present.
    bool PortChosen() const;
    void ShowPorts();
    // The word of the window's choices. A group that shows no choice (the
    // word holds a value it has no button for) keeps the word's value.
    int32_t ChosenCode() const;
    void Centre();
    void PrepareProtocolChange();

    FormatDigits PresetDigits() const;
    void ShowPresets(const FormatDigits& Digits);
    FormatDigits AfterDigits() const;
    void ShowAfter(const FormatDigits& Digits);

    // The main port opened for the window with its two timer triggers, or
    // already open for it; false when another tool holds the line.
    bool OpenMainPort();
    // The serial layer's failure on the main port, told.
    void ShowLineError(const std::exception& Error);
    // The main port takes COM ComPortNumber and the line of a format; an
    // open one first lets what is queued leave at the old settings.
    void ApplyLine(int Index);
    // Queues the frame once the line allows it and waits Ticks for the first
    // byte of its answer. A port that is not open (a close under way)
    // raises the layer's error rather than let the frame and its timer go
    // nowhere; when it fails later, Failed is told why.
    void SendOnMainPort(const std::vector<uint8_t>& Frame, int Ticks,
                        std::function<void(const std::exception&)> Failed);
    // A scan or change begins after whatever ran before has ended; the port
    // it begins on stays its port until it ends.
    void BeginConversation();
    // Every conversation ends here: the scan or change stopped, the port
    // closed and the line given back, the COM choice open again.
    void EndConversation();
    // A call for later that does nothing once the conversation it was made
    // in has ended.
    std::function<void()> WhileCurrent(std::function<void()> Then);

    void SetUpResultTable();
    void NextDetectProbe(const ScanStep& Step);
    void SendProbe(const ScanStep& Step);
    // The port refused a probe: the scan ends, saying why.
    void ProbeFailed(const std::exception& Error);
    // The scan ended: the line given back, and the status Message followed
    // by the count found.
    void ScanEnded(const char* Message);
    void ClearGrid();

    void ApplyPresetToPort();
    void ProtocolChangeStep(const ChangeStep& Step);
    void SendProtocolChange(const ChangeStep& Step);
    // The port refused a write: the change ends, saying why.
    void ChangeFailed(const std::exception& Error);
    // The change ended with Text in the status line.
    void ChangeEnded(const QString& Text);

    std::unique_ptr<Ui::ProtocolForm> ui_;
    LinkState& State;
    LinkArbiter& Arbiter;
    MainPortLink MainPort;
    const std::filesystem::path SettingsDir;
    // The fields of the word the window was opened with.
    SettingsFields shown_;

    BusScan scan_;
    ProtocolChange change_;
    // The grid is being written: its selection is not the user's.
    bool GridFilling = false;
    // Counts the conversations begun and ended.
    unsigned conversation_ = 0;
    // What each address field held before its last edit.
    QString beforeAddrText_;
    QString afterAddrText_;
};
