/*
 * Builds the parameter monitor window and routes its events into the engine. The constructor sets
 * up both Qt forms, the named-control table, the port's callbacks and every signal, then scales
 * the layout once. Port triggers, the gap timer, slot buttons, address boxes and address panels
 * each pass through Guarded into RequestEngine or DeviceSlots, so a serial-layer exception becomes
 * a port error message and does not leave the handler. The engine drives the window back through
 * the MonitorView overrides at the end, which mostly find a slot's control by name or apply
 * PanelChanges. Timer1 samples the trend once a second while a slot runs and stops itself when
 * none does.
 */
#include "monitor/monitor_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>

#include <exception>
#include <utility>

#include "app/link_state.h"
#include "app/message_box.h"
#include "app/message_strings.h"
#include "app/pictures.h"
#include "app/port_error.h"
#include "app/scaling.h"
#include "monitor/adjust_page.h"
#include "monitor/monitor_form_buffer.h"
#include "monitor/monitor_form_writes.h"
#include "monitor/monitor_views.h"
#include "monitor/slot_display.h"
#include "monitor/trend_sampler.h"
#include "monitor/trend_scale.h"
#include "monitor/wheel_guard.h"
#include "ui_monitor_form.h"
#include "ui_monitor_page.h"

namespace {
constexpr int TrendSampleMs = 1000;
// Room a window's frame and title take beside the screen's work area.
constexpr int FrameWidth = 16, FrameHeight = 48;
}  // namespace

// Only std::exception and what derives from it is caught; anything else still leaves the handler.
// The error is shown against this window's port number.
template <class F>
void TPMonitor::Guarded(F&& Handler) {
    try {
        Handler();
    } catch (const std::exception& e) {
        ShowPortError(e);
    }
}

// ComPort1 and Hooks are declared before line_ and engine_, so both exist when line_ and engine_
// take references to them. The gap timer's callback runs GapElapsed under Guarded, like every
// other entry into the engine.
TPMonitor::TPMonitor(MonitorState& State, LinkState& Link, LinkArbiter& Arbiter, QWidget* parent)
    : QMainWindow(parent),
      ui_(std::make_unique<Ui::PMonitor>()),
      page_(std::make_unique<Ui::MonitorPage>()),
      state_(State),
      link_(Link),
      line_(ComPort1, Arbiter, Link.Settings),
      gap_([this] { Guarded([this] { engine_.Requests.GapElapsed(); }); }),
      engine_(State, Link.Settings, line_, gap_, *this, Hooks) {
    ui_->setupUi(this);
    page_->setupUi(ui_->ParameterArea);
    // panel_ is made only after both forms are set up, and ConnectSlots, ConnectWrites,
    // InstallHooks and FormCreate reach their controls through it, so they must come after this
    // line.
    panel_ = std::make_unique<PanelControls>(*centralWidget());
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(TrendSampleMs);
    connect(Timer1, &QTimer::timeout, this, &TPMonitor::Timer1Timer);
    // The monitor's port opens only through the link arbiter, never by
    // itself behind it.
    ComPort1.AutoOpen = false;
    ComPort1.SetOnTrigger([this](TCustomComPort& CP, uint16_t Msg, uint16_t TriggerHandle, uint16_t Data) {
        ComPort1Trigger(CP, Msg, TriggerHandle, Data);
    });
    // On losing the device the user is told first, then the slots are stopped; a throw while
    // stopping is shown as a port error.
    ComPort1.SetOnDeviceGone([this](TCustomComPort& CP) {
        ShowPortGone(link_, CP.ComNumber());
        Guarded([this] { engine_.Slots.PortGone(); });
    });
    connect(ui_->Close2, &QAction::triggered, this, &TPMonitor::Close2Click);
    connect(ui_->RECORD1, &QAction::triggered, this, &TPMonitor::RECORD1Click);
    connect(ui_->SETTING1, &QAction::triggered, this, &TPMonitor::SETTING1Click);
    connect(ui_->RampSoakprogram1, &QAction::triggered, this, &TPMonitor::RampSoakprogram1Click);
    connect(ui_->MenuLevelHide, &QAction::triggered, this, &TPMonitor::LevelAndHideClick);
    connect(ui_->PassEdit, &QLineEdit::returnPressed, this, &TPMonitor::PassEditKeyPress);
    ui_->FWVersion->installEventFilter(this);
    ui_->PassLb->installEventFilter(this);
    ConnectSlots();
    ConnectBufferMenus(Link.Settings);
    ConnectWrites();
    SetPictures();
    InstallHooks();
    FormCreate();
}

