#include "tools/recorder/recorder_form.h"

#include <QColor>
#include <QPalette>
#include <QScreen>
#include <QShowEvent>

#include "app/scaling.h"
#include "tools/recorder/recorder_colours.h"
#include "tools/recorder/sweep.h"
#include "ui_recorder_form.h"

namespace {
// The window's height that its layout is drawn for.
constexpr int DesignHeight = 600;
}  // namespace

TPRecord::TPRecord(const ToolLinks& Links, RecorderState& State, QWidget* Parent)
    : QDialog(Parent), ui_(std::make_unique<Ui::RecorderForm>()), links_(Links), s_(State) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Window);
    setWindowState(Qt::WindowMaximized);
    Timer1.setObjectName(QStringLiteral("Timer1"));
    design_ = std::make_unique<DesignLayout>(*this);

    Ui::RecorderForm& u = *ui_;
    for (int d = 0; d < RecDevices; ++d) {
        QLabel* panel = findChild<QLabel*>(QStringLiteral("DevicePL%1").arg(d));
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, DeviceColour(d));
        p.setColor(QPalette::WindowText, DeviceColour(d).lightness() > 140 ? Qt::black : Qt::white);
        panel->setPalette(p);
    }
    SetPanelColour(*u.BackGndP, RecIdleColour);
    connect(u.StartBt, &QPushButton::clicked, this, &TPRecord::StartBtClick);
    connect(u.ExitBt3, &QPushButton::clicked, this, &TPRecord::ExitBt3Click);
    connect(u.SampleTime, &QSpinBox::valueChanged, this, &TPRecord::SampleTimeChange);
    connect(&Timer1, &QTimer::timeout, this, &TPRecord::Timer1Timer);
    links_.Router.Attach(Port1Tool::Recorder, *this);
}

TPRecord::~TPRecord() { links_.Router.Detach(Port1Tool::Recorder); }

void TPRecord::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    if (!Event->spontaneous()) FormShow();
}

void TPRecord::FormShow() {
    // A maximised window takes the screen's work area, which the window
    // system may apply only after the window is shown.
    const QScreen* where = screen();
    const QSize room = isMaximized() && where ? where->availableGeometry().size() : size();
    // By the height, as long as the layout fits the width too.
    const auto [m, d] = FitRatio(room, QSize(design_->Extent().width(), DesignHeight));
    design_->ScaleTo(m, d);
    Timer1.stop();
    ColourAddressBoxes();
}

void TPRecord::ColourAddressBoxes() {
    for (int d = 0; d < RecDevices; ++d) SetDeviceColor(d, RecShownColour);
}

void TPRecord::SetDeviceColor(int Device, const QColor& Colour) {
    QSpinBox* box = findChild<QSpinBox*>(QStringLiteral("ComAddr%1").arg(Device));
    box->setStyleSheet(QStringLiteral("QSpinBox { background-color: %1; }").arg(Colour.name()));
}

void TPRecord::SampleTimeChange() { ui_->SampleEdit->setVisible(ui_->SampleTime->value() == 0); }

void TPRecord::ExitBt3Click() { close(); }

void TPRecord::done(int Result) {
    // Closing ends the recording whole: file saved, port closed, line free.
    Timer1.stop();
    if (s_.RecRecording) {
        ClearFailures(s_);
        s_.RecRecording = false;
    }
    StopRecording();
    QDialog::done(Result);
}
