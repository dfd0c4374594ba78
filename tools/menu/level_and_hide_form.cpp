/*
 * Builds and runs the menu level/hide editor window, which has three parts: a 9-column table of
 * every item's name, level and hide state in three groups; combos that load and write one item by
 * its typed menu number; and an edit box that changes an item in the shared tables. The buttons
 * only set requests in the monitor state through the AskMenu functions and report any refusal.
 * Results come back through the hooks InstallHooks registers, which fill the combos, redraw rows
 * and move the progress bar. A completed Read All and a loaded file both end in TablesReady, which
 * unlocks Write All, Save As and the edit box.
 */
#include "tools/menu/level_and_hide_form.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTableWidget>

#include <algorithm>
#include <span>
#include <string_view>
#include <utility>

#include "app/message_box.h"
#include "app/message_strings.h"
#include "monitor/menu_transfer.h"
#include "monitor/panel_lists.h"
#include "tools/editor_window.h"
#include "tools/menu/menu_file.h"
#include "tools/menu/menu_items.h"
#include "tools/menu/menu_requests.h"
#include "tools/table_file.h"
#include "tools/tools_constants.h"
#include "ui_level_and_hide_form.h"

namespace {
// Nine columns are three groups of name, level and hide; 35 rows fit the largest group, P2 with 35
// items.
constexpr int TableColumns = 9;
constexpr int TableRows = 35;
constexpr int GroupColumns = 3;
// Rows the table shows at once; the rest scroll.
constexpr int RowsShown = 20;
// Pixels added to each measured text width, and to the font height for each row.
constexpr int CellPadding = 16;
constexpr int RowPadding = 6;
// Stored with red in the low byte, as ShowBar reads it: BarRed's 0x0000FF becomes QColor(255, 0,
// 0).
constexpr uint32_t BarGreen = 0x00FF00;
constexpr uint32_t BarRed = 0x0000FF;

QString ToQString(const std::string& Text) { return QString::fromStdString(Text); }

// The checked button's place among Buttons; -1 for none.
int Chosen(std::span<QRadioButton* const> Buttons) {
    for (size_t i = 0; i < Buttons.size(); ++i)
        if (Buttons[i]->isChecked()) return static_cast<int>(i);
    return -1;
}

// Checks button Index, or none when there is no such button.
void Choose(QButtonGroup& Group, std::span<QRadioButton* const> Buttons, int Index) {
    if (Index >= 0 && Index < static_cast<int>(Buttons.size())) {
        Buttons[Index]->setChecked(true);
        return;
    }
    // An exclusive group will not let its checked button be unchecked, so exclusivity is lifted
    // for the clearing and then restored.
    Group.setExclusive(false);
    for (QRadioButton* b : Buttons) b->setChecked(false);
    Group.setExclusive(true);
}

// Refusal messages name the item by its menu number, not by its table index.
std::string MenuItemName(int Item) { return "P" + std::to_string(MenuItemNumberOf(Item)); }
}  // namespace

