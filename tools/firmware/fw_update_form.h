#pragma once
// The firmware update window: opens and checks a firmware file, shows its
// model, version and checksum, and writes it into a controller through its
// boot loader over the main window's second port.
#include <QDialog>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/port1_router.h"
#include "app/tool_links.h"
#include "tools/firmware/firmware_file.h"
#include "tools/firmware/firmware_state.h"
#include "tools/firmware/fw_conversation.h"

namespace Ui {
class FwUpdateForm;
}  // namespace Ui

class TFWUpdate : public QDialog, private Port1Client {
    Q_OBJECT
public:
    // State: the update's state, which outlives the window.
    TFWUpdate(const ToolLinks& Links, FirmwareState& State, QWidget* Parent = nullptr);
    ~TFWUpdate() override;

    Ui::FwUpdateForm& Controls() { return *ui_; }

    // Replies on the second port reach the update while the window is shown.
    void FormShow();
    void OpenBtClick();
    void CloseBtClick();
    void UpDateBtClick();
    // Called by the router after each reply or time-out.
    void EvaluateStep();
    // Closing ends an update that runs: the port closed, the line free, and
    // the user told that the controller may need the update again.
    void done(int Result) override;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void ReplyDone() override { EvaluateStep(); }
    void PortGone() override;

    // The key of a keyed file, as the user types it.
    int AskFileKey();
    // What the window shows of a file: its model and version, and its
    // checksum and UPDATE when it is whole.
    void ShowHeader(const FirmwareHeader& Header);
    void ShowReady(const LoadedFirmware& File);
    // Opens the port for the update with its reply timer; false, with the
    // reason in ErrMess, when it could not.
    bool OpenPort();
    void ClosePort();
    // Carries out what the conversation asks.
    void Apply(const FwOutcome& Outcome);
    void Send(const std::vector<uint8_t>& Frame);
    // After the handler: the boot loader's line, the ready box, and the
    // next step once it closes.
    void SwitchToBootLoader();
    // Success or failure: the buttons back, the port closed, the line free.
    void EndUpdate();
    // The line failed (the serial layer's error, the device gone): the
    // update ends and says Why.
    void LineFailed(const std::string& Why);
    void ShowNote(const FwNote& Note);

    std::unique_ptr<Ui::FwUpdateForm> ui_;
    ToolLinks links_;
    FirmwareState& state_;
    // While an update runs.
    std::optional<FwConversation> conversation_;
};
