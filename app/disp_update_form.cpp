/*
 * Shows a borderless, always-on-top two-line message chosen from a table by DispMode. Timed
 * entries close through a one-shot timer, and the one untimed entry shows Button1 and waits for
 * it. FormShow runs on each non-spontaneous show. It scales the layout, fills the lines, widens
 * the box for long text and centres it on its owner's window. reject sends Escape and the window's
 * close through the button, so a timed box stays for its full time.
 */
#include "app/disp_update_form.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <iterator>

#include "app/message_strings.h"
#include "app/scaling.h"
#include "ui_disp_update_form.h"

namespace {
// The layout width the form's geometry is scaled against.
constexpr int LayoutScaleBase = 384;

struct MessageKind {
    int mode;
    const char* firstLine;
    const char* secondLine;
    int closeAfterMs;  // 0: closed by its button
};

// A DispMode not in the table keeps the layout's texts and starts no timer.
constexpr MessageKind MessageKinds[] = {
    {0, MsgReadyToUpdate, MsgWaitReinitial, 3000},
    {251, MsgAutoSyncSuccess, MsgConnectForAutoSync, 3000},
    {252, MsgChangingProtocol, MsgPleaseWait, 500},
    {254, MsgUpdateSuccess, MsgEnjoyNewFirmware, 2500},
    {255, MsgUpdateSuccess, MsgRepowerToEnable, 0},
};
}  // namespace

TDISPUPDATE::TDISPUPDATE(int DispMode, QWidget* Parent)
    : QDialog(Parent), DispMode(DispMode), ui_(std::make_unique<Ui::DispUpdateForm>()) {
    ui_->setupUi(this);

    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    CloseTimer = new QTimer(this);
    CloseTimer->setObjectName("CloseTimer");
    CloseTimer->setSingleShot(true);
    connect(CloseTimer, &QTimer::timeout, this, &TDISPUPDATE::CloseMessage);
    connect(ui_->Button1, &QPushButton::clicked, this, &TDISPUPDATE::Button1Click);
}

TDISPUPDATE::~TDISPUPDATE() = default;

void TDISPUPDATE::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    if (!Event->spontaneous()) FormShow();
}

void TDISPUPDATE::FormShow() {
    const int layoutWidth = width();
    ScaleBy(*this, layoutWidth, LayoutScaleBase);
    // The size after ScaleBy is multiplied again by the same ratio; at a layout width of 384 it
    // stays as it is.
    resize(qRound(double(width()) * layoutWidth / LayoutScaleBase),
           qRound(double(height()) * layoutWidth / LayoutScaleBase));

    const auto kind = std::find_if(std::begin(MessageKinds), std::end(MessageKinds),
                                   [this](const MessageKind& k) { return k.mode == DispMode; });
    if (kind != std::end(MessageKinds)) {
        ui_->PWRLB1->setText(QString::fromUtf8(kind->firstLine));
        ui_->PWRLB2->setText(QString::fromUtf8(kind->secondLine));
        // Only mode 255 has no time and so shows the button.
        ui_->Button1->setVisible(kind->closeAfterMs == 0);
        if (kind->closeAfterMs == 0) {
            ui_->Button1->setFocus();
        } else {
            CloseTimer->start(kind->closeAfterMs);
        }
    }
    // Run after the texts are set, because each label's size hint depends on its text.
    FitTexts();
    // Centred last, so that the width FitTexts added is counted.
    if (QWidget* owner = parentWidget()) move(owner->window()->geometry().center() - rect().center());
}

// A label 200 wide whose text needs 230 gives extra = 30: both labels and the box grow by 30, and
// the button shifts 15 to stay centred.
void TDISPUPDATE::FitTexts() {
    int extra = 0;
    for (const QLabel* line : {ui_->PWRLB1, ui_->PWRLB2})
        extra = std::max(extra, line->sizeHint().width() - line->width());
    if (extra <= 0) return;
    for (QLabel* line : {ui_->PWRLB1, ui_->PWRLB2}) line->resize(line->width() + extra, line->height());
    ui_->Button1->move(ui_->Button1->x() + extra / 2, ui_->Button1->y());
    resize(width() + extra, height());
}

void TDISPUPDATE::Button1Click() { accept(); }

void TDISPUPDATE::reject() {
    // With the button hidden, Escape does nothing and the timer alone closes the box.
    if (!ui_->Button1->isHidden()) Button1Click();
}

void TDISPUPDATE::CloseMessage() { accept(); }