TLevelAndHide::TLevelAndHide(MonitorState& State, TableFileDialogs Dialogs, QWidget* Parent)
    : QDialog(Parent), ui_(std::make_unique<Ui::LevelAndHideForm>()), state_(State), dialogs_(std::move(Dialogs)) {
    ui_->setupUi(this);
    SetEditorWindowFlags(*this);
    // Both combos stay blank until a load answers; the values shown are then kept in levelShown_
    // and hideShown_.
    ui_->MenuLevelBox->setCurrentIndex(-1);
    ui_->MenuHideBox->setCurrentIndex(-1);
    // What comes and goes keeps its room: the window keeps its size.
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->MenuEditBox, ui_->MenuBar, ui_->MenuBarLabel}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    // Only sizes and cell items are set here; the header texts and item labels are filled by
    // FormShow on each show.
    SetUpTable();

    connect(ui_->MenuNumber, &QLineEdit::textChanged, this, &TLevelAndHide::MenuNumberChange);
    connect(ui_->LoadMenuInfoBtn, &QPushButton::clicked, this, &TLevelAndHide::LoadMenuInfoBtnClick);
    // Only an item the user picks from the open list writes: not a wheel
    // notch or a key on the closed one, nor the engine's answers.
    auto* lists = new PanelLists(this);
    lists->Watch(*ui_->MenuLevelBox, {[this](QComboBox&) { MenuLevelBoxChange(); }, {}, {}});
    lists->Watch(*ui_->MenuHideBox, {[this](QComboBox&) { MenuHideBoxChange(); }, {}, {}});
    connect(ui_->LoadAllMenuInfoBtn, &QPushButton::clicked, this, &TLevelAndHide::LoadAllMenuInfoBtnClick);
    connect(ui_->UploadAllMenuBtn, &QPushButton::clicked, this, &TLevelAndHide::UploadAllMenuBtnClick);
    connect(ui_->MReadFBtn, &QPushButton::clicked, this, &TLevelAndHide::MReadFBtnClick);
    connect(ui_->MSaveFBtn, &QPushButton::clicked, this, &TLevelAndHide::MSaveFBtnClick);
    connect(ui_->RetBtn, &QPushButton::clicked, this, &TLevelAndHide::RetBtnClick);
    connect(ui_->MEditOKBtn, &QPushButton::clicked, this, &TLevelAndHide::MEditOKBtnClick);
    // Qt counts cells from 0, while MenuTableClick counts them as CellText does, so the Qt cell at
    // row 0, column 4 becomes MenuTableClick(5, 1).
    connect(ui_->MenuTable, &QTableWidget::cellClicked, this,
            [this](int Row, int Column) { MenuTableClick(Column + 1, Row + 1); });
    // The edit box stays with the highlighted cell when the keys move it.
    connect(ui_->MenuTable, &QTableWidget::currentCellChanged, this, [this](int Row, int Column) {
        // The current cell is reported as -1 when it is cleared; that is not a cell to edit.
        if (Row >= 0 && Column >= 0) MenuTableClick(Column + 1, Row + 1);
    });
}

TLevelAndHide::~TLevelAndHide() {
    // Only the hooks that InstallHooks set are cleared; their lambdas capture this and must not
    // run once the window is gone.
    if (!hooks_) return;
    hooks_->ShowMenuRow = nullptr;
    hooks_->MenuLevelLoaded = nullptr;
    hooks_->MenuHideLoaded = nullptr;
    hooks_->MenuProgress = nullptr;
    hooks_->MenuTransferEnded = nullptr;
}

void TLevelAndHide::InstallHooks(MonitorHooks& Hooks) {
    hooks_ = &Hooks;
    // Each lambda forwards to the method of the same name and replaces whatever that hook held
    // before.
    Hooks.ShowMenuRow = [this](int Item) { ShowMenuRow(Item); };
    Hooks.MenuLevelLoaded = [this](int Level) { MenuLevelLoaded(Level); };
    Hooks.MenuHideLoaded = [this](int Hide) { MenuHideLoaded(Hide); };
    Hooks.MenuProgress = [this](int Percent) { MenuProgress(Percent); };
    Hooks.MenuTransferEnded = [this](bool ReadAllDone) { MenuTransferEnded(ReadAllDone); };
}

void TLevelAndHide::SetUpTable() {
    QTableWidget& table = *ui_->MenuTable;
    table.setColumnCount(TableColumns);
    table.setRowCount(TableRows);
    FillGridItems(table);
    table.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Wide enough for the longest text of each kind of column.
    const QFontMetrics metrics(table.font());
    // The name, level and hide columns repeat in each group, so widths[c % 3] gives Qt column 4, a
    // level column, the width of "Initial setting".
    const int widths[GroupColumns] = {metrics.horizontalAdvance(QStringLiteral("O1-H/C")) + CellPadding,
                                      metrics.horizontalAdvance(QStringLiteral("Initial setting")) + CellPadding,
                                      metrics.horizontalAdvance(QStringLiteral("Hide/Show")) + CellPadding};
    int width = 0;
    for (int c = 0; c < TableColumns; ++c) {
        table.setColumnWidth(c, widths[c % GroupColumns]);
        width += widths[c % GroupColumns];
    }
    // The row header is measured on three digits, one more than FormShow's two-digit labels.
    table.verticalHeader()->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("000")) + CellPadding);
    const int rowHeight = metrics.height() + RowPadding;
    table.verticalHeader()->setDefaultSectionSize(rowHeight);
    const int frame = 2 * table.frameWidth();
    // The width covers all nine columns, the row header, a scroll bar and both frame edges. The
    // height covers the header and RowsShown rows, so the 35 rows scroll with 20 in view.
    table.setFixedSize(width + table.verticalHeader()->minimumWidth() + table.verticalScrollBar()->sizeHint().width() +
                           frame,
                       table.horizontalHeader()->sizeHint().height() + RowsShown * rowHeight + frame);
}

