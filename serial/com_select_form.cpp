/*
 * Lists the serial ports that exist in a dialog by trying to open each of numbers 1 to 50 with a
 * throwaway dispatcher, and closes each one again at once. A port that opens is listed, and so is
 * one refused with access denied. Each entry shows the port name and its device path and keeps the
 * name as its data. The chosen number is read back from that name. InstallPortChooser makes the
 * dialog, shown modally, the component's way of asking for a port, and cancelling gives 0.
 */
#include "serial/com_select_form.h"

#include <QComboBox>
#include <QPushButton>
#include <QStyle>

#include "platform/port_catalog.h"
#include "serial/com_port.h"
#include "serial/error_codes.h"
#include "serial/posix_dispatcher.h"
#include "ui_com_select_form.h"

namespace {
// FormCreate probes port numbers from 1 up to this number.
constexpr uint32_t HighestListedPort = 50;

// A port that exists but is held elsewhere is still offered: the user may
// free it before the open is retried.
constexpr bool ShowPortsInUse = true;

// Number 0, and a number with no device path, count as absent before any open is tried.
bool IsPortAvailable(uint32_t n, const PortCatalog& Catalog) {
    if (n == 0) return false;
    const std::string path = Catalog.PathOf(n);
    if (path.empty()) return false;
    TPosixDispatcher probe(nullptr);
    // The probe opens at 9600 baud, no parity, 8 data bits, 1 stop bit and 64-byte buffers, and
    // closes again at once when the open succeeds.
    const int32_t rc = probe.InitPort(path, 9600, 0, 8, 1, 64, 64, OptDtrOn | OptRtsOn);
    if (rc >= 0) {
        probe.DonePort();
        return true;
    }
    return ShowPortsInUse && rc == secAccessDenied;
}

uint16_t ChoosePort() {
    TComSelectForm form;
    // A cancelled or closed dialog gives 0.
    if (form.exec() != QDialog::Accepted) return 0;
    return static_cast<uint16_t>(form.SelectedComNum());
}
}  // namespace

// This overload reads the system catalog on every call; FormCreate reads it only once for all its
// numbers.
bool IsPortAvailable(uint32_t n) { return IsPortAvailable(n, PortCatalog::FromSystem()); }

TComSelectForm::TComSelectForm(QWidget* parent) : QDialog(parent) {
    Ui::ComSelectForm ui;
    ui.setupUi(this);
    Label1 = ui.Label1;
    Label2 = ui.Label2;
    Bevel1 = ui.Bevel1;
    PortsComboBox = ui.PortsComboBox;
    OkBtn = ui.OkBtn;
    AbortBtn = ui.AbortBtn;
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    OkBtn->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    AbortBtn->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    FormCreate();
}

void TComSelectForm::FormCreate() {
    const PortCatalog catalog = PortCatalog::FromSystem();
    for (uint32_t n = 1; n <= HighestListedPort; ++n) {
        if (!IsPortAvailable(n, catalog)) continue;
        const QString name = QString::fromStdString(ComName(static_cast<uint16_t>(n)));
        // The visible text is the name plus its path, while the item data holds the name alone,
        // which SelectedCom returns.
        PortsComboBox->addItem(QStringLiteral("%1  (%2)").arg(name, QString::fromStdString(catalog.PathOf(n))),
                               name);
    }
    PortsComboBox->setCurrentIndex(PortsComboBox->count() > 0 ? 0 : -1);
    // With nothing to choose, OK would return no port at all.
    OkBtn->setEnabled(PortsComboBox->count() > 0);
}

QString TComSelectForm::SelectedCom() const { return PortsComboBox->currentData().toString(); }

// Drops the first three characters and parses the rest: "COM12" gives 12, and an empty selection
// gives 0.
int32_t TComSelectForm::SelectedComNum() const { return SelectedCom().mid(3).toInt(); }

void InstallPortChooser() { SetPortPrompt(&ChoosePort); }
