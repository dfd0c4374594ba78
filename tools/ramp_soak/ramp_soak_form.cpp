/*
 * A dialog that shows a ramp/soak program as a grid with a preview curve, and lets one cell at a
 * time be changed on an edit page. It moves the program between the window, files and the device.
 * The program lives in program_ along with the kind it was taken as, while kind_ is the layout
 * shown; LayOut rebuilds that layout whenever the device's or a program's kind differs. Reads and
 * writes start through transfer_, and the monitor reports back through the hooks set by
 * InstallHooks. Progress moves the bar, a finished read hands its values to TakeProgram, and
 * either kind of end restores the controls. busy_ marks a running transfer, and EditCol and
 * EditRow name the cell the edit page writes to, with row 0 meaning none.
 */
#include "tools/ramp_soak/ramp_soak_form.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>

#include <algorithm>
#include <functional>

#include "app/message_box.h"
#include "app/message_strings.h"
#include "tools/editor_window.h"
#include "tools/panel_colour.h"
#include "tools/ramp_soak/ramp_curve.h"
#include "tools/ramp_soak/ramp_file.h"
#include "tools/ramp_soak/ramp_layout.h"
#include "tools/table_file.h"
#include "ui_ramp_soak_form.h"

namespace {
// Room a window's frame and title take beside the screen's work area.
constexpr int FrameWidth = 16, FrameHeight = 48;
// Room around a cell's text.
constexpr int CellPadding = 8;
// Added to the font's line height for each grid row.
constexpr int RowPadding = 4;

QString ToQString(const std::string& Text) { return QString::fromStdString(Text); }

// Maps the plan's pens to colours; any other value draws black.
QColor PenColour(CurvePen Pen) {
    switch (Pen) {
    case CurvePen::Green: return {0, 128, 0};
    case CurvePen::Navy: return {0, 0, 128};
    case CurvePen::Grey: return {128, 128, 128};
    case CurvePen::Olive: return {128, 128, 0};
    }
    return Qt::black;
}

// Signals are blocked while the list is refilled, so no handler sees the emptied or the new items.
void SetItems(QComboBox& Box, int Count, const std::function<std::string(int)>& Text) {
    const QSignalBlocker block(Box);
    Box.clear();
    for (int i = 0; i < Count; ++i) Box.addItem(ToQString(Text(i)));
}

void Place(QWidget& W, const RampBox& Box) { W.setGeometry(Box.Left, Box.Top, Box.Width, Box.Height); }
}  // namespace