QString TLevelAndHide::CellText(int Column, int Row) const { return GridCellText(*ui_->MenuTable, Column, Row); }

void TLevelAndHide::SetCell(int Column, int Row, const std::string& Text) {
    SetGridCell(*ui_->MenuTable, Column, Row, ToQString(Text));
}

void TLevelAndHide::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    // A spontaneous show comes from the window system, such as restoring a minimised window; only
    // a show the program asks for rebuilds the labels and recentres the window.
    if (Event->spontaneous()) return;
    FormShow();
    CentreOnScreen(*this);
}

void TLevelAndHide::FormShow() {
    QTableWidget& table = *ui_->MenuTable;
    QStringList rows, columns;
    // Row labels 01 to 35, padded to two decimal digits.
    for (int r = 1; r <= TableRows; ++r) rows << QStringLiteral("%1").arg(r, 2, 10, QLatin1Char('0'));
    for (int c = 1; c <= TableColumns; ++c) columns << QString::fromLatin1(MenuColumnCaption(c));
    table.setVerticalHeaderLabels(rows);
    table.setHorizontalHeaderLabels(columns);
    for (int i = 0; i < MenuItemCount; ++i) {
        const MenuCell cell = MenuLevelCell(i);
        // MenuLevelCell gives the level column; the label goes one column left, into the group's
        // name column, so item 0 lands at column 1, row 1.
        SetCell(cell.Column - 1, cell.Row, MenuItemLabel(i));
    }
}

void TLevelAndHide::MenuNumberChange() {
    for (QComboBox* box : {ui_->MenuLevelBox, ui_->MenuHideBox}) {
        // Any edit of the number drops the loaded item: the combos are blanked and stay disabled
        // until a load starts.
        box->setEnabled(false);
        box->setCurrentIndex(-1);
    }
    // Reset so that a refused write cannot put back the value of the item typed before.
    levelShown_ = hideShown_ = -1;
    // Load is enabled only while the text names a real item.
    ui_->LoadMenuInfoBtn->setEnabled(TypedMenuNumber(ui_->MenuNumber->text().toStdString()).has_value());
}

void TLevelAndHide::LoadMenuInfoBtnClick() {
    const auto number = TypedMenuNumber(ui_->MenuNumber->text().toStdString());
    if (!number) return;
    const MenuAskResult asked = AskMenuLoad(state_, *number);
    TellRefusal(asked);
    // The combos are enabled as soon as the load is asked for; their values come later through
    // MenuLevelLoaded and MenuHideLoaded.
    if (asked.Outcome != MenuAsk::Started) return;
    ui_->MenuLevelBox->setEnabled(true);
    ui_->MenuHideBox->setEnabled(true);
}

void TLevelAndHide::MenuLevelBoxChange() { WriteCombo(MenuLevelRegister, levelShown_, *ui_->MenuLevelBox); }

void TLevelAndHide::MenuHideBoxChange() { WriteCombo(MenuHideRegister, hideShown_, *ui_->MenuHideBox); }

void TLevelAndHide::WriteCombo(uint16_t Register, int& Written, QComboBox& Box) {
    const auto number = TypedMenuNumber(ui_->MenuNumber->text().toStdString());
    const int field = Box.currentIndex();
    // currentIndex is -1 when the combo is blank, and nothing is written then.
    if (!number || field < 0) return;
    // The field is the combo's row; AskMenuWrite packs it with the menu number into one register
    // value.
    const MenuAskResult asked = AskMenuWrite(state_, Register, field, *number);
    if (asked.Outcome == MenuAsk::Started) {
        // This records that the write was queued, not that the controller has taken it.
        Written = field;
        return;
    }
    // Not written: the combo shows what the controller has.
    Box.setCurrentIndex(Written);
    // The combo is turned back before the message box opens, so it shows the old value while the
    // reason is read.
    TellRefusal(asked);
}

