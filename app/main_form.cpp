/*
 * Builds the main window and routes its menu and tool-bar entries to the tools. The constructor
 * wires each action to a handler, sets up the tester panel and the device-gone handlers, and fits
 * the fixed design layout to the room the window gives it. Every tool entry first passes Admitted,
 * which checks the line's holder through EntryAccepts. It then runs a callback installed by a
 * SetRun setter, which also enables that entry's actions. The settings entries end with
 * SettingsInForce, so the tester's frame follows the framing in force, and the second port's
 * triggers go through Port1Router.
 */
#include "app/main_form.h"

#include <QAction>
#include <QFileDialog>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>

#include <exception>
#include <utility>

#include "app/about_form.h"
#include "app/com_list.h"
#include "app/link_arbiter.h"
#include "app/message_box.h"
#include "app/message_strings.h"
#include "app/pictures.h"
#include "app/port_error.h"
#include "app/port_setup.h"
#include "app/scaling.h"
#include "serial/triggers.h"
#include "ui_main_form.h"
#include "ui_tester_panel.h"

namespace {
// The window height that the layout is drawn for.
constexpr int DesignHeight = 658;
// Milliseconds between the tester's repeat sends, used as Timer1's interval.
constexpr int RepeatInterval = 1500;
// The layout stays readable down to this share of its design size.
constexpr int LeastScalePercent = 60;

// A tool-bar picture at exactly Size, whatever sizes the style has it in.
QPixmap ToolPicture(const QStyle& Style, QStyle::StandardPixmap Picture, QSize Size) {
    // The style's icon may not hold a picture of exactly Size. A picture of another size is
    // scaled, keeping its aspect ratio, and centred on a transparent canvas of exactly Size.
    const QPixmap drawn = Style.standardIcon(Picture).pixmap(Size);
    const QPixmap fitted =
        drawn.size() == Size ? drawn : drawn.scaled(Size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap picture(Size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // Centring example: a 16x16 fitted picture on a 24x24 canvas is drawn at (4, 4).
    painter.drawPixmap((Size.width() - fitted.width()) / 2, (Size.height() - fitted.height()) / 2, fitted);
    return picture;
}

// The same picture grey and faint, so that a disabled button looks it
// whatever its colours.
QPixmap Greyed(const QPixmap& Picture) {
    QImage image = Picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Each grey level is squeezed into 128 to 255, so the picture lightens: black (0)
            // becomes 128 and white (255) becomes 255.
            const int grey = 128 + qGray(line[x]) / 2;
            // Alpha is cut to two fifths, so a fully opaque 255 becomes 102 and a transparent
            // pixel stays transparent.
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 2 / 5);
        }
    }
    return QPixmap::fromImage(image);
}

QIcon ToolIcon(const QStyle& Style, QStyle::StandardPixmap Picture, QSize Size) {
    const QPixmap normal = ToolPicture(Style, Picture, Size);
    QIcon icon;
    icon.addPixmap(normal, QIcon::Normal);
    // The Disabled mode gets its own pixmap, so a disabled action shows this greyed picture.
    icon.addPixmap(Greyed(normal), QIcon::Disabled);
    return icon;
}
}  // namespace