TRampSoak::TRampSoak(MonitorState& State, TableFileDialogs Dialogs, QWidget* Parent)
    : QDialog(Parent),
      ui_(std::make_unique<Ui::RampSoakForm>()),
      state_(State),
      dialogs_(std::move(Dialogs)),
      transfer_(State) {
    ui_->setupUi(this);
    SetEditorWindowFlags(*this);
    // Each button's place in the design is recorded, so LayOut moves it by ButtonRise from there
    // rather than from where the last layout left it.
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->ReadSBt, ui_->ReadFBt, ui_->SaveFBt, ui_->WrBt,
                                                      ui_->EditPBt, ui_->EditBox, ui_->RetBt})
        buttonTops_.emplace_back(w, w->y());
    // The start step list always has 16 items; LayOut hides it for 8x8.
    SetItems(*ui_->ProgStartStep, RampPatternsLarge, [](int i) { return RampStepItem + std::to_string(i); });
    // Hours run 0 .. RampLastHour, so an item's index is its hour.
    SetItems(*ui_->TimeHour, RampLastHour + 1, [](int i) { return std::to_string(i); });
    SetPanelColour(*ui_->UpLoadLabelP, QColor(0, 255, 0));
    QPalette palette = ui_->UpLoadLabelP->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    ui_->UpLoadLabelP->setPalette(palette);
    QTableWidget& table = *ui_->ProgTable;
    // Fixed sections keep the widths and heights that SetUpGrid sets, and the size it reports to
    // LayoutFor depends on them.
    table.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    connect(ui_->RetBt, &QPushButton::clicked, this, &TRampSoak::RetBtClick);
    connect(ui_->ReadSBt, &QPushButton::clicked, this, &TRampSoak::ReadSBtClick);
    connect(ui_->WrBt, &QPushButton::clicked, this, &TRampSoak::WrBtClick);
    connect(ui_->ReadFBt, &QPushButton::clicked, this, &TRampSoak::ReadFBtClick);
    connect(ui_->SaveFBt, &QPushButton::clicked, this, &TRampSoak::SaveFBtClick);
    // Only a user's choice changes the program; filling the lists does not.
    connect(ui_->ProgStart, &QComboBox::activated, this, &TRampSoak::ProgStartChange);
    connect(ui_->ProgStartStep, &QComboBox::activated, this, &TRampSoak::ProgStartChange);
    connect(ui_->EditPBt, &QPushButton::clicked, this, &TRampSoak::EditPBtClick);
    // The table has no caption row or column of its own, so its 0-based cell is shifted by one
    // into grid numbering, where 0 holds the captions.
    connect(&table, &QTableWidget::cellClicked, this,
            [this](int Row, int Column) { ProgTableClick(Column + 1, Row + 1); });
    // The edit page stays with the highlighted cell when the keys move it;
    // the keys keep the focus in the grid, so that they go on moving there.
    connect(&table, &QTableWidget::currentCellChanged, this, [this](int Row, int Column) {
        if (Row >= 0 && Column >= 0) ShowEditPage(Column + 1, Row + 1, gridPressed_);
    });
    // Presses and releases on the viewport set gridPressed_, which tells the current-cell handler
    // whether the mouse moved the cell.
    table.viewport()->installEventFilter(this);
    connect(ui_->POKBt, &QPushButton::clicked, this, &TRampSoak::POKBtClick);
    connect(ui_->SPEdit, &QLineEdit::returnPressed, this, &TRampSoak::SPEditKeyPress);
    connect(ui_->TimeHour, &QComboBox::activated, this, &TRampSoak::TimeHourChange);
    connect(ui_->TimeMin, &QSpinBox::valueChanged, this, &TRampSoak::TimeMinChange);
    // The first layout uses the default kind; FormShow lays the window out again for the device or
    // the program.
    LayOut(kind_);
}

TRampSoak::~TRampSoak() {
    // With no InstallHooks call there is nothing to undo; otherwise the monitor's hooks must stop
    // calling into this window once it is gone.
    if (!hooks_) return;
    hooks_->NextProgramWrite = nullptr;
    hooks_->RampProgress = nullptr;
    hooks_->RampReadDone = nullptr;
    hooks_->RampTransferEnded = nullptr;
}

void TRampSoak::InstallHooks(MonitorHooks& Hooks) {
    hooks_ = &Hooks;
    // The next write step is driven by transfer_, not by the window.
    Hooks.NextProgramWrite = [this] { transfer_.NextProgramWrite(); };
    Hooks.RampProgress = [this](int Permille) { RampProgress(Permille); };
    Hooks.RampReadDone = [this] { RampReadDone(); };
    Hooks.RampTransferEnded = [this] { RampTransferEnded(); };
}

QString TRampSoak::CellText(int Column, int Row) const { return GridCellText(*ui_->ProgTable, Column, Row); }

void TRampSoak::SetCell(int Column, int Row, const std::string& Text) {
    SetGridCell(*ui_->ProgTable, Column, Row, ToQString(Text));
}

void TRampSoak::ClearCells() {
    // Row 0 and column 0 are captions, so only the program's cells are emptied.
    for (int c = 1; c < GridColumns(kind_); ++c)
        for (int r = 1; r < GridRows(kind_); ++r) SetCell(c, r, {});
}

void TRampSoak::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    // Shows from the window system, such as a restore, leave the window as it is; only a show by
    // the program refreshes and centres it.
    if (Event->spontaneous()) return;
    FormShow();
    CentreOnScreen(*this);
}

bool TRampSoak::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == ui_->ProgTable->viewport()) {
        if (Event->type() == QEvent::MouseButtonPress) gridPressed_ = true;
        if (Event->type() == QEvent::MouseButtonRelease) gridPressed_ = false;
    }
    // The event goes on to the dialog's own handling in either case.
    return QDialog::eventFilter(Watched, Event);
}

