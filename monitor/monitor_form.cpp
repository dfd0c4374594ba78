#include "monitor/monitor_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>

#include <exception>
#include <initializer_list>
#include <utility>

#include "app/link_state.h"
#include "app/message_box.h"
#include "app/message_strings.h"
#include "monitor/monitor_form_buffer.h"
#include "platform/exception_display.h"
#include "ui_monitor_form.h"

namespace {
constexpr int TrendSampleMs = 1000;

QColor FromBgr(uint32_t Colour) {
    return QColor(static_cast<int>(Colour & 0xFF), static_cast<int>(Colour >> 8 & 0xFF),
                  static_cast<int>(Colour >> 16 & 0xFF));
}

void SetBackground(QWidget* W, uint32_t Colour) {
    if (!W) return;
    QPalette palette = W->palette();
    palette.setColor(QPalette::Window, FromBgr(Colour));
    W->setPalette(palette);
    W->setAutoFillBackground(true);
}

// The front panel as it is cleared: texts emptied, lamps off, panels hidden.
constexpr const char* FrontPanelTexts[] = {"PVDisp", "SVDisp"};
constexpr const char* FrontPanelLamps[] = {"ATLED", "O1LED", "O2LED", "ALM1LED", "ALM2LED", "ALM3LED", "DegC", "DegF"};
constexpr const char* FrontPanelHidden[] = {"ParaPL", "DrawIme", "O1Lb", "O2Lb", "Out1Qty", "Out2Qty"};
}  // namespace

template <class F>
void TPMonitor::Guarded(F&& Handler) {
    try {
        Handler();
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

TPMonitor::TPMonitor(MonitorState& State, LinkState& Link, LinkArbiter& Arbiter, QWidget* parent)
    : QMainWindow(parent),
      ui_(std::make_unique<Ui::PMonitor>()),
      state_(State),
      line_(ComPort1, Arbiter, Link.Settings),
      gap_([this] { Guarded([this] { engine_.Requests.GapElapsed(); }); }),
      engine_(State, Link.Settings, line_, gap_, *this, Hooks) {
    ui_->setupUi(this);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(TrendSampleMs);
    // The monitor's port opens only through the link arbiter, never by
    // itself behind it.
    ComPort1.AutoOpen = false;
    ComPort1.SetOnTrigger([this](TCustomComPort& CP, uint16_t Msg, uint16_t TriggerHandle, uint16_t Data) {
        ComPort1Trigger(CP, Msg, TriggerHandle, Data);
    });
    connect(ui_->Close2, &QAction::triggered, this, &TPMonitor::Close2Click);
    connect(ui_->MenuLevelHide, &QAction::triggered, this, &TPMonitor::LevelAndHideClick);
    ConnectSlots();
    ConnectBufferMenus(Link.Settings);
}

TPMonitor::~TPMonitor() = default;

void TPMonitor::ConnectSlots() {
    for (int slot = 0; slot < SlotCount; ++slot) {
        auto* button = SlotControl<QPushButton>("RunBt%1", slot);
        auto* item = findChild<QAction*>(QStringLiteral("Device%1").arg(slot) + QLatin1Char('1'));
        auto* address = SlotControl<QSpinBox>("ComAddr%1", slot);
        auto* panel = SlotControl<QLabel>("Adr%1Lb", slot);
        for (QObject* control : std::initializer_list<QObject*>{button, item, address, panel})
            control->setProperty("Tag", slot);
        connect(button, &QPushButton::clicked, this, [this, slot] { RunBt0Click(slot); });
        connect(item, &QAction::triggered, this, [this, slot] { RunBt0Click(slot); });
        connect(address, &QSpinBox::valueChanged, this, [this, slot] { ComAddr0Change(slot); });
        panel->installEventFilter(this);
    }
}

bool TPMonitor::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::MouseButtonRelease && Watched->objectName().endsWith(QLatin1String("Lb")))
        Adr0LbClick(Watched->property("Tag").toInt());
    return QMainWindow::eventFilter(Watched, Event);
}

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

void TPMonitor::LevelAndHideClick() {
    if (showMenuEditor_) showMenuEditor_();
}

void TPMonitor::FormShow() { engine_.Requests.FormShow(); }

