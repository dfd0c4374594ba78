#include "app/about_form.h"

#include <QPushButton>
#include <QShowEvent>

#include "app/scaling.h"
#include "ui_about_form.h"

namespace {
constexpr int DesignWidth = 282;
}

TABOUT::TABOUT(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::AboutForm>()) {
    ui_->setupUi(this);
    // Title bar with the system menu only (whose one button on this
    // platform, as on the original's, is Close), above the other windows.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    connect(ui_->OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

TABOUT::~TABOUT() = default;

void TABOUT::FormShow() { ScaleBy(*this, width(), DesignWidth); }

void TABOUT::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    if (!Event->spontaneous()) FormShow();
}