void TRampSoak::FormShow() {
    // The device's kind; without a device, the program's.
    LayOut(transfer_.DeviceKind().value_or(programKind_.value_or(kind_)));
    // Stays hidden until DrawProgCurve has painted the current program.
    ui_->ProgCurve->hide();
    if (HasProgram()) {
        FillProgTable();
        DrawProgCurve();
    } else {
        ClearCells();
        // Without a program, the end of a later transfer must not bring back an old preview.
        curveDrawn_ = false;
    }
    EnableControls();
}

void TRampSoak::LayOut(RampKind Kind) {
    // kind_ is set first, because ClearCells, FillProgTable and DrawProgCurve all work from it.
    kind_ = Kind;
    const int n = PatternsOf(Kind);
    SetItems(*ui_->StepLink, LinkItemCount(Kind), [Kind](int i) { return LinkItemText(Kind, i); });
    SetItems(*ui_->MaxStep, n, [](int i) { return std::to_string(i); });
    SetItems(*ui_->ProgStart, n, [](int i) { return RampPatternItem + std::to_string(i); });
    const RampSize grid = SetUpGrid(Kind);

    const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
    // The room is the screen's work area less the window frame, or nothing when there is no
    // screen.
    const QSize room = where ? where->availableGeometry().size() - QSize(FrameWidth, FrameHeight) : QSize(0, 0);
    const RampFormLayout l = LayoutFor(Kind, {room.width(), room.height()}, grid);
    setFixedSize(l.ClientWidth, l.ClientHeight);
    Place(*ui_->ProgTable, l.Grid);
    Place(*ui_->ProgCurve, l.Curve);
    Place(*ui_->UpLoadBarP, l.Bar);
    Place(*ui_->UpLoadLabelP, l.Label);
    // Kept for DrawProgCurve, which paints an image of exactly the preview's size.
    CurveWidth = l.Curve.Width;
    CurveHeight = l.Curve.Height;
    for (auto [w, top] : buttonTops_) w->move(w->x(), top - l.ButtonRise);
    ui_->StartStepLB->setVisible(l.StartStepShown);
    ui_->ProgStartStep->setVisible(l.StartStepShown);
    // The editors were filled afresh: the next cell clicked loads its editor.
    ui_->EditBox->hide();
    // Row 0 has kind None, so ShowEditPage will show and load the editor for the next cell, and
    // until then ApplyEditPage stores nothing.
    EditRow = 0;
}

RampSize TRampSoak::SetUpGrid(RampKind Kind) {
    QTableWidget& table = *ui_->ProgTable;
    // Built afresh: the edit page is reset by the caller, not led by the grid.
    const QSignalBlocker block(table);
    // The table's own headers carry the captions, so it has one column and one row fewer than the
    // grid.
    table.setColumnCount(GridColumns(Kind) - 1);
    table.setRowCount(GridRows(Kind) - 1);
    QStringList columns, rows;
    for (int c = 1; c < GridColumns(Kind); ++c) columns << ToQString(ColumnCaption(c));
    for (int r = 1; r < GridRows(Kind); ++r) rows << ToQString(RowCaption(Kind, r));
    table.setHorizontalHeaderLabels(columns);
    table.setVerticalHeaderLabels(rows);
    FillGridItems(table);
    // Set while signals are blocked, so the edit page is not loaded for this cell.
    table.setCurrentCell(0, 0);
    // Wide enough for the longest set point and link, high enough for a line.
    const QFontMetrics metrics(table.font());
    int width = 0;
    // -32768 tenths give "-3276.8", the widest set point text a signed word can hold; the last
    // pattern item and the last link item are the longest link texts.
    for (const std::string& text :
         {SetPointText(-32768), LinkItemText(Kind, PatternsOf(Kind) - 1), LinkItemText(Kind, LinkItemCount(Kind) - 1)})
        width = std::max(width, metrics.horizontalAdvance(ToQString(text)));
    const int rowHeight = metrics.height() + RowPadding;
    table.horizontalHeader()->setDefaultSectionSize(width + CellPadding);
    table.verticalHeader()->setDefaultSectionSize(rowHeight);
    for (int c = 0; c < table.columnCount(); ++c) table.setColumnWidth(c, width + CellPadding);
    for (int r = 0; r < table.rowCount(); ++r) table.setRowHeight(r, rowHeight);
    const int frame = 2 * table.frameWidth();
    // The size that shows every cell: the caption headers, all columns and rows, and the frame on
    // both sides.
    return {table.verticalHeader()->sizeHint().width() + table.columnCount() * (width + CellPadding) + frame,
            table.horizontalHeader()->sizeHint().height() + table.rowCount() * rowHeight + frame};
}