// Members are built in declaration order. The ports' lines exist before the gates take them, and
// the timers exist before the gates take them too. The timers' callbacks only reach the gates when
// they fire, by which time both gates exist.
TMainForm::TMainForm(LinkState& State, LinkArbiter& Arbiter, const PortCatalog& Catalog,
                     std::filesystem::path SettingsDir, QWidget* parent)
    : QMainWindow(parent),
      ui_(std::make_unique<Ui::MainForm>()),
      tester_(std::make_unique<Ui::TesterPanel>()),
      state_(State),
      arbiter_(Arbiter),
      settings_(State, std::move(SettingsDir)),
      answers_(State),
      port1_(State.Settings),
      timer1_([this] { gate1_.Elapsed(); }),
      timerMain_([this] { gateMain_.Elapsed(); }),
      gate1_(port1_.Line(), timer1_, UnreadOnLine(ComPort1, port1_.Line(), State.Settings)),
      gateMain_(answers_.Line(), timerMain_, UnreadOnLine(ComPortMain, answers_.Line(), State.Settings)) {
    // The layout's widgets and actions must exist before anything below uses them.
    ui_->setupUi(this);
    // Parented to the window, which deletes it. It is only configured here, and the tester's
    // repeat mode starts and stops it.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(RepeatInterval);

    SetPictures();
    setWindowState(Qt::WindowMaximized);

    // Each menu item and its tool-bar twin share one handler.
    for (QAction* a : {ui_->SETPC1, ui_->ToolButton1}) connect(a, &QAction::triggered, this, &TMainForm::PROTOCOL1Click);
    for (QAction* a : {ui_->KRVSET1, ui_->ToolButton11})
        connect(a, &QAction::triggered, this, &TMainForm::KRVSET1Click);
    for (QAction* a : {ui_->MONITOR1, ui_->ToolButton2}) connect(a, &QAction::triggered, this, &TMainForm::MONITOR1Click);
    for (QAction* a : {ui_->EXIT1, ui_->ToolButton5}) connect(a, &QAction::triggered, this, &TMainForm::EXIT1Click);
    for (QAction* a : {ui_->ABOUT1, ui_->ToolButton6}) connect(a, &QAction::triggered, this, &TMainForm::ABOUT1Click);
    for (QAction* a : {ui_->RECODER1, ui_->ToolButton3})
        connect(a, &QAction::triggered, this, &TMainForm::ToolButton3Click);
    for (QAction* a : {ui_->FWUPDATE1, ui_->ToolButton10})
        connect(a, &QAction::triggered, this, &TMainForm::FWUPDATE1Click);
    // The device copy has only a tool button and no menu item.
    connect(ui_->ToolButton12, &QAction::triggered, this, &TMainForm::KRVCOPY1Click);
    // The second port's arrivals and timer expiries all go through ComPort1Trigger. The main port
    // is wired in SetUpTester.
    ComPort1.SetOnTrigger([this](TCustomComPort& CP, uint16_t Msg, uint16_t TriggerHandle, uint16_t Data) {
        ComPort1Trigger(CP, Msg, TriggerHandle, Data);
    });
    // SetUpTester connects Timer1's timeout, so Timer1 has to be created first.
    SetUpTester();
    SetUpPortGone();

    QWidget& panel = *centralWidget();
    design_ = std::make_unique<DesignLayout>(panel);
    // The panel may shrink to 60% of the design extent. For example, a 1000x700 design has a floor
    // of 600x420.
    panel.setMinimumSize(design_->Extent() * LeastScalePercent / 100);
    // Resizes of the central panel reach eventFilter, which refits the layout.
    panel.installEventFilter(this);

    FillComList(state_, Catalog);
}

TMainForm::~TMainForm() = default;

void TMainForm::SetRunSettingsWindow(std::function<void()> Run) {
    settings_.RunSettingsWindow = std::move(Run);
    // Both settings entries open this one window, so they are enabled or disabled together. An
    // empty function disables all four actions.
    const bool present = static_cast<bool>(settings_.RunSettingsWindow);
    for (QAction* a : {ui_->SETPC1, ui_->ToolButton1, ui_->KRVSET1, ui_->ToolButton11}) a->setEnabled(present);
}

void TMainForm::SetRunRecorder(std::function<void()> Run) {
    runRecorder_ = std::move(Run);
    const bool present = static_cast<bool>(runRecorder_);
    ui_->RECODER1->setEnabled(present);
    ui_->ToolButton3->setEnabled(present);
}

void TMainForm::SetRunFwUpdate(std::function<void()> Run) {
    runFwUpdate_ = std::move(Run);
    const bool present = static_cast<bool>(runFwUpdate_);
    ui_->FWUPDATE1->setEnabled(present);
    ui_->ToolButton10->setEnabled(present);
}