TPMonitor::~TPMonitor() = default;

void TPMonitor::FormCreate() {
    // The layout is drawn for a window 658 high; it takes the room the
    // screen has, as far as it fits both ways.
    QWidget& panel = *centralWidget();
    DesignLayout design(panel);
    const QSize extent = design.Extent();
    const int menuHeight = menuBar()->sizeHint().height();
    // Without a primary screen the room is the design's own extent.
    const QScreen* where = QGuiApplication::primaryScreen();
    const QSize room = where ? where->availableGeometry().size() - QSize(FrameWidth, FrameHeight + menuHeight)
                             : extent;
    // FitRatio gives the scale as the fraction m/d. Sizes are multiplied before dividing, so
    // integer rounding happens once: with m/d = 3/4, an extent 658 high becomes 658*3/4 = 493
    // pixels, plus the menu bar.
    const auto [m, d] = FitRatio(room, extent);
    design.ScaleTo(m, d);
    resize(extent.width() * m / d, extent.height() * m / d + menuHeight);
    panel_->SetScale(m, d);
    // The controls' designed places, from which the model layouts move lamps.
    panel_->RememberPlaces();
    // The trend's geometry follows the scaled design height, so the drawing matches the scaled
    // page.
    state_.Trend.Geometry = TrendGeometryFor(MonitorDesignHeight * m / d);
}

void TPMonitor::SetPictures() {
    // The window is whole without its pictures: a damaged one is left out.
    for (auto [label, file] : {std::pair{ui_->ImeA1, "imea1.jpg"}, std::pair{ui_->ImeB1, "imeb1.jpg"}}) {
        const JpegImage picture = LoadPicture(QString::fromLatin1(file));
        if (!picture.Image.isNull()) label->setPixmap(QPixmap::fromImage(picture.Image));
    }
}

void TPMonitor::ConnectSlots() {
    // A wheel notch passing over an address box does not move its slot to
    // another station.
    auto* wheel = new WheelGuard(this);
    // Slot 0's menu item is found as "Device01" and slot 2's as "Device21": the slot number comes
    // before the trailing 1. The Tag set here is what eventFilter reads back from an address
    // panel.
    for (int slot = 0; slot < SlotCount; ++slot) {
        auto* button = SlotControl<QPushButton>("RunBt%1", slot);
        auto* item = findChild<QAction*>(QStringLiteral("Device%1").arg(slot) + QLatin1Char('1'));
        auto* address = SlotControl<QSpinBox>("ComAddr%1", slot);
        auto* panel = SlotControl<QLabel>("Adr%1Lb", slot);
        item->setProperty("Tag", slot);
        panel->setProperty("Tag", slot);
        // The run button and its menu item reach the same handler.
        connect(button, &QPushButton::clicked, this, [this, slot] { RunBt0Click(slot); });
        connect(item, &QAction::triggered, this, [this, slot] { RunBt0Click(slot); });
        connect(address, &QSpinBox::valueChanged, this, [this, slot] { ComAddr0Change(slot); });
        wheel->Guard(*address);
        panel->installEventFilter(this);
    }
}

bool TPMonitor::eventFilter(QObject* Watched, QEvent* Event) {
    // When the writes handle a bit panel's release, the checks below are skipped, but the event
    // still goes on to the base filter and is not consumed.
    if (WritesEvent(Watched, Event)) return QMainWindow::eventFilter(Watched, Event);
    if (Event->type() == QEvent::MouseButtonDblClick && Watched == ui_->FWVersion) {
        FWVersionDblClick();
    } else if (Event->type() == QEvent::MouseButtonRelease) {
        if (Watched == ui_->PassLb)
            PassLbClick();
        else if (Watched->objectName().startsWith(QLatin1String("Adr")))
            Adr0LbClick(Watched->property("Tag").toInt());
    }
    return QMainWindow::eventFilter(Watched, Event);
}