void TRampSoak::EnableControls() {
    const bool program = HasProgram();
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->ProgStart, ui_->ProgStartStep, ui_->SaveFBt, ui_->WrBt})
        w->setEnabled(program && !busy_);
    ui_->ReadSBt->setEnabled(!busy_);
    ui_->ReadFBt->setEnabled(!busy_);
    // The edit page can open whenever there is a program, even during a transfer.
    ui_->EditPBt->setEnabled(program);
}

void TRampSoak::RetBtClick() { close(); }

void TRampSoak::ReadSBtClick() {
    // The window shows the programs of the device it reads.
    if (const auto device = transfer_.DeviceKind(); device && *device != kind_) FormShow();
    const RampAsk asked = transfer_.StartRead();
    // A refusal is told and leaves busy_ and the controls as they were.
    if (asked != RampAsk::Started) {
        TellRefusal(asked);
        return;
    }
    ShowTransfer(MsgReadingNow);
}

void TRampSoak::WrBtClick() {
    if (!HasProgram()) return;
    const RampAsk asked = transfer_.StartWrite(program_, kind_);
    if (asked != RampAsk::Started) {
        TellRefusal(asked);
        return;
    }
    ShowTransfer(MsgWritingNow);
}

void TRampSoak::ShowTransfer(const char* Caption) {
    // While busy_ is set, start, save and write are disabled, and the bar and label take the
    // preview's place.
    busy_ = true;
    EnableControls();
    ui_->UpLoadLabelP->setText(QString::fromLatin1(Caption));
    ui_->UpLoadBarP->setValue(0);
    ui_->UpLoadBarP->show();
    ui_->UpLoadLabelP->show();
    ui_->ProgCurve->hide();
}

void TRampSoak::EndTransfer() {
    busy_ = false;
    ui_->UpLoadBarP->hide();
    ui_->UpLoadLabelP->hide();
    // The preview comes back only if it was painted for a program.
    ui_->ProgCurve->setVisible(curveDrawn_ && HasProgram());
    EnableControls();
}

void TRampSoak::RampProgress(int Permille) { ui_->UpLoadBarP->setValue(std::clamp(Permille, 0, RampBarMost)); }

void TRampSoak::RampReadDone() {
    // The kind of the read, which may differ from the layout shown.
    const RampKind kind = transfer_.ReadKind();
    const RampReadResult read = ProgramFromRead(state_, kind);
    // The transfer is ended before the message or the new program, so the controls are enabled
    // again in both cases.
    EndTransfer();
    if (read.OutOfRange) {
        // A value out of range leaves the program held before the read in place; the message names
        // the first bad value.
        ShowMessageLater(this, ToQString(MsgRampReadOutOfRange + *read.OutOfRange + MsgRampReadLeft));
        return;
    }
    TakeProgram(read.Program, kind);
}

void TRampSoak::RampTransferEnded() {
    EndTransfer();
    // The monitor's page shows what the controller holds now (model 'G''s
    // start pattern and step, which a read takes from it).
    state_.RefreshPage = true;
}

void TRampSoak::TakeProgram(const RampProgram& Program, RampKind Kind) {
    program_ = Program;
    programKind_ = Kind;
    // LayOut rebuilds the grid and hides the edit page, so it runs only when the kind changes.
    if (Kind != kind_) LayOut(Kind);
    FillProgTable();
    EnableControls();
    DrawProgCurve();
}

void TRampSoak::ReadFBtClick() { ReadRampFile(); }