void TMainForm::SetRunDeviceCopy(std::function<void()> Run) {
    runDeviceCopy_ = std::move(Run);
    ui_->ToolButton12->setEnabled(static_cast<bool>(runDeviceCopy_));
}

QFileDialog& TMainForm::OpenDialog1() {
    // When the user types a name without a suffix, the dialog appends "txt" to it.
    return SharedDialog(openDialog_, "OpenDialog1", QFileDialog::AcceptOpen, "txt");
}

QFileDialog& TMainForm::SaveDialog1() {
    return SharedDialog(saveDialog_, "SaveDialog1", QFileDialog::AcceptSave, "rec");
}

QFileDialog& TMainForm::SharedDialog(QFileDialog*& Dialog, const char* Name, QFileDialog::AcceptMode Mode,
                                     const char* Suffix) {
    // Made on the first call and kept, parented to the window. Later calls return the same dialog,
    // still in the state the last user left it.
    if (!Dialog) {
        Dialog = new QFileDialog(this);
        Dialog->setObjectName(QString::fromLatin1(Name));
        Dialog->setAcceptMode(Mode);
        Dialog->setDefaultSuffix(QString::fromLatin1(Suffix));
    }
    return *Dialog;
}

// The monitor window is modeless: the callback only shows it and returns.
void TMainForm::SetRunMonitorWindow(std::function<void()> Show) {
    showMonitor_ = std::move(Show);
    const bool present = static_cast<bool>(showMonitor_);
    ui_->MONITOR1->setEnabled(present);
    ui_->ToolButton2->setEnabled(present);
}

void TMainForm::SetPictures() {
    const std::pair<QAction*, QStyle::StandardPixmap> pictures[] = {
        {ui_->ToolButton1, QStyle::SP_ComputerIcon},
        {ui_->ToolButton11, QStyle::SP_DriveNetIcon},
        {ui_->ToolButton12, QStyle::SP_DialogSaveButton},
        {ui_->ToolButton2, QStyle::SP_DesktopIcon},
        {ui_->ToolButton3, QStyle::SP_FileDialogContentsView},
        {ui_->ToolButton4, QStyle::SP_CommandLink},
        {ui_->ToolButton10, QStyle::SP_BrowserReload},
        {ui_->ToolButton5, QStyle::SP_DialogCloseButton},
        {ui_->ToolButton6, QStyle::SP_MessageBoxInformation},
    };
    const QSize size = ui_->ToolBar1->iconSize();
    // Every tool-bar picture is drawn at the tool bar's own icon size.
    for (const auto& [action, picture] : pictures) action->setIcon(ToolIcon(*style(), picture, size));

    // The window is whole without its picture: a damaged one is left out.
    const JpegImage picture = LoadPicture(QStringLiteral("rur.jpg"));
    if (!picture.Image.isNull()) ui_->RUR->setPixmap(QPixmap::fromImage(picture.Image));
}

void TMainForm::FormShow() {
    // A maximised window takes the screen's work area, which the window
    // system may apply only after the window is shown.
    const QScreen* where = screen();
    // For example, when maximised on a screen whose work area is 1040 high, the height taken is
    // 1040, even if height() still gives the size before maximising.
    state_.MainFormHeight = isMaximized() && where ? where->availableGeometry().height() : height();
    FitLayout();
    // The tester's command box items scale by height over 658. A window 987 high turns a 20-pixel
    // item into a 30-pixel one.
    ScaleTesterPanel(state_.MainFormHeight, DesignHeight);
}

void TMainForm::FitLayout() {
    // The window's height would set the scale on its own, and a wide layout
    // on a narrow screen (or a window brought back from maximised) would
    // run off its right edge: the scale is what fits both ways.
    const auto [m, d] = FitRatio(centralWidget()->size(), design_->Extent());
    design_->ScaleTo(m, d);
}

bool TMainForm::eventFilter(QObject* Watched, QEvent* Event) {
    // Only resizes of the central panel refit. The event is always passed on to the base class, so
    // it is never consumed here.
    if (Watched == centralWidget() && Event->type() == QEvent::Resize) FitLayout();
    return QMainWindow::eventFilter(Watched, Event);
}