void TLevelAndHide::LoadAllMenuInfoBtnClick() {
    const MenuAskResult asked = AskMenuReadAll(state_);
    if (asked.Outcome == MenuAsk::Started) {
        // The tables are refilled item by item: until the last item is in
        // they are neither written nor saved, and one that stops part way
        // mixes two reads, perhaps of two controllers.
        ui_->UploadAllMenuBtn->setEnabled(false);
        ui_->MSaveFBtn->setEnabled(false);
        ShowBar("Loading", BarGreen);
    }
    // TellRefusal does nothing for Started, so it can be called whatever the outcome.
    TellRefusal(asked);
}

void TLevelAndHide::UploadAllMenuBtnClick() {
    const MenuAskResult asked = AskMenuWriteAll(state_);
    // Write All leaves the buttons enabled; a second request while it runs is refused as Busy.
    if (asked.Outcome == MenuAsk::Started) ShowBar("Writing", BarRed);
    TellRefusal(asked);
}

void TLevelAndHide::TellRefusal(const MenuAskResult& Asked) {
    switch (Asked.Outcome) {
    case MenuAsk::NoDevice: Tell(MsgNoDevice); break;
    case MenuAsk::WriteWaiting: Tell(MsgMenuWriteWaiting); break;
    // Only Write All sets Item, naming the first item whose values are out of range.
    case MenuAsk::OutOfRange: Tell(MenuItemName(Asked.Item) + MsgMenuOutOfRange); break;
    case MenuAsk::Busy: Tell(MsgTransferRunning); break;
    case MenuAsk::Started: break;
    }
}

void TLevelAndHide::ShowBar(const char* Caption, uint32_t Colour) {
    // Reset so that the bar does not start from where the last transfer left it.
    ui_->MenuBar->setValue(0);
    ui_->MenuBar->show();
    QLabel& label = *ui_->MenuBarLabel;
    QPalette palette = label.palette();
    // Red comes from the low byte and blue from the high byte, so BarGreen's 0x00FF00 becomes
    // QColor(0, 255, 0).
    palette.setColor(QPalette::Window, QColor(Colour & 0xFF, Colour >> 8 & 0xFF, Colour >> 16 & 0xFF));
    palette.setColor(QPalette::WindowText, Qt::white);
    label.setPalette(palette);
    // Without auto-fill the label leaves its background unpainted and the Window colour never
    // shows.
    label.setAutoFillBackground(true);
    label.setText(QString::fromLatin1(Caption));
    label.show();
}

void TLevelAndHide::MenuTableClick(int Column, int Row) { ShowMenuEdit(Column, Row); }

void TLevelAndHide::ShowMenuEdit(int Column, int Row) {
    if (Column < 1 || Row < 1) return;
    const MenuClick click = MenuClickAt(Column, Row);
    // The level column is recorded even for a row that has no item, such as row 30 of P1 (26
    // items); the box is then disabled.
    MenuEditColumn = click.EditColumn;
    MenuEditRowSel = Row;
    if (!click.Index) {
        ui_->MenuEditBox->setEnabled(false);
        return;
    }
    ui_->MenuEditBox->setEnabled(true);
    MenuEditIndex = *click.Index;
    // An item never read or loaded has no texts: nothing is checked.
    const bool known = !CellText(MenuEditColumn, Row).isEmpty();
    // A choice of -1 clears the group. The check reads the level column of the clicked group,
    // which stays empty until ShowMenuRow has drawn that item.
    Choose(*ui_->LevelChoose, LevelButtons(), known ? state_.MenuLevelTable[MenuEditIndex] : -1);
    Choose(*ui_->HideChoose, HideButtons(), known ? state_.MenuHideTable[MenuEditIndex] : -1);
}

std::array<QRadioButton*, MenuLevels> TLevelAndHide::LevelButtons() const {
    return {ui_->LevelChooseBtn1, ui_->LevelChooseBtn2, ui_->LevelChooseBtn3};
}

std::array<QRadioButton*, MenuHideStates> TLevelAndHide::HideButtons() const {
    return {ui_->HideChooseBtn1, ui_->HideChooseBtn2};
}

void TLevelAndHide::MEditOKBtnClick() {
    // MenuEditIndex stays -1 until a click lands on a row that has an item.
    if (MenuEditIndex < 0 || MenuEditIndex >= MenuItemCount) return;
    // A group with no button checked leaves that table entry as it was. The change stays in the
    // shared tables; only Write All sends it.
    if (const int level = Chosen(LevelButtons()); level >= 0) state_.MenuLevelTable[MenuEditIndex] = level;
    if (const int hide = Chosen(HideButtons()); hide >= 0) state_.MenuHideTable[MenuEditIndex] = hide;
    ShowMenuRow(MenuEditIndex);
}