void TRampSoak::ReadRampFile() {
    if (busy_) return;
    const auto bytes = OpenTableFile(dialogs_.Open(), MsgRampFileFilter, RampFileSizeLarge, this);
    if (!bytes) return;
    // The layout shown is the one expected.
    const auto program = ParseRampFile(*bytes, kind_);
    // A file of the other kind fails the size check and is refused here, as is a file with a value
    // out of range.
    if (!program) {
        ShowFileError(this, QString::fromLatin1(MsgFileDataError), QString::fromLatin1(MsgDataErrorCaption));
        return;
    }
    TakeProgram(*program, kind_);
}

void TRampSoak::SaveFBtClick() {
    if (!HasProgram()) return;
    // The file is built from the program in the layout shown.
    SaveTableFile(dialogs_.Save(), MsgRampFileFilter, BuildRampFile(program_, kind_), this);
}

void TRampSoak::ProgStartChange() {
    if (!HasProgram()) return;
    // An empty list's currentIndex of -1 is taken as 0.
    program_.StartPattern = std::max(ui_->ProgStart->currentIndex(), 0);
    // An 8x8 program keeps its start step as it was.
    if (kind_ == RampKind::Large) program_.StartStep = std::max(ui_->ProgStartStep->currentIndex(), 0);
    DrawProgCurve();
}

void TRampSoak::FillProgTable() {
    {
        // The lists are set to show the program's start pattern and step, with their signals held
        // back meanwhile.
        const QSignalBlocker a(ui_->ProgStart), b(ui_->ProgStartStep);
        ui_->ProgStart->setCurrentIndex(program_.StartPattern);
        ui_->ProgStartStep->setCurrentIndex(program_.StartStep);
    }
    for (int c = 1; c < GridColumns(kind_); ++c)
        for (int r = 1; r < GridRows(kind_); ++r) SetCell(c, r, ProgramCellText(program_, kind_, c, r));
}

void TRampSoak::DrawProgCurve() {
    // Nothing is drawn before a program is taken or before LayOut has given the preview a size.
    if (!HasProgram() || CurveWidth <= 0) return;
    QImage image(CurveWidth, CurveHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    // The frame is drawn inside the image's last row and column.
    painter.drawRect(0, 0, CurveWidth - 1, CurveHeight - 1);
    for (const CurveLine& line : PlanProgCurve(program_, kind_, CurveWidth, CurveHeight)) {
        // Each line of the plan is drawn in its pen's colour, two pixels wide, over the white box.
        painter.setPen(QPen(PenColour(line.Pen), 2));
        painter.drawLine(line.X1, line.Y1, line.X2, line.Y2);
    }
    painter.end();
    ui_->ProgCurve->setPixmap(QPixmap::fromImage(image));
    // Marks the pixmap as current, so EndTransfer can show it again.
    curveDrawn_ = true;
    // A transfer's bar stands there meanwhile.
    if (!busy_) ui_->ProgCurve->show();
}

void TRampSoak::EditPBtClick() {
    ui_->EditBox->show();
    // EditRow 0 makes ShowEditPage show and load the editor even for a row of the kind last
    // edited.
    EditRow = 0;
    const QTableWidget& table = *ui_->ProgTable;
    // With no current cell (-1), the first pattern's step count cell is used.
    ShowEditPage(std::max(table.currentColumn(), 0) + 1, std::max(table.currentRow(), 0) + 1);
    DrawProgCurve();
}

void TRampSoak::ProgTableClick(int Column, int Row) { ShowEditPage(Column, Row); }

void TRampSoak::ShowEditPage(int Column, int Row, bool GiveFocus) {
    const RampRow row = RowKindOf(kind_, Row);
    // The editor is swapped and loaded only when the row's kind differs from that of the last
    // cell; otherwise only the target cell changes and the values on the page stay.
    if (row != RowKindOf(kind_, EditRow)) {
        ShowEditor(row, GiveFocus);
        LoadEditor(Column, Row);
    }
    EditCol = Column;
    EditRow = Row;
}

void TRampSoak::ShowEditor(RampRow Row, bool GiveFocus) {
    const auto choice = EditorFor(Row);
    // A row of kind None leaves the text editor showing, with no caption.
    const RampEditor editor = choice ? choice->Editor : RampEditor::SPEdit;
    ui_->MaxStep->setVisible(editor == RampEditor::MaxStep);
    ui_->SPEdit->setVisible(editor == RampEditor::SPEdit);
    ui_->StepLink->setVisible(editor == RampEditor::StepLink);
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->TimeHour, ui_->TimeMinLb, ui_->TimeMin})
        w->setVisible(editor == RampEditor::Time);
    ui_->StepLinkLb->setText(QString::fromLatin1(choice ? choice->Caption : ""));
    // The focus moves only when asked for and only while the edit page is visible.
    if (!choice || !GiveFocus || !ui_->EditBox->isVisible()) return;
    switch (choice->Focus) {
    case RampFocus::MaxStep: ui_->MaxStep->setFocus(); break;
    case RampFocus::SPEdit: ui_->SPEdit->setFocus(); break;
    case RampFocus::POKBt: ui_->POKBt->setFocus(); break;
    case RampFocus::StepLink: ui_->StepLink->setFocus(); break;
    }
}