// Hides the version label and puts focus in the code field beneath it; a click on PassLb shows the
// version again.
void TPMonitor::FWVersionDblClick() {
    ui_->FWVersion->hide();
    ui_->PassEdit->setFocus();
}

void TPMonitor::PassLbClick() { ui_->FWVersion->show(); }

void TPMonitor::PassEditKeyPress() { panel_->Apply(PassEditEnter(state_, ui_->PassEdit->text().toStdString())); }

void TPMonitor::ComPort1Trigger(TCustomComPort&, uint16_t Msg, uint16_t TriggerHandle, uint16_t Data) {
    Guarded([&] { engine_.Requests.ComPort1Trigger(Msg, TriggerHandle, Data); });
}

void TPMonitor::RunBt0Click(int Tag) {
    Guarded([&] { engine_.Slots.RunBt0Click(Tag); });
}

void TPMonitor::ComAddr0Change(int Tag) {
    Guarded([&] { engine_.Slots.ComAddr0Change(Tag); });
}

void TPMonitor::Adr0LbClick(int Tag) {
    Guarded([&] { engine_.Slots.Adr0LbClick(Tag); });
}

void TPMonitor::FormShow() {
    engine_.Requests.FormShow();
    // Opened again, nothing of a controller shown before stays.
    CallHook(Hooks.ApplyModelLayout);
}

void TPMonitor::FormClose() {
    // The slots are shut under Guarded, so the password dialog is dismissed even when that step
    // threw and the error was shown.
    Guarded([&] { engine_.Slots.FormClose(); });
    writes_->Password.Dismiss();
}

void TPMonitor::Close2Click() { engine_.Requests.Close2Click(); }

void TPMonitor::Timer1Timer() {
    // With no slot running the timer stops itself and samples nothing; EnableTrendTimer starts it
    // again.
    if (state_.RunningCount == 0) {
        Timer1->stop();
        return;
    }
    // A sample may ask for no drawing, a full redraw or one step. The trend advances after every
    // sample, whether or not anything was drawn.
    const TrendDraw draw = SampleTrend(state_);
    if (draw != TrendDraw::None) DrawTrend(draw == TrendDraw::Full);
    AdvanceTrend(state_);
}

void TPMonitor::DrawTrend(bool Full) {
    const int slot = state_.SelectedSlot;
    // With no valid selected slot nothing is drawn, and DrawIme keeps its last picture.
    if (!IsSlot(slot)) return;
    if (Full)
        trend_.DrawTrendFull(state_.Trend, slot);
    else
        trend_.DrawTrendStep(state_.Trend, slot);
    page_->DrawIme->setPixmap(QPixmap::fromImage(trend_.Image()));
}

void TPMonitor::RECORD1Click() {
    const ViewChange view = ShowRecordView(state_);
    panel_->Apply(view.Changes);
    // The record view's panel changes are applied before its trend is drawn in full.
    if (view.DrawTrend) DrawTrend(true);
}

void TPMonitor::SETTING1Click() { panel_->Apply(ShowSettingView(state_)); }

void TPMonitor::RampSoakprogram1Click() {
    // Does nothing until the application has set the callback.
    if (ShowRampSoakWindow) ShowRampSoakWindow();
}

void TPMonitor::LevelAndHideClick() {
    if (ShowLevelAndHideWindow) ShowLevelAndHideWindow();
}

void TPMonitor::showEvent(QShowEvent* Event) {
    QMainWindow::showEvent(Event);
    // Only a show the program asks for runs FormShow; a spontaneous show from the window system,
    // such as restoring the window, does not.
    if (!Event->spontaneous()) FormShow();
}

void TPMonitor::closeEvent(QCloseEvent* Event) {
    // The engine's slots are closed before the base class handles the close.
    FormClose();
    QMainWindow::closeEvent(Event);
}

