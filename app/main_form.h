#pragma once
// The main window: the menu and tool bar that open every tool, the tester
// panel, the two port components on the line, and the shared timer and file
// dialogs.
#include <QMainWindow>

#include <filesystem>
#include <functional>

#include "app/main_entries.h"
#include "app/pc_settings.h"
#include "serial/com_port.h"

class LinkArbiter;
class PortCatalog;
class QAction;
class QFileDialog;
class QFrame;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // SettingsDir: the folder of the settings file.
    TMainForm(LinkState& State, LinkArbiter& Arbiter, const PortCatalog& Catalog,
              std::filesystem::path SettingsDir, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The settings window, shown modally; "SET PC" works once it is set.
    void SetRunSettingsWindow(std::function<void()> Run);

    QMenu* PROTOCOL1;
    QMenu* PROGRAM1;
    QAction* SETPC1;
    QAction* KRVSET1;
    QAction* MONITOR1;
    QAction* RECODER1;
    QAction* TESTER1;
    QAction* FWUPDATE1;
    QAction* EXIT1;
    QAction* ABOUT1;
    QToolBar* ToolBar1;
    QAction* ToolButton1;
    QAction* ToolButton11;
    QAction* ToolButton12;
    QAction* ToolButton2;
    QAction* ToolButton3;
    QAction* ToolButton4;
    QAction* ToolButton10;
    QAction* ToolButton5;
    QAction* ToolButton6;
    QLabel* RUR;
    QFrame* TESTPL;
    QFileDialog* OpenDialog1;
    QFileDialog* SaveDialog1;
    QTimer* Timer1;
    TComPort ComPortMain;
    TComPort ComPort1;

    void FormShow();
    void FormActivate();
    void PROTOCOL1Click();
    void EXIT1Click();
    void ABOUT1Click();

protected:
    void showEvent(QShowEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void SetPictures();
    // False, after telling the user that the line is in use, when the tool
    // that holds the line keeps the entry out.
    bool Admitted(MainEntry Entry);

    LinkState& state_;
    LinkArbiter& arbiter_;
    PcSettings settings_;
};
