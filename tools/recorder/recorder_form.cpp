/*
 * Builds and runs the recorder window. The constructor fills the background and display-mode
 * choices from RecorderState, colours the device panels, connects the controls, and attaches the
 * window to the port router as the Recorder tool; the destructor detaches it. Show, resize and
 * close keep the scaled layout, the chart geometry and the saved choices in step with the shared
 * state. Device-panel presses and LoopCnt key releases come in through the event filter.
 * RecorderChart draws the picture, and this code only asks for a repaint through ChartChanged.
 */
#include "tools/recorder/recorder_form.h"

#include <QColor>
#include <QKeyEvent>
#include <QPalette>
#include <QPixmap>
#include <QShowEvent>

#include <array>

#include "app/message_box.h"
#include "app/message_strings.h"
#include "app/port_error.h"
#include "app/scaling.h"
#include "serial/com_port.h"
#include "tools/recorder/chart_box.h"
#include "tools/recorder/recorder_colours.h"
#include "tools/recorder/sweep.h"
#include "ui_recorder_form.h"

namespace {
// The window's height that its layout is drawn for.
constexpr int DesignHeight = 600;
// The DisplayMd entry for a fixed scale; entry 0 is automatic scaling.
constexpr int FixMode = 1;
// The standard colours offered for the background, in their order; from
// the ninth on they are light, and the axes and labels go black on them.
constexpr int FirstLightColour = 8;
// The combo box entries are added in this order, so BGColorChange can use a combo index directly
// as an index here.
const std::array<std::pair<const char*, QColor>, 16> kBackgrounds = {{
    {"Black", QColor(0, 0, 0)},
    {"Maroon", QColor(128, 0, 0)},
    {"Green", QColor(0, 128, 0)},
    {"Olive", QColor(128, 128, 0)},
    {"Navy", QColor(0, 0, 128)},
    {"Purple", QColor(128, 0, 128)},
    {"Teal", QColor(0, 128, 128)},
    {"Gray", QColor(128, 128, 128)},
    {"Silver", QColor(192, 192, 192)},
    {"Red", QColor(255, 0, 0)},
    {"Lime", QColor(0, 255, 0)},
    {"Yellow", QColor(255, 255, 0)},
    {"Blue", QColor(0, 0, 255)},
    {"Fuchsia", QColor(255, 0, 255)},
    {"Aqua", QColor(0, 255, 255)},
    {"White", QColor(255, 255, 255)},
}};

// A 12-pixel square icon in the entry's colour.
QIcon Swatch(const QColor& Colour) {
    QPixmap picture(12, 12);
    picture.fill(Colour);
    return QIcon(picture);
}
}  // namespace

TPRecord::TPRecord(const ToolLinks& Links, RecorderState& State, QWidget* Parent)
    : QDialog(Parent), ui_(std::make_unique<Ui::RecorderForm>()), links_(Links), s_(State), chart_(State, *this) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Window);
    setWindowState(Qt::WindowMaximized);
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Ui::RecorderForm& u = *ui_;
    for (const auto& [name, colour] : kBackgrounds) u.BGColor->addItem(Swatch(colour), QString::fromLatin1(name));
    // The entry matching the saved colour becomes current; with no match, the first entry added
    // stays current.
    for (size_t i = 0; i < kBackgrounds.size(); ++i)
        if (kBackgrounds[i].second == s_.RecBackColor) u.BGColor->setCurrentIndex(static_cast<int>(i));
    u.DisplayMd->setCurrentIndex(s_.RecAutoScale ? 0 : FixMode);
    // Called directly because the signal connections are made only further down, so this
    // setCurrentIndex reaches no slot.
    DisplayMdChange();
    u.SaveBt->setChecked(s_.RecSaveOn);
    ShowChoices();
    design_ = std::make_unique<DesignLayout>(*this);

    for (int d = 0; d < RecDevices; ++d) {
        QLabel* panel = findChild<QLabel*>(QStringLiteral("DevicePL%1").arg(d));
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, DeviceColour(d));
        // Text is black on a light panel (lightness above 140) and white otherwise, so the device
        // number stays readable.
        p.setColor(QPalette::WindowText, DeviceColour(d).lightness() > 140 ? Qt::black : Qt::white);
        panel->setPalette(p);
        // eventFilter reads Tag back as the device index of a pressed panel.
        panel->setProperty("Tag", d);
        panel->installEventFilter(this);
    }
    SetPanelColour(*u.BackGndP, RecIdleColour);
    u.LoopCnt->installEventFilter(this);
    connect(u.StartBt, &QPushButton::clicked, this, &TPRecord::StartBtClick);
    connect(u.ExitBt3, &QPushButton::clicked, this, &TPRecord::ExitBt3Click);
    connect(u.SampleTime, &QSpinBox::valueChanged, this, &TPRecord::SampleTimeChange);
    connect(u.DisplayMd, &QComboBox::currentIndexChanged, this, &TPRecord::DisplayMdChange);
    connect(u.BGColor, &QComboBox::activated, this, &TPRecord::BGColorChange);
    connect(u.SaveBt, &QPushButton::clicked, this, &TPRecord::SaveBtClick);
    connect(u.RePlayBt, &QPushButton::clicked, this, &TPRecord::RePlayBtClick);
    // One slot serves all three buttons, and the captured button tells PlayBtClick which one was
    // pressed.
    for (QPushButton* b : {u.PlayBt, u.PauseBt, u.StopBt})
        connect(b, &QPushButton::clicked, this, [this, b] { PlayBtClick(b); });
    connect(u.TrackBar, &QSlider::valueChanged, this, &TPRecord::TrackBarChange);
    connect(&Timer1, &QTimer::timeout, this, &TPRecord::Timer1Timer);
    u.RecdIme->Show(&chart_.Image());
    // From here on the router may call ReplyDone or PortGone; the destructor detaches before any
    // member goes.
    links_.Router.Attach(Port1Tool::Recorder, *this);
}