template <class T>
T* TPMonitor::SlotControl(const char* Name, int Slot) const {
    // An out-of-range slot gives null, which the MonitorView methods below check for; the
    // connection loops pass only slots below SlotCount.
    if (!IsSlot(Slot)) return nullptr;
    // From the table of named controls: searching the window's tree for
    // each request's counter cost more than the rest of its handling.
    return panel_->Find<T>(QString::fromLatin1(Name).arg(Slot).toStdString());
}

void TPMonitor::ShowErrMessage(const std::string& Text) { ui_->ErrMessage->setText(QString::fromStdString(Text)); }

void TPMonitor::SetErrMessageColour(uint32_t Colour) {
    PanelChanges change;
    change.TextColour("ErrMessage", Colour);
    panel_->Apply(change);
}

void TPMonitor::ShowExecCount(int Slot, uint32_t Count) {
    // Nothing is shown for an out-of-range slot.
    if (auto* label = SlotControl<QLabel>("ExecCnt%1", Slot)) label->setText(QString::number(Count));
}

void TPMonitor::ShowErrorCount(int Slot, uint32_t Count) {
    if (auto* label = SlotControl<QLabel>("ErrCnt%1", Slot)) label->setText(QString::number(Count));
}

void TPMonitor::SetRunLed(int Slot, uint32_t Colour) { panel_->Apply(::SetRunLed(Slot, Colour)); }

void TPMonitor::ShowDeviceConnection(int Slot, bool On) { panel_->Apply(::ShowDeviceConnection(Slot, On)); }

void TPMonitor::HighlightDevice(int Slot, bool On) { panel_->Apply(::HighlightDevice(Slot, On)); }

void TPMonitor::ClearDeviceSlot(int Slot) { panel_->Apply(::ClearDeviceSlot(Slot)); }

void TPMonitor::ShowSlotStopped(int Slot, const std::string& Why) { panel_->Apply(::ShowSlotStopped(Slot, Why)); }

void TPMonitor::ClearFrontPanel() { panel_->Apply(::ClearFrontPanel()); }

int TPMonitor::SlotAddressInput(int Slot) const {
    const auto* edit = SlotControl<QSpinBox>("ComAddr%1", Slot);
    // An out-of-range slot reads as address 0.
    return edit ? edit->value() : 0;
}

void TPMonitor::EnableMenu(MonitorMenu Item, bool Enabled) {
    const QString name = QString::fromLatin1(MenuName(Item));
    // The name is tried as an action first, then as a whole menu; if neither exists, nothing
    // changes.
    if (auto* action = findChild<QAction*>(name))
        action->setEnabled(Enabled);
    else if (auto* menu = findChild<QMenu*>(name))
        menu->setEnabled(Enabled);
}

void TPMonitor::CheckMenu(MonitorMenu Item, bool Checked) {
    if (auto* action = findChild<QAction*>(QString::fromLatin1(MenuName(Item)))) action->setChecked(Checked);
}

void TPMonitor::ShowProgress(bool Visible) {
    ui_->ProgressBar->setVisible(Visible);
    ui_->ProgressLb->setVisible(Visible);
}

void TPMonitor::SetProgress(int Permille) { ui_->ProgressBar->setValue(Permille); }

void TPMonitor::ShowParameterPanel() { page_->ParaPL->show(); }

void TPMonitor::EnableTrendTimer(bool On) {
    if (On)
        Timer1->start();
    else
        Timer1->stop();
}

void TPMonitor::TellUser(const std::string& Text, const std::string& Caption) {
    // Never from inside the port's handler: once it has returned.
    QMetaObject::invokeMethod(
        this,
        [this, text = QString::fromStdString(Text), caption = QString::fromStdString(Caption)] {
            // Text and caption were copied into the queued call, so the caller's strings need not
            // outlive it. An empty caption uses ShowMessage's form without one.
            if (caption.isEmpty())
                ShowMessage(this, text);
            else
                ShowMessage(this, text, caption);
        },
        Qt::QueuedConnection);
}

// Reported against the number ComPort1 has when the error is shown.
void TPMonitor::ShowPortError(const std::exception& Error) { ::ShowPortError(link_, ComPort1.ComNumber(), Error); }

void TPMonitor::CloseWindow() { close(); }