void TLevelAndHide::ShowMenuRow(int Item) {
    if (Item < 0 || Item >= MenuItemCount) return;
    const MenuCell cell = MenuLevelCell(Item);
    // Values outside the ranges show as "? " and the number, so bad data stays visible.
    SetCell(cell.Column, cell.Row, MenuLevelText(state_.MenuLevelTable[Item]));
    SetCell(cell.Column + 1, cell.Row, MenuHideText(state_.MenuHideTable[Item]));
}

void TLevelAndHide::ShowAllRows() {
    for (int i = 0; i < MenuItemCount; ++i) ShowMenuRow(i);
}

bool TLevelAndHide::LoadedItemTyped() const {
    // A blank or invalid typed number is nullopt and never equals the loaded number, so a late
    // answer for an item no longer typed is dropped.
    return TypedMenuNumber(ui_->MenuNumber->text().toStdString()) == state_.MenuItemNumber;
}

void TLevelAndHide::MenuLevelLoaded(int Level) {
    if (!LoadedItemTyped()) return;
    // A value the combo has no row for leaves it blank, and -1 is kept as the value to fall back
    // to.
    levelShown_ = MenuLevelValid(Level) ? Level : -1;
    ui_->MenuLevelBox->setCurrentIndex(levelShown_);
}

void TLevelAndHide::MenuHideLoaded(int Hide) {
    if (!LoadedItemTyped()) return;
    hideShown_ = MenuHideValid(Hide) ? Hide : -1;
    ui_->MenuHideBox->setCurrentIndex(hideShown_);
}

// The engine's percentage is clamped to the bar's range, 0 to MenuBarMost.
void TLevelAndHide::MenuProgress(int Percent) { ui_->MenuBar->setValue(std::clamp(Percent, 0, MenuBarMost)); }

void TLevelAndHide::MenuTransferEnded(bool ReadAllDone) {
    ui_->MenuBar->hide();
    ui_->MenuBarLabel->hide();
    // Only a completed Read All unlocks the tables. A load, a Write All or a Read All that stopped
    // leaves the buttons as they were, so after a broken Read All, Write All and Save stay
    // disabled.
    if (ReadAllDone) TablesReady();
}

void TLevelAndHide::TablesReady() {
    ui_->UploadAllMenuBtn->setEnabled(true);
    ui_->MSaveFBtn->setEnabled(true);
    ui_->MenuEditBox->show();
}

void TLevelAndHide::MReadFBtnClick() {
    // The tables are being filled or sent.
    if (state_.MenuReadAllRequest || state_.MenuWriteAllRequest) {
        Tell(MsgTransferRunning);
        return;
    }
    const auto bytes = OpenTableFile(dialogs_.Open(), MsgMenuFileFilter, MenuFileSize, this);
    // No bytes means there is nothing to load, and the tables stay unchanged.
    if (!bytes) return;
    // ParseMenuFile refuses a wrong size, a missing trailer or any out-of-range value before
    // either table is touched.
    const auto tables = ParseMenuFile(*bytes);
    if (!tables) {
        ShowFileError(this, QString::fromLatin1(MsgFileDataError), QString::fromLatin1(MsgDataErrorCaption));
        return;
    }
    // Both tables are replaced whole, along with any edits made since the last Read All.
    state_.MenuLevelTable = tables->Level;
    state_.MenuHideTable = tables->Hide;
    ShowAllRows();
    // A file holds every item, so it unlocks the same controls as a completed Read All.
    TablesReady();
}

void TLevelAndHide::MSaveFBtnClick() {
    // Such a file would be refused when loaded.
    if (const auto item = FirstOutOfRange(state_.MenuLevelTable, state_.MenuHideTable)) {
        Tell(MenuItemName(*item) + MsgMenuOutOfRange);
        return;
    }
    // The tables were checked above, so the file always passes ParseMenuFile's range check when it
    // is read back.
    SaveTableFile(dialogs_.Save(), MsgMenuFileFilter, BuildMenuFile(state_.MenuLevelTable, state_.MenuHideTable),
                  this);
}

void TLevelAndHide::RetBtnClick() { close(); }

void TLevelAndHide::Tell(const std::string& Text) { ShowMessage(this, ToQString(Text)); }
