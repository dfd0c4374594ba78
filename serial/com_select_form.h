#pragma once
// The dialog that asks for a port when a port is opened without a number:
// it lists the serial ports that exist, COM1 to COM50.
#include <QDialog>
#include <QString>

#include <cstdint>

class PortCatalog;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

// Whether COM n exists: it opens, or another program or component holds it.
bool IsPortAvailable(uint32_t n);

class TComSelectForm : public QDialog {
    Q_OBJECT
public:
    explicit TComSelectForm(QWidget* parent = nullptr);

    // The selected entry's port name ("COM3"); empty when there is none.
    QString SelectedCom() const;
    // The selected entry's port number; 0 when there is none.
    int32_t SelectedComNum() const;

    QLabel* Label1;
    QLabel* Label2;
    QFrame* Bevel1;
    QComboBox* PortsComboBox;
    QPushButton* OkBtn;
    QPushButton* AbortBtn;

private:
    void FormCreate();
};

// Makes the dialog the port component's way of asking for a port.
void InstallPortChooser();