void TRampSoak::LoadEditor(int Column, int Row) {
    if (!HasProgram()) return;
    const RampEditValues v = LoadEditValues(program_, kind_, Column, Row);
    // Putting values in stores nothing.
    const QSignalBlocker a(ui_->MaxStep), b(ui_->StepLink), c(ui_->TimeHour), d(ui_->TimeMin);
    // SPEdit is not blocked, since only its return key applies and setting its text emits no
    // returnPressed.
    switch (RowKindOf(kind_, Row)) {
    case RampRow::StepCount: ui_->MaxStep->setCurrentIndex(v.MaxStep); break;
    case RampRow::SetPoint:
    case RampRow::LoopCount: ui_->SPEdit->setText(ToQString(v.Text)); break;
    case RampRow::Link: ui_->StepLink->setCurrentIndex(v.Link); break;
    case RampRow::Time:
        ui_->TimeHour->setCurrentIndex(v.Hour);
        ui_->TimeMin->setValue(v.Minute);
        // 15:00 is the longest step.
        ui_->TimeMin->setEnabled(v.Hour != RampLastHour);
        break;
    case RampRow::None: break;
    }
}

void TRampSoak::POKBtClick() { ApplyEditPage(); }

void TRampSoak::SPEditKeyPress() { ApplyEditPage(); }

void TRampSoak::TimeHourChange() {
    const bool last = ui_->TimeHour->currentIndex() == RampLastHour;
    // Choosing the last hour sets the minute to 0; the blocker keeps TimeMinChange from storing
    // before the hour does.
    if (last) {
        const QSignalBlocker block(ui_->TimeMin);
        ui_->TimeMin->setValue(0);
    }
    ui_->TimeMin->setEnabled(!last);
    ApplyEditPage();
}

void TRampSoak::TimeMinChange() { ApplyEditPage(); }

void TRampSoak::ApplyEditPage() {
    // Nothing is stored before a program is held or while no cell is chosen.
    if (!HasProgram() || EditRow == 0) return;
    // Every editor's value is gathered, but ApplyRampEdit uses only those of the row's kind.
    const RampEditValues values{ui_->MaxStep->currentIndex(), ui_->SPEdit->text().toStdString(),
                                ui_->StepLink->currentIndex(), ui_->TimeHour->currentIndex(), ui_->TimeMin->value()};
    const RampEditResult result = ApplyRampEdit(program_, kind_, EditCol, EditRow, values);
    if (result.Cell) SetCell(EditCol, EditRow, *result.Cell);
    if (result.Text) ui_->SPEdit->setText(ToQString(*result.Text));
    // The preview is redrawn before any message, so it already shows what was stored.
    DrawProgCurve();
    if (!result.Refusal.empty()) Tell(result.Refusal);
}

// Turns a refused start into its message; Started says nothing.
void TRampSoak::TellRefusal(RampAsk Asked) {
    switch (Asked) {
    case RampAsk::NoDevice: Tell(MsgNoDevice); break;
    case RampAsk::Busy: Tell(MsgTransferRunning); break;
    case RampAsk::WriteWaiting: Tell(MsgWriteWaiting); break;
    case RampAsk::OtherModel: Tell(MsgRampOtherModel); break;
    case RampAsk::Started: break;
    }
}

void TRampSoak::Tell(const std::string& Text) { ShowMessage(this, ToQString(Text)); }
