#include "app/main_form.h"

#include <QAction>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <utility>

#include "app/about_form.h"
#include "app/com_list.h"
#include "app/link_arbiter.h"
#include "app/message_box.h"
#include "app/message_strings.h"
#include "app/pictures.h"
#include "app/scaling.h"
#include "ui_main_form.h"

namespace {
// The window height that the layout is drawn for.
constexpr int DesignHeight = 658;
constexpr int RepeatInterval = 1500;
}  // namespace

TMainForm::TMainForm(LinkState& State, LinkArbiter& Arbiter, const PortCatalog& Catalog,
                     std::filesystem::path SettingsDir, QWidget* parent)
    : QMainWindow(parent), state_(State), arbiter_(Arbiter), settings_(State, std::move(SettingsDir)) {
    Ui::MainForm ui;
    ui.setupUi(this);
    PROTOCOL1 = ui.PROTOCOL1;
    PROGRAM1 = ui.PROGRAM1;
    SETPC1 = ui.SETPC1;
    KRVSET1 = ui.KRVSET1;
    MONITOR1 = ui.MONITOR1;
    RECODER1 = ui.RECODER1;
    TESTER1 = ui.TESTER1;
    FWUPDATE1 = ui.FWUPDATE1;
    EXIT1 = ui.EXIT1;
    ABOUT1 = ui.ABOUT1;
    ToolBar1 = ui.ToolBar1;
    ToolButton1 = ui.ToolButton1;
    ToolButton11 = ui.ToolButton11;
    ToolButton12 = ui.ToolButton12;
    ToolButton2 = ui.ToolButton2;
    ToolButton3 = ui.ToolButton3;
    ToolButton4 = ui.ToolButton4;
    ToolButton10 = ui.ToolButton10;
    ToolButton5 = ui.ToolButton5;
    ToolButton6 = ui.ToolButton6;
    RUR = ui.RUR;
    TESTPL = ui.TESTPL;

    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setDefaultSuffix(QStringLiteral("txt"));
    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setDefaultSuffix(QStringLiteral("rec"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(RepeatInterval);

    SetPictures();
    setWindowState(Qt::WindowMaximized);

    for (QAction* a : {SETPC1, ToolButton1}) connect(a, &QAction::triggered, this, &TMainForm::PROTOCOL1Click);
    for (QAction* a : {EXIT1, ToolButton5}) connect(a, &QAction::triggered, this, &TMainForm::EXIT1Click);
    for (QAction* a : {ABOUT1, ToolButton6}) connect(a, &QAction::triggered, this, &TMainForm::ABOUT1Click);
    SetUpTester();

    FillComList(state_, Catalog);
}

TMainForm::~TMainForm() = default;

void TMainForm::SetRunSettingsWindow(std::function<void()> Run) {
    settings_.RunSettingsWindow = std::move(Run);
    const bool present = static_cast<bool>(settings_.RunSettingsWindow);
    SETPC1->setEnabled(present);
    ToolButton1->setEnabled(present);
}

void TMainForm::SetPictures() {
    const std::pair<QAction*, QStyle::StandardPixmap> pictures[] = {
        {ToolButton1, QStyle::SP_ComputerIcon},
        {ToolButton11, QStyle::SP_DriveNetIcon},
        {ToolButton12, QStyle::SP_DialogSaveButton},
        {ToolButton2, QStyle::SP_DesktopIcon},
        {ToolButton3, QStyle::SP_FileDialogContentsView},
        {ToolButton4, QStyle::SP_CommandLink},
        {ToolButton10, QStyle::SP_BrowserReload},
        {ToolButton5, QStyle::SP_DialogCloseButton},
        {ToolButton6, QStyle::SP_MessageBoxInformation},
    };
    for (const auto& [action, picture] : pictures) action->setIcon(style()->standardIcon(picture));

    // The window is whole without its picture: a damaged one is left out.
    const JpegImage picture = LoadPicture(QStringLiteral("rur.jpg"));
    if (!picture.Image.isNull()) RUR->setPixmap(QPixmap::fromImage(picture.Image));
}

void TMainForm::FormShow() {
    // A maximised window takes the screen's work area, which the window
    // system may apply only after the window is shown.
    const QScreen* where = screen();
    state_.MainFormHeight = isMaximized() && where ? where->availableGeometry().height() : height();
    ScaleBy(*centralWidget(), state_.MainFormHeight, DesignHeight);
    ScaleTesterPanel(state_.MainFormHeight, DesignHeight);
}

void TMainForm::FormActivate() { settings_.Activate(); }

bool TMainForm::Admitted(MainEntry Entry) {
    if (EntryAccepts(Entry, arbiter_.PortOwner())) return true;
    ShowMessage(this, QString::fromUtf8(MsgComPortInUse));
    return false;
}

void TMainForm::PROTOCOL1Click() {
    if (!Admitted(MainEntry::SetPc)) return;
    settings_.RunPcSettings();
}

void TMainForm::EXIT1Click() { close(); }

void TMainForm::ABOUT1Click() {
    TABOUT about(this);
    about.exec();
}

void TMainForm::showEvent(QShowEvent* Event) {
    QMainWindow::showEvent(Event);
    if (!Event->spontaneous()) FormShow();
}

void TMainForm::changeEvent(QEvent* Event) {
    QMainWindow::changeEvent(Event);
    // The settings window is run from the event loop, not from inside the
    // activation event.
    if (Event->type() == QEvent::ActivationChange && isActiveWindow())
        QMetaObject::invokeMethod(this, &TMainForm::FormActivate, Qt::QueuedConnection);
}
