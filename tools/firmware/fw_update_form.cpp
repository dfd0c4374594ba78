/*
 * A Qt dialog that loads a firmware file into the shared FirmwareState and runs an FwConversation
 * over the second port. OpenBtClick reads and checks the file and asks for its key when it is
 * keyed. UpDateBtClick opens the port at the line the model needs and starts the conversation.
 * After that, the router calls ReplyDone after each reply or time-out, and Apply carries out each
 * outcome: a send, a line switch, the success box or a failure. EndUpdate drops the conversation,
 * brings the buttons back and closes the port.
 */
#include "tools/firmware/fw_update_form.h"

#include <QShowEvent>
#include <QTimer>

#include <exception>

#include "app/comm_settings.h"
#include "app/disp_update_form.h"
#include "app/file_dialogs.h"
#include "app/link_arbiter.h"
#include "app/link_state.h"
#include "app/message_box.h"
#include "app/message_strings.h"
#include "app/port_error.h"
#include "app/port_setup.h"
#include "app/scaling.h"
#include "serial/com_port.h"
#include "tools/firmware/boot_line.h"
#include "tools/firmware/password_form.h"
#include "tools/panel_colour.h"
#include "tools/second_port.h"
#include "ui_fw_update_form.h"

namespace {
constexpr int DesignWidth = 450;

// Maps note colours to panel RGB values; White falls through to the white default.
QColor PanelColour(FwColour Colour) {
    switch (Colour) {
    case FwColour::Lime: return {0, 255, 0};
    case FwColour::Yellow: return {255, 255, 0};
    case FwColour::Red: return {255, 0, 0};
    case FwColour::White: break;
    }
    return {255, 255, 255};
}
}  // namespace

TFWUpdate::TFWUpdate(const ToolLinks& Links, FirmwareState& State, QWidget* Parent)
    : QDialog(Parent), ui_(std::make_unique<Ui::FwUpdateForm>()), links_(Links), state_(State) {
    ui_->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    // The note panel starts empty and white, before any file restored from an earlier opening is
    // shown.
    ShowNote({});
    // A file opened in an earlier opening is still there.
    if (state_.File) ShowReady(*state_.File);
    connect(ui_->OpenBt, &QPushButton::clicked, this, &TFWUpdate::OpenBtClick);
    connect(ui_->UpDateBt, &QPushButton::clicked, this, &TFWUpdate::UpDateBtClick);
    connect(ui_->CloseBt, &QPushButton::clicked, this, &TFWUpdate::CloseBtClick);
}

TFWUpdate::~TFWUpdate() {
    // The port is closed here only while this tool owns it, but Detach runs either way, so the
    // router stops calling into this window.
    if (links_.Arbiter.PortOwner() == OwnerFirmware) ClosePort();
    links_.Router.Detach(Port1Tool::Firmware);
}

void TFWUpdate::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    // Only shows the program starts, not those from the window system, rescale the window and
    // attach it to the router.
    if (!Event->spontaneous()) FormShow();
}

void TFWUpdate::FormShow() {
    ScaleBy(*this, width(), DesignWidth);
    links_.Router.Attach(Port1Tool::Firmware, *this);
}

void TFWUpdate::CloseBtClick() { close(); }

void TFWUpdate::done(int Result) {
    // Owning the port means an update is running. It is ended, and the message goes to the parent
    // widget because this dialog is about to close.
    if (links_.Arbiter.PortOwner() == OwnerFirmware) {
        EndUpdate();
        ShowMessageLater(parentWidget(), QString::fromUtf8(MsgUpdateInterrupted));
    }
    links_.Router.Detach(Port1Tool::Firmware);
    QDialog::done(Result);
}

void TFWUpdate::ShowNote(const FwNote& Note) {
    ui_->ErrMess->setText(QString::fromStdString(Note.Text));
    SetPanelColour(*ui_->ErrMess, PanelColour(Note.Colour));
}

