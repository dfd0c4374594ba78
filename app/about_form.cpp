#include "app/about_form.h"

#include <QPushButton>
#include <QShowEvent>

#include "app/scaling.h"
#include "ui_about_form.h"

namespace {
constexpr int DesignWidth = 282;
}

TABOUT::TABOUT(QWidget* parent) : QDialog(parent) {
    Ui::AboutForm ui;
    ui.setupUi(this);
    Panel1 = ui.Panel1;
    ProductName = ui.ProductName;
    Version = ui.Version;
    OKButton = ui.OKButton;
    // Title bar with the system menu only, above the other windows.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TABOUT::FormShow() { ScaleBy(*this, width(), DesignWidth); }

void TABOUT::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    if (!Event->spontaneous()) FormShow();
}
