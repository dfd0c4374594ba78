#pragma once
// The device copy window: loads a parameter package file and writes it
// into one controller, at the line settings chosen here, over the main
// window's second port.
#include <QDialog>

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "app/comm_settings.h"
#include "app/port1_router.h"
#include "app/tool_links.h"
#include "tools/device_copy/copy_conversation.h"
#include "tools/device_copy/copy_line.h"
#include "tools/device_copy/copy_package.h"
#include "tools/device_copy/copy_state.h"

namespace Ui {
class ParaCommCopyForm;
}  // namespace Ui

class TParaCommCopy : public QDialog, private Port1Client {
    Q_OBJECT
public:
    // State: the copy's state, which outlives the window.
    TParaCommCopy(const ToolLinks& Links, CopyState& State, QWidget* Parent = nullptr);
    ~TParaCommCopy() override;

    Ui::ParaCommCopyForm& Controls() { return *ui_; }

    // Replies on the second port reach the copy while the window is shown.
    void FormShow();
    void ToolButton1Click();
    void STARTBtClick();
    // Called by the router after each reply or time-out.
    void pCopyDispatch();
    void SetCloseBtClick();
    // Every way of closing ends a copy that runs: the port closed, the line
    // free, the program's framing back, and the user told.
    void done(int Result) override;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void ReplyDone() override { pCopyDispatch(); }
    // The copy ends, saying why.
    void PortGone() override;

    CopyChoices Choices() const;
    // Opens the port at Line; false, with the reason in Label2, when it
    // could not.
    bool pOpenCom(const CopyLine& Line);
    // Carries out what the conversation asks.
    void Apply(const CopyOutcome& Outcome);
    void pSendCopyCmd(const std::vector<uint8_t>& Frame);
    // The copy is over: the port closed, the line free, the framing of the
    // PC settings back in force, the window ready for another START.
    void EndCopy();
    void ShowStatus(const std::string& Text);

    std::unique_ptr<Ui::ParaCommCopyForm> ui_;
    ToolLinks links_;
    CopyState& state_;
    // While a copy runs, and the framing of the PC settings it stands in for.
    std::optional<CopyConversation> conversation_;
    CommMode pcMode_ = CommMode::Ascii;
};