void TFWUpdate::OpenBtClick() {
    Ui::FwUpdateForm& u = *ui_;
    u.ProgressBar->setValue(0);
    ShowNote({});
    const auto path = RunFileDialog(links_.OpenDialog(), MsgFirmwareFileFilter, this);
    // Without a path nothing changes: the earlier file, its name and the UPDATE state stay as they
    // were.
    if (!path) return;
    u.FileName->setText(QString::fromStdString(path->string()));
    // Whatever happens below, what was loaded before is not what the name shows.
    u.UpDateBt->setEnabled(false);
    // Clearing the module state first means that any failure below leaves no loaded firmware, even
    // for a later opening of the window.
    state_.File.reset();
    const FirmwareBytes file = ReadFirmwareBytes(*path);
    if (file.Result != FirmwareBytes::Outcome::Read) {
        if (file.Result == FirmwareBytes::Outcome::OpenError)
            ShowFileError(this, QString::fromUtf8(MsgFileOpenError), QString::fromUtf8(MsgFileErrorCaption));
        else
            ShowFileError(this, QString::fromUtf8(MsgBufferReadError), QString::fromUtf8(MsgBufferErrorCaption));
        return;
    }
    const std::optional<FirmwareHeader> header = ReadFirmwareHeader(file.Bytes);
    if (!header) {
        // The file is shorter than a header, so the name box shows the data error in place of the
        // path.
        u.FileName->setText(QString::fromUtf8(MsgFileDataErrorText));
        return;
    }
    // The model and version are shown even if the records fail below; the checksum and UPDATE come
    // only through ShowReady.
    ShowHeader(*header);
    // The key dialog opens only for a keyed file; a plain file is decoded with key 0.
    FirmwareLoad load = LoadFirmwareRecords(file.Bytes, *header, header->Keyed ? AskFileKey() : 0);
    switch (load.Result) {
    case FirmwareLoad::Outcome::ContentError:
        u.FileName->setText(QString::fromUtf8(MsgFileDataErrorText));
        break;
    case FirmwareLoad::Outcome::ChecksumError:
        u.FileName->setText(QString::fromUtf8(MsgProgramChecksumIncorrect));
        break;
    case FirmwareLoad::Outcome::Ready:
        // The path, header and image are kept together, so a later opening can send without
        // reading the file again.
        state_.File = LoadedFirmware{*path, *header, std::move(load.Image)};
        ShowReady(*state_.File);
        break;
    }
}

void TFWUpdate::ShowHeader(const FirmwareHeader& Header) {
    Ui::FwUpdateForm& u = *ui_;
    u.ModelN->setText(QString::fromStdString(ModelText(Header)));
    if (Header.Model) {
        // The station address controls are shown only for a DOR, whose unlock writes carry the
        // address; an unknown model leaves their visibility as it was.
        const bool dor = *Header.Model == FirmwareModel::Dor;
        u.AddrLb->setVisible(dor);
        u.Addr1->setVisible(dor);
    }
    u.FWVER->setText(QString::fromStdString(VersionText(Header)));
}

void TFWUpdate::ShowReady(const LoadedFirmware& File) {
    Ui::FwUpdateForm& u = *ui_;
    u.FileName->setText(QString::fromStdString(File.FileName.string()));
    ShowHeader(File.Header);
    u.ChecksumN->setText(QString::fromStdString(ChecksumText(File.Header)));
    u.UpDateBt->setEnabled(true);
}

int TFWUpdate::AskFileKey() {
    TPASSWORD dialog(this);
    dialog.exec();
    return dialog.FileKey;
}

void TFWUpdate::UpDateBtClick() {
    Ui::FwUpdateForm& u = *ui_;
    ShowNote({});
    // Nothing happens without a loaded file, and a failed port opening has already written its
    // reason into the note.
    if (!state_.File || !OpenPort()) return;
    u.UpDateBt->setEnabled(false);
    u.OpenBt->setEnabled(false);
    u.ProgressBar->setValue(0);
    // The conversation refers to the router state and to the image in state_.File; that file stays
    // set while the update runs, because OpenBt is disabled.
    conversation_.emplace(links_.Router.State(), state_.File->Image, static_cast<uint8_t>(u.Addr1->value()));
    Apply(conversation_->Start());
}

