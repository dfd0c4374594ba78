// The settings window's controller protocol change ("SET DOR"): the detect
// panel in that mode and the writes on the main port.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include <exception>

#include "app/link_state.h"
#include "app/main_port_answers.h"
#include "app/message_strings.h"
#include "app/protocol_form.h"
#include "ui_protocol_form.h"

namespace {
// The DispMode of the box before the synchronise request, and after it.
constexpr int kChangingBox = 252;
constexpr int kSynchronisedBox = 251;
constexpr int kChangeSteps = 3;
}  // namespace

void TProtocol::PrepareProtocolChange() {
    const FormatDigits present = DigitsOf(UnpackProtocolCode(State.Settings.ProtocolCode));
    ShowPresets(present);
    ShowAfter(present);
    ui_->BeforeAddr->setText(QStringLiteral("1"));
    ui_->AfterAddr->setText(QStringLiteral("1"));
    change_.CurAddr = change_.NewAddr = 1;
    ui_->DetectPL->show();
    ui_->DORAfterPL->show();
    // Neither a scan nor its results belong to this mode.
    ui_->SetStartBt->hide();
    ui_->ResultTable->hide();
    ui_->AddrPreSet->hide();
    ui_->BeforeAddr->show();
    ui_->AutoDetectBt->setEnabled(false);
    ui_->SETBt->setEnabled(IndexOf(present).has_value());
    ui_->AutoDetectLb->show();
    ui_->DetectBar->show();
    ui_->DetectBar->setMaximum(kChangeSteps);
    ui_->DetectBar->setValue(0);
    ui_->AutoDetectLb->setText(QString::fromUtf8(MsgPressSetToChange));
}

void TProtocol::ApplyPresetToPort() {
    // An unknown preset goes as the first value the scan tries.
    FormatDigits digits = PresetDigits();
    for (auto& digit : digits) digit = digit.value_or(0);
    ApplyLine(*IndexOf(digits));
}

void TProtocol::ProtocolChangeStep(const ChangeStep& Step) {
    if (Step.Moved) {
        ui_->BeforeAddr->setText(QString::number(change_.CurAddr));
        ShowPresets(DigitsOf(FieldsOf(change_.PresentFormat)));
    }
    switch (Step.Result) {
    case ChangeStep::Outcome::Send:
        if (Step.AnnounceChange) {
            // The box is shown after the handler; the write goes once it has closed.
            ShowUpdateBox(kChangingBox, WhileCurrent([this, Step] {
                              ui_->DetectBar->setValue(Step.Step);
                              SendProtocolChange(Step);
                          }));
            return;
        }
        ui_->DetectBar->setValue(Step.Step);
        SendProtocolChange(Step);
        return;
    case ChangeStep::Outcome::Succeeded:
        ui_->DetectBar->setValue(Step.Step);
        ChangeEnded(QString::fromUtf8(MsgProtocolChangeSuccess));
        if (Step.Synchronised) ShowUpdateBox(kSynchronisedBox, {});
        return;
    case ChangeStep::Outcome::TimedOut:
        // Its echo may yet come, and must not be taken for the next write's.
        MainPort.Answers.Missed();
        ChangeEnded(QString::fromUtf8(MsgChangeTimeout));
        return;
    case ChangeStep::Outcome::BadEcho:
        ChangeEnded(QString::fromUtf8(MsgChangeDataError));
        return;
    }
}

void TProtocol::SendProtocolChange(const ChangeStep& Step) {
    try {
        // On an open port the setters let the last write leave at the old settings.
        ApplyPresetToPort();
        State.Settings.CommMode = FramingOf(change_.PresentFormat);
        if (!OpenMainPort()) {
            ChangeEnded(QString::fromUtf8(MsgComPortInUse));
            return;
        }
        SendOnMainPort(Step.Frame, ChangeReplyTicks, [this](const std::exception& e) { ChangeFailed(e); });
    } catch (const std::exception& e) {
        ChangeFailed(e);
    }
}

void TProtocol::ChangeFailed(const std::exception& Error) {
    ShowLineError(Error);
    ChangeEnded(QString::fromUtf8(Error.what()));
}

void TProtocol::ChangeEnded(const QString& Text) {
    EndConversation();
    ui_->DetectPL->setEnabled(true);
    ui_->AutoDetectLb->setText(Text);
}