void TPMonitor::FormClose() {
    Guarded([&] { engine_.Slots.FormClose(); });
}

void TPMonitor::Close2Click() { engine_.Requests.Close2Click(); }

void TPMonitor::showEvent(QShowEvent* Event) {
    QMainWindow::showEvent(Event);
    if (!Event->spontaneous()) FormShow();
}

void TPMonitor::closeEvent(QCloseEvent* Event) {
    FormClose();
    QMainWindow::closeEvent(Event);
}

template <class T>
T* TPMonitor::SlotControl(const char* Name, int Slot) const {
    if (!IsSlot(Slot)) return nullptr;
    return findChild<T*>(QString::fromLatin1(Name).arg(Slot));
}

void TPMonitor::ShowErrMessage(const std::string& Text) { ui_->ErrMessage->setText(QString::fromStdString(Text)); }

void TPMonitor::SetErrMessageColour(uint32_t Colour) {
    QPalette palette = ui_->ErrMessage->palette();
    palette.setColor(QPalette::WindowText, FromBgr(Colour));
    ui_->ErrMessage->setPalette(palette);
}

void TPMonitor::ShowExecCount(int Slot, uint32_t Count) {
    if (auto* label = SlotControl<QLabel>("ExecCnt%1", Slot)) label->setText(QString::number(Count));
}

void TPMonitor::ShowErrorCount(int Slot, uint32_t Count) {
    if (auto* label = SlotControl<QLabel>("ErrCnt%1", Slot)) label->setText(QString::number(Count));
}

void TPMonitor::SetRunLed(int Slot, uint32_t Colour) { SetBackground(SlotControl<QWidget>("RunLED%1", Slot), Colour); }

void TPMonitor::ShowDeviceConnection(int Slot, bool On) {
    if (!IsSlot(Slot)) return;
    SetRunLed(Slot, On ? ColourGreen : ColourGrey);
    SetBackground(SlotControl<QWidget>("Adr%1Lb", Slot), On ? ColourSkyBlue : ColourGrey);
    if (auto* button = SlotControl<QPushButton>("RunBt%1", Slot))
        button->setText(QString::fromUtf8(On ? MsgCancel : MsgConnect));
    // The DEVICE menu's items are Device01, Device11, Device21, Device31.
    if (auto* item = findChild<QAction*>(QStringLiteral("Device%1").arg(Slot) + QLatin1Char('1')))
        item->setText(QString::fromUtf8(MsgDevice) + QString::number(Slot + 1) +
                      (On ? QString::fromUtf8(MsgActive) : QString()));
}

void TPMonitor::HighlightDevice(int Slot, bool On) {
    if (!IsSlot(Slot)) return;
    SetBackground(SlotControl<QWidget>("SelPanel%1", Slot), On ? ColourYellow : ColourSilver);
    SetRunLed(Slot, ColourGreen);
}

void TPMonitor::ClearDeviceSlot(int Slot) {
    if (auto* button = SlotControl<QPushButton>("RunBt%1", Slot)) button->setText(QString::fromUtf8(MsgConnect));
}

void TPMonitor::ClearFrontPanel() {
    for (const char* name : FrontPanelTexts)
        if (auto* text = findChild<QLabel*>(QString::fromLatin1(name))) text->clear();
    for (const char* name : FrontPanelLamps) SetBackground(findChild<QWidget*>(QString::fromLatin1(name)), ColourGrey);
    for (const char* name : FrontPanelHidden)
        if (auto* panel = findChild<QWidget*>(QString::fromLatin1(name))) panel->hide();
}

int TPMonitor::SlotAddressInput(int Slot) const {
    const auto* edit = SlotControl<QSpinBox>("ComAddr%1", Slot);
    return edit ? edit->value() : 0;
}

void TPMonitor::EnableMenu(MonitorMenu Item, bool Enabled) {
    const QString name = QString::fromLatin1(MenuName(Item));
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

void TPMonitor::ShowParameterPanel() {
    if (auto* panel = findChild<QWidget*>(QStringLiteral("ParaPL"))) panel->show();
}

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
            if (caption.isEmpty())
                ShowMessage(this, text);
            else
                ShowMessage(this, text, caption);
        },
        Qt::QueuedConnection);
}

void TPMonitor::CloseWindow() { close(); }