bool TFWUpdate::OpenPort() {
    const CommSettings& settings = links_.State.Settings;
    TCustomComPort& port = links_.Port1;
    const auto failed = [&](const PortOpenFailure& Failure) {
        ShowNote({Failure.Text, Failure.Missing ? FwColour::White : FwColour::Red});
    };
    // The port chooser is not for this window: no number, no port.
    if (settings.ComPortNumber == 0) {
        failed(PortMissing(settings.ComPortNumber));
        return false;
    }
    try {
        // A DOR is told to start its boot loader at the PC's settings; a
        // ZUR waits in it already.
        if (state_.File->Image.FwModelV == FirmwareModel::Dor) {
            ApplyCommSettings(port, settings);
        } else {
            // The ZUR path takes only the port number from the PC's settings and then sets the
            // boot loader's line.
            port.SetComNumber(static_cast<uint16_t>(settings.ComPortNumber));
            SetBootLoaderLine(port);
        }
        Port1State& p = links_.Router.State();
        // A false return here is reported to the user as the port being in use.
        if (OpenSecondPort(links_, OwnerFirmware, p.FwTimer, p.FwReplyTicks)) return true;
        ShowNote({MsgComPortInUse, FwColour::White});
        return false;
    } catch (const std::exception& e) {
        failed(OpenFailureOf(links_.State, settings.ComPortNumber, e));
    }
    // Only the exception path reaches this close.
    ClosePort();
    return false;
}

void TFWUpdate::ClosePort() {
    CloseSecondPort(links_, Port1Tool::Firmware, OwnerFirmware, links_.Router.State().FwTimer);
}

void TFWUpdate::Apply(const FwOutcome& Outcome) {
    if (Outcome.Note) ShowNote(*Outcome.Note);
    if (Outcome.Progress) ui_->ProgressBar->setValue(*Outcome.Progress);
    switch (Outcome.What) {
    case FwOutcome::Kind::Send:
        Send(Outcome.Frame);
        break;
    case FwOutcome::Kind::SwitchLine:
        // A zero-delay timer defers the line switch until the current handler has returned.
        QTimer::singleShot(0, this, &TFWUpdate::SwitchToBootLoader);
        break;
    case FwOutcome::Kind::Success: {
        // EndUpdate runs before the box opens, so the port is already closed while the box is
        // shown.
        EndUpdate();
        // The box deletes itself when closed, and open() does not block this handler.
        auto* box = new TDISPUPDATE(Outcome.DispMode, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        break;
    }
    case FwOutcome::Kind::Failure:
        EndUpdate();
        break;
    }
}

void TFWUpdate::Send(const std::vector<uint8_t>& Frame) {
    // A serial error while sending ends the update through LineFailed.
    SendOnSecondPort(links_, Port1Tool::Firmware, Frame, [this](const std::exception& e) {
        LineFailed(PortErrorText(links_.State, links_.Port1.ComNumber(), e));
    });
}

void TFWUpdate::SwitchToBootLoader() {
    // The update may have ended, for example through done, before this deferred call runs.
    if (!conversation_) return;
    try {
        SetBootLoaderLine(links_.Port1);
    } catch (const std::exception& e) {
        LineFailed(PortErrorText(links_.State, links_.Port1.ComNumber(), e));
        return;
    }
    auto* box = new TDISPUPDATE(FwReadyBox, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QDialog::finished, this, [this] {
        // The next step is sent only after the user closes the ready box, and only if the update
        // is still running.
        if (conversation_) Apply(conversation_->SendStep());
    });
    box->open();
}

void TFWUpdate::LineFailed(const std::string& Why) {
    // The step is marked failed here, because this failure comes from the port and not from the
    // conversation's Fail.
    links_.Router.State().FwStep = FwFailureStep;
    ShowNote({Why, FwColour::Red});
    EndUpdate();
}

void TFWUpdate::PortGone() { LineFailed(PortGoneText(links_.State, links_.Port1.ComNumber())); }

void TFWUpdate::EndUpdate() {
    // Resetting the conversation first means that later router callbacks find none, so
    // EvaluateStep returns early.
    conversation_.reset();
    ui_->UpDateBt->setEnabled(true);
    ui_->OpenBt->setEnabled(true);
    ClosePort();
}

void TFWUpdate::EvaluateStep() {
    if (!conversation_) return;
    const Port1State& p = links_.Router.State();
    // Port1Result and the collected reply are read from the router at the moment of the call.
    Apply(conversation_->EvaluateStep(p.Port1Result, links_.Router.Reply(Port1Tool::Firmware)));
}