void TMainForm::FormActivate() {
    settings_.Activate();
    SettingsInForce();
}

bool TMainForm::Admitted(MainEntry Entry) {
    // On refusal, the in-use message is shown and the caller returns without running anything.
    if (EntryAccepts(Entry, arbiter_.PortOwner())) return true;
    ShowMessage(this, QString::fromUtf8(MsgComPortInUse));
    return false;
}

void TMainForm::PROTOCOL1Click() {
    if (!Admitted(MainEntry::SetPc)) return;
    settings_.RunPcSettings();
    SettingsInForce();
}

void TMainForm::KRVSET1Click() {
    if (!Admitted(MainEntry::SetDor)) return;
    settings_.RunControllerProtocol();
    SettingsInForce();
}

void TMainForm::MONITOR1Click() {
    // A missing callback returns silently before the line is checked, so no in-use message appears
    // for an entry that cannot run.
    if (!showMonitor_ || !Admitted(MainEntry::Monitor)) return;
    showMonitor_();
}

void TMainForm::EXIT1Click() { close(); }

void TMainForm::ToolButton3Click() {
    if (!runRecorder_ || !Admitted(MainEntry::Recorder)) return;
    runRecorder_();
}

void TMainForm::FWUPDATE1Click() {
    if (!runFwUpdate_ || !Admitted(MainEntry::FwUpdate)) return;
    runFwUpdate_();
}

void TMainForm::KRVCOPY1Click() {
    if (!runDeviceCopy_ || !Admitted(MainEntry::DeviceCopy)) return;
    runDeviceCopy_();
    // The copy talks in a framing of its own while it runs.
    DecodeProtocolCode(state_.Settings);
    SettingsInForce();
}

void TMainForm::ComPort1Trigger(TCustomComPort& CP, uint16_t Msg, uint16_t TriggerHandle, uint16_t Data) {
    try {
        Port1Outcome outcome;
        if (Msg == TriggerAvailMsg) {
            // For an arrival, Data is taken as the number of bytes waiting, and exactly that many
            // are read one by one. A count of 0 gives an empty read.
            std::vector<uint8_t> bytes(Data);
            for (uint8_t& byte : bytes) byte = CP.GetChar();
            outcome = port1_.Received(bytes);
        } else if (Msg == TriggerTimerMsg) {
            // Any other message leaves the outcome at its default, which is still applied and
            // delivered.
            outcome = port1_.TimerExpired(TriggerHandle);
        }
        // The timers are set before the outcome is delivered. A handle of 0 is skipped, and a tick
        // count of 0 passes false as the enable flag.
        for (const Port1Outcome::TimerSetting& timer : outcome.Timers)
            if (timer.Handle != 0) CP.SetTimerTrigger(timer.Handle, timer.Ticks, timer.Ticks > 0);
        port1_.Deliver(outcome);
    } catch (const std::exception& e) {
        ShowPortError(state_, CP.ComNumber(), e);
    }
}

void TMainForm::ABOUT1Click() {
    // The About box is modal and lives only while it is open.
    TABOUT about(this);
    about.exec();
}

void TMainForm::showEvent(QShowEvent* Event) {
    QMainWindow::showEvent(Event);
    // Only a show the application itself makes runs FormShow. A spontaneous show from the window
    // system does not.
    if (!Event->spontaneous()) FormShow();
}

// Reacts only when the window becomes active, because ActivationChange also comes when it loses
// activation. The queued call runs FormActivate after this event has returned.
void TMainForm::changeEvent(QEvent* Event) {
    QMainWindow::changeEvent(Event);
    // The settings window is run from the event loop, not from inside the
    // activation event.
    if (Event->type() == QEvent::ActivationChange && isActiveWindow())
        QMetaObject::invokeMethod(this, &TMainForm::FormActivate, Qt::QueuedConnection);
}