TPRecord::~TPRecord() { links_.Router.Detach(Port1Tool::Recorder); }

void TPRecord::PortGone() {
    ShowPortGone(links_.State, links_.Port1.ComNumber());
    ClearFailures(s_);
    StopRecording();
}

void TPRecord::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    // Only a show requested by the program resets the window; a show sent by the window system
    // leaves it as it is.
    if (!Event->spontaneous()) FormShow();
}

void TPRecord::FormShow() {
    Timer1.stop();
    // Each reopening shows every trace again and drops any pending delayed jump.
    s_.RecShown.fill(true);
    s_.TrendRedrawFlag = false;
    FitLayout();
    ColourAddressBoxes();
}

void TPRecord::resizeEvent(QResizeEvent* Event) {
    QDialog::resizeEvent(Event);
    FitLayout();
}

void TPRecord::FitLayout() {
    // FitRatio yields a scale m/d from the window size and the design size, whose height is fixed
    // at 600.
    const auto [m, d] = FitRatio(size(), QSize(design_->Extent().width(), DesignHeight));
    design_->ScaleTo(m, d);
    // The rings are indexed by the plot's columns: they stay while in use.
    if (s_.RecRecording || s_.RecPlaying) return;
    // Example: m/d = 3/2 gives the chart a geometry for a 900-pixel height.
    chart_.SetGeometry(RecorderGeometry(DesignHeight * m / d));
    ChartChanged();
}

bool TPRecord::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::MouseButtonPress && Watched->objectName().startsWith(QStringLiteral("DevicePL"))) {
        DevicePL0Click(Watched->property("Tag").toInt());
        // The press is consumed so the label does not handle it as well.
        return true;
    }
    if (Watched == ui_->LoopCnt && Event->type() == QEvent::KeyRelease)
        LoopCntKeyUp(static_cast<QKeyEvent*>(Event)->key());
    return QDialog::eventFilter(Watched, Event);
}

void TPRecord::ChartChanged() { ui_->RecdIme->update(); }

void TPRecord::ColourAddressBoxes() {
    for (int d = 0; d < RecDevices; ++d)
        SetDeviceColor(d, s_.RecShown[static_cast<size_t>(d)] ? RecShownColour : RecHiddenColour);
}

void TPRecord::SetDeviceColor(int Device, const QColor& Colour) {
    QSpinBox* box = findChild<QSpinBox*>(QStringLiteral("ComAddr%1").arg(Device));
    QPalette p = box->palette();
    // Base is the colour of the spin box's entry field.
    p.setColor(QPalette::Base, Colour);
    box->setPalette(p);
}

void TPRecord::ShowChoices() {
    for (int d = 0; d < RecDevices; ++d)
        findChild<QSpinBox*>(QStringLiteral("ComAddr%1").arg(d))->setValue(s_.RecBoxAddress[static_cast<size_t>(d)]);
    ui_->SampleTime->setValue(s_.RecSampleTime);
    // Called directly because setValue emits nothing when the value does not change.
    SampleTimeChange();
}

void TPRecord::KeepChoices() {
    for (int d = 0; d < RecDevices; ++d)
        s_.RecBoxAddress[static_cast<size_t>(d)] =
            static_cast<uint8_t>(findChild<QSpinBox*>(QStringLiteral("ComAddr%1").arg(d))->value());
    // Only the addresses and sample time are stored back; RecAddress is left untouched.
    s_.RecSampleTime = ui_->SampleTime->value();
}

void TPRecord::ClearSampleTexts() {
    ui_->ErrMess->clear();
    ui_->RecTime->clear();
    // An empty text is passed for each device so its value box shows nothing.
    for (int d = 0; d < RecDevices; ++d) ShowPv(d, "");
}

void TPRecord::ReadAddressBoxes() {
    for (int d = 0; d < RecDevices; ++d)
        s_.RecAddress[static_cast<size_t>(d)] =
            static_cast<uint8_t>(findChild<QSpinBox*>(QStringLiteral("ComAddr%1").arg(d))->value());
}

