#pragma once
// The menu level/hide editor: for each of the 93 menu items of the
// controller in the monitor's selected slot, the level in which its own
// display offers the item and whether it is shown. Created once at start-up
// and shown modeless from the monitor. It sends nothing itself: it sets the
// monitor engine's menu requests, and the engine calls it back through the
// hooks it installs. The tables are the engine's (MonitorState) and outlive
// the window.
#include <QDialog>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "monitor/monitor_hooks.h"
#include "monitor/monitor_state.h"
#include "tools/menu/menu_requests.h"
#include "tools/table_file.h"
#include "tools/tools_constants.h"

class QComboBox;
class QRadioButton;
namespace Ui {
class LevelAndHideForm;
}

class TLevelAndHide : public QDialog {
    Q_OBJECT
public:
    TLevelAndHide(MonitorState& State, TableFileDialogs Dialogs, QWidget* Parent = nullptr);
    ~TLevelAndHide() override;

    // Plugs the editor into the engine; the hooks are taken back when the
    // window goes.
    void InstallHooks(MonitorHooks& Hooks);

    Ui::LevelAndHideForm& Controls() { return *ui_; }
    // A cell of MenuTable numbered as in a grid whose row 0 and column 0 are
    // fixed: they are the table's headers.
    QString CellText(int Column, int Row) const;

    void FormShow();
    void MenuNumberChange();
    void LoadMenuInfoBtnClick();
    void MenuLevelBoxChange();
    void MenuHideBoxChange();
    void LoadAllMenuInfoBtnClick();
    void UploadAllMenuBtnClick();
    // Column and row as CellText numbers them.
    void MenuTableClick(int Column, int Row);
    void ShowMenuEdit(int Column, int Row);
    void MEditOKBtnClick();
    void MReadFBtnClick();
    void MSaveFBtnClick();
    void RetBtnClick();

    // From the engine, inside the monitor's port handler: they change
    // controls only.
    void ShowMenuRow(int Item);
    void MenuLevelLoaded(int Level);
    void MenuHideLoaded(int Hide);
    void MenuProgress(int Percent);
    void MenuTransferEnded(bool ReadAllDone);

    // The item in the edit box, the level column of the group clicked and
    // the row clicked; -1 before any.
    int MenuEditIndex = -1;
    int MenuEditColumn = -1;
    int MenuEditRowSel = -1;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void SetUpTable();
    void SetCell(int Column, int Row, const std::string& Text);
    // A single write of the combo's choice, or the combo back to what it
    // showed last (Written).
    void WriteCombo(uint16_t Register, int& Written, QComboBox& Box);
    void ShowBar(const char* Caption, uint32_t Colour);
    // Write All, Save As and the edit box are usable: the tables hold one
    // controller's items whole, from a Read All that completed or a file.
    void TablesReady();
    void ShowAllRows();
    // The item being loaded is still the one typed: its values are shown.
    bool LoadedItemTyped() const;
    std::array<QRadioButton*, MenuLevels> LevelButtons() const;
    std::array<QRadioButton*, MenuHideStates> HideButtons() const;
    void Tell(const std::string& Text);
    // Why the engine was not asked, when the user needs to know.
    void TellRefusal(const MenuAskResult& Asked);

    std::unique_ptr<Ui::LevelAndHideForm> ui_;
    MonitorState& state_;
    TableFileDialogs dialogs_;
    MonitorHooks* hooks_ = nullptr;
    // The item index each combo shows for the loaded item (-1: none).
    int levelShown_ = -1;
    int hideShown_ = -1;
};
