#pragma once
// The ramp/soak program editor: the set-point programs of the controller in
// the monitor's selected slot as a grid of patterns and steps, an edit page,
// a preview of the temperature profile, table files, and reads and writes
// through the monitor's engine. Created once at start-up and shown modeless
// from the monitor; the program outlives the window.
//
// The selected device's model decides the kind of program shown (16
// patterns of 16 steps for model 'G', 8 of 8 otherwise): a program of the
// other kind stays in memory but is not shown, saved or written.
#include <QDialog>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "monitor/monitor_hooks.h"
#include "monitor/monitor_state.h"
#include "tools/ramp_soak/ramp_edit.h"
#include "tools/ramp_soak/ramp_layout.h"
#include "tools/ramp_soak/ramp_program.h"
#include "tools/ramp_soak/ramp_transfer.h"
#include "tools/table_file.h"

namespace Ui {
class RampSoakForm;
}

class TRampSoak : public QDialog {
    Q_OBJECT
public:
    TRampSoak(MonitorState& State, TableFileDialogs Dialogs, QWidget* Parent = nullptr);
    ~TRampSoak() override;

    // Plugs the editor into the engine; the hooks are taken back when the
    // window goes.
    void InstallHooks(MonitorHooks& Hooks);

    Ui::RampSoakForm& Controls() { return *ui_; }
    // A cell of ProgTable numbered as in a grid whose row 0 and column 0 are
    // fixed: they are the table's headers.
    QString CellText(int Column, int Row) const;
    const RampProgram& Program() const { return program_; }

    void FormShow();
    void RetBtClick();
    void ReadSBtClick();
    void WrBtClick();
    void ReadFBtClick();
    void ReadRampFile();
    void SaveFBtClick();
    void ProgStartChange();
    void EditPBtClick();
    // Column and row as CellText numbers them.
    void ProgTableClick(int Column, int Row);
    // Without GiveFocus the focus stays where it is, as when the keys move
    // in the grid.
    void ShowEditPage(int Column, int Row, bool GiveFocus = true);
    void POKBtClick();
    void SPEditKeyPress();
    void ApplyEditPage();
    void TimeHourChange();
    void TimeMinChange();
    void FillProgTable();
    void DrawProgCurve();

    // From the engine, inside the monitor's port handler: they change
    // controls only (a message waits until the handler has returned).
    void RampProgress(int Permille);
    void RampReadDone();
    void RampTransferEnded();

    // The cell in the edit page (grid numbering; row 0: none), and the
    // preview's size.
    int EditCol = 0;
    int EditRow = 0;
    int CurveWidth = 0;
    int CurveHeight = RampCurveHeight;

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // The window laid out for a kind of program.
    void LayOut(RampKind Kind);
    // The grid's rows, columns and captions; what it needs to show them all.
    RampSize SetUpGrid(RampKind Kind);
    // A program has been loaded for the kind shown (or is shown again).
    bool HasProgram() const { return programKind_ == kind_; }
    void TakeProgram(const RampProgram& Program, RampKind Kind);
    // The controls that need a program, and those a transfer holds.
    void EnableControls();
    void ShowTransfer(const char* Caption);
    void EndTransfer();
    void ShowEditor(RampRow Row, bool GiveFocus);
    void LoadEditor(int Column, int Row);
    void SetCell(int Column, int Row, const std::string& Text);
    void ClearCells();
    void TellRefusal(RampAsk Asked);
    void Tell(const std::string& Text);

    std::unique_ptr<Ui::RampSoakForm> ui_;
    MonitorState& state_;
    TableFileDialogs dialogs_;
    MonitorHooks* hooks_ = nullptr;
    RampTransfer transfer_;
    RampProgram program_;
    // The kind the window shows, and the kind of the program held.
    RampKind kind_ = RampKind::Small;
    std::optional<RampKind> programKind_;
    // A transfer runs: its bar stands where the preview was.
    bool busy_ = false;
    bool curveDrawn_ = false;
    // A mouse button is down on the grid: its current cell moves by a click.
    bool gridPressed_ = false;
    // The buttons' places for a 16x16 program.
    std::vector<std::pair<QWidget*, int>> buttonTops_;
};