void TPRecord::UpdateTraceVisible() { chart_.UpdateTraceVisible(); }

void TPRecord::ResetPlot() {
    // What an earlier recording or replay left in a slot shows no more.
    chart_.Restart();
    ChartChanged();
    ui_->MaxScale->setEnabled(false);
    ui_->MinScale->setEnabled(false);
}

void TPRecord::PlotNewestSample() {
    chart_.PlotNewestSample();
    ChartChanged();
}

void TPRecord::DevicePL0Click(int Device) {
    const auto d = static_cast<size_t>(Device);
    // The addresses are refreshed from the boxes only for devices not yet dropped, so a dropped
    // device keeps the address it had when it was dropped.
    for (int k = 0; k < RecDevices; ++k)
        if (s_.RecDroppedAt[static_cast<size_t>(k)] == -1)
            s_.RecAddress[static_cast<size_t>(k)] =
                static_cast<uint8_t>(findChild<QSpinBox*>(QStringLiteral("ComAddr%1").arg(k))->value());
    // A slot whose address is 0 cannot be toggled.
    if (s_.RecAddress[d] == 0) return;
    s_.RecShown[d] = !s_.RecShown[d];
    SetDeviceColor(Device, s_.RecShown[d] ? RecShownColour : RecHiddenColour);
    UpdateTraceVisible();
    const bool replaying = ui_->RePlayBt->isChecked();
    // Outside recording and replay, only the box colour and trace visibility change; nothing is
    // redrawn.
    if (!s_.RecRecording && !replaying) return;
    // With no trend shown yet, only the axes are drawn; while recording, the whole chart is
    // redrawn from the rings; in replay, the chart is rebuilt up to the record number in LoopCnt.
    if (!s_.TrendShown)
        chart_.DrawAxes();
    else if (s_.RecRecording)
        chart_.RedrawAll();
    else
        SeekReplay();
    ChartChanged();
}

void TPRecord::DisplayMdChange() {
    const bool fix = ui_->DisplayMd->currentIndex() == FixMode;
    s_.RecAutoScale = !fix;
    ui_->MaxScale->setEnabled(fix);
    ui_->MinScale->setEnabled(fix);
}

void TPRecord::BGColorChange() {
    const int k = ui_->BGColor->currentIndex();
    // -1 means no entry is current; kBackgrounds must not be indexed with it.
    if (k < 0) return;
    s_.RecBackColor = kBackgrounds[static_cast<size_t>(k)].second;
    // Example: Silver at index 8 gets black axes and labels, and Gray at index 7 gets white.
    s_.RecForeColor = k >= FirstLightColour ? QColor(Qt::black) : QColor(Qt::white);
    // A replay with a file loaded is rebuilt at its current record so the traces reappear on the
    // new background.
    if (ui_->RePlayBt->isChecked() && replayFile_)
        SeekReplay();
    else if (s_.TrendShown)
        chart_.RedrawAll();
    else
        chart_.DrawAxes();
    ChartChanged();
}

std::string TPRecord::MaxScaleText() const { return ui_->MaxScale->text().toStdString(); }
std::string TPRecord::MinScaleText() const { return ui_->MinScale->text().toStdString(); }

void TPRecord::ShowScale(const std::string& Max, const std::string& Min) {
    ui_->MaxScale->setText(QString::fromStdString(Max));
    ui_->MinScale->setText(QString::fromStdString(Min));
}

void TPRecord::ShowAutoMode() { ui_->DisplayMd->setCurrentIndex(0); }

void TPRecord::ShowPv(int Device, const std::string& Text) {
    findChild<QLineEdit*>(QStringLiteral("PV%1").arg(Device))->setText(QString::fromStdString(Text));
}

void TPRecord::ShowSampleTime(const std::string& Text) { ui_->RecTime->setText(QString::fromStdString(Text)); }

// The sample-time edit is visible only while SampleTime is 0.
void TPRecord::SampleTimeChange() { ui_->SampleEdit->setVisible(ui_->SampleTime->value() == 0); }

void TPRecord::ExitBt3Click() { close(); }

void TPRecord::keyPressEvent(QKeyEvent* Event) {
    // Esc is swallowed while recording, so it never reaches reject.
    if (Event->key() == Qt::Key_Escape && s_.RecRecording) return;
    QDialog::keyPressEvent(Event);
}

void TPRecord::reject() {
    // Cancel leaves the window open and the recording running.
    if (s_.RecRecording && !AskOkCancel(this, QString::fromUtf8(MsgStopRecordingToClose))) return;
    QDialog::reject();
}

void TPRecord::done(int Result) {
    // The timer stops first so that no tick runs while the recording is being ended.
    Timer1.stop();
    s_.RecPlaying = false;
    if (s_.RecRecording) ClearFailures(s_);
    StopRecording();
    // The choices are stored after StopRecording, from the boxes as they now stand.
    KeepChoices();
    QDialog::done(Result);
}
