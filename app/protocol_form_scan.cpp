// The settings window's bus scan: the detect panel in PC mode, its result
// grid, and the scan's probes on the main port.
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>
#include <exception>
#include <string>

#include "app/link_state.h"
#include "app/main_port_answers.h"
#include "app/message_strings.h"
#include "app/protocol_form.h"
#include "ui_protocol_form.h"

namespace {
// Result grid columns and their least widths.
constexpr int kRowColumn = 0, kAddressColumn = 1, kFormatColumn = 2;
// Each column's least width, indexed by the column constants above; a column is widened when its
// header or kWidestFormat needs more.
constexpr int kColumnWidths[] = {50, 56, 125};
// The widest text the format column shows.
constexpr char kWidestFormat[] = " 38400,8,E,2,ASCII";
// Added to each measured text width, and half of it to the font height for the row height.
constexpr int kCellPadding = 12;

QString Text(const std::string& S) { return QString::fromStdString(S); }
}  // namespace

// Puts an empty item in every cell and header so that AutoDetectBtClick, ClearGrid and
// NextDetectProbe can call item()->setText with no null check, so it has to run before them.
void TProtocol::SetUpResultTable() {
    QTableWidget& grid = *ui_->ResultTable;
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.columnCount(); ++c) grid.setItem(r, c, new QTableWidgetItem);
    for (int c = 0; c < grid.columnCount(); ++c) grid.setHorizontalHeaderItem(c, new QTableWidgetItem);
    // The grid's widths, or what the texts need in the fonts at hand.
    const QFontMetrics metrics(grid.font());
    const int widths[] = {kColumnWidths[kRowColumn],
                          std::max(kColumnWidths[kAddressColumn],
                                   metrics.horizontalAdvance(QString::fromUtf8(MsgAddressColumn)) + kCellPadding),
                          std::max({kColumnWidths[kFormatColumn],
                                    metrics.horizontalAdvance(QString::fromUtf8(MsgProtocolColumn)) + kCellPadding,
                                    metrics.horizontalAdvance(QString::fromLatin1(kWidestFormat)) + kCellPadding})};
    // The fixed width is the columns plus both frame edges and the vertical scroll bar: with frame
    // 1 and scroll bar 17, widths 50, 56 and 125 give 2 + 17 + 231 = 250.
    int total = 2 * grid.frameWidth() + grid.verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < grid.columnCount(); ++c) {
        grid.setColumnWidth(c, widths[c]);
        total += widths[c];
    }
    grid.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid.verticalHeader()->setDefaultSectionSize(metrics.height() + kCellPadding / 2);
    grid.setFixedWidth(total);
    // Qt rows count from 0 and ResultTableSelectCell from 1; a cleared current cell sends row -1,
    // which becomes 0 and is turned away there.
    connect(&grid, &QTableWidget::cellClicked, this, [this](int Row) { ResultTableSelectCell(Row + 1); });
    connect(&grid, &QTableWidget::currentCellChanged, this,
            [this](int Row) { ResultTableSelectCell(Row + 1); });
}

void TProtocol::AutoDetectBtClick() {
    ui_->AutoDetectLb->setText(QString::fromUtf8(MsgPressStartToDetect));
    ui_->AutoDetectLb->show();
    ui_->DetectBar->hide();
    ui_->TimeStamp->clear();
    ui_->TimeStamp->show();
    ui_->DetectPL->show();
    QTableWidget& grid = *ui_->ResultTable;
    // While GridFilling is set, ResultTableSelectCell returns at once, so writing texts cannot
    // load a preset.
    GridFilling = true;
    for (int r = 0; r < grid.rowCount(); ++r) grid.item(r, kRowColumn)->setText(QString::number(r + 1));
    grid.horizontalHeaderItem(kAddressColumn)->setText(QString::fromUtf8(MsgAddressColumn));
    grid.horizontalHeaderItem(kFormatColumn)->setText(QString::fromUtf8(MsgProtocolColumn));
    GridFilling = false;
    Centre();
}

void TProtocol::ClearGrid() {
    QTableWidget& grid = *ui_->ResultTable;
    GridFilling = true;
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c : {kAddressColumn, kFormatColumn}) grid.item(r, c)->setText(QString());
    grid.clearSelection();
    GridFilling = false;
}

void TProtocol::SetStartBtClick() {
    // The same button starts a scan and, while one runs, aborts it.
    if (scan_.ScanRunning) {
        ScanEnded(MsgSearchAborted);
        return;
    }
    BeginConversation();
    ui_->SETBt->setEnabled(false);
    ui_->DetectBar->setValue(0);
    ui_->DetectBar->show();
    ui_->TimeStamp->clear();
    ui_->SetStartBt->setText(QString::fromUtf8(MsgCancelCaps));
    ClearGrid();

    const ScanStep first = scan_.Start({ui_->AddrPreSet->currentIndex(), PresetDigits()},
                                       State.Settings.ComPortNumber, State.ScanGapTicks);
    // At least 1, because a progress bar whose maximum is 0 shows a busy indicator instead of
    // progress.
    ui_->DetectBar->setMaximum(std::max(scan_.ScanProbeTotal, 1));
    ui_->AutoDetectLb->setText(Text(scan_.StatusText));
    // A scan with nothing to probe ends here with its count, before the port is touched; ScanEnded
    // closes the conversation begun above.
    if (first.Ended) {
        ScanEnded(MsgSearchCompleted);
        return;
    }
    try {
        ApplyLine(scan_.ScanIndex);
        if (!OpenMainPort()) {
            ScanEnded(MsgSearchAborted);
            return;
        }
    } catch (const std::exception& e) {
        ShowLineError(e);
        ScanEnded(MsgSearchAborted);
        return;
    }
    SendProbe(first);
}

void TProtocol::NextDetectProbe(const ScanStep& Step) {
    // An unsound step marks the answer missed, so a late echo is not taken for the next probe's
    // reply.
    if (Step.Unsound) MainPort.Answers.Missed();
    if (Step.Found) {
        QTableWidget& grid = *ui_->ResultTable;
        GridFilling = true;
        // Found rows count from 1, grid rows from 0.
        grid.item(Step.Found->Row - 1, kAddressColumn)->setText(Text(Step.Found->Address));
        grid.item(Step.Found->Row - 1, kFormatColumn)->setText(Text(Step.Found->Format));
        GridFilling = false;
    }
    ui_->TimeStamp->setText(Text(scan_.TimeLeftText()));
    if (Step.Ended) {
        ui_->DetectBar->setValue(ui_->DetectBar->maximum());
        ScanEnded(MsgSearchCompleted);
        return;
    }
    if (Step.NewFormat) ui_->AutoDetectLb->setText(Text(scan_.StatusText));
    SendProbe(Step);
}

void TProtocol::SendProbe(const ScanStep& Step) {
    // The framing is set for each probe, but the line is reapplied only when the format changes; a
    // failure thrown here and one the send reports later both end in ProbeFailed.
    State.Settings.CommMode = scan_.Framing();
    ui_->DetectBar->setValue(scan_.ScanProbesDone);
    try {
        // The port's setters let the last probe leave at the old settings.
        if (Step.NewFormat) ApplyLine(scan_.ScanIndex);
        SendOnMainPort(Step.Probe, Step.ReplyTicks, [this](const std::exception& e) { ProbeFailed(e); });
    } catch (const std::exception& e) {
        ProbeFailed(e);
    }
}

void TProtocol::ProbeFailed(const std::exception& Error) {
    ShowLineError(Error);
    ScanEnded(MsgSearchAborted);
}

void TProtocol::ScanEnded(const char* Message) {
    EndConversation();
    // The message is followed by the found count and MsgItems.
    ui_->AutoDetectLb->setText(QString::fromUtf8(Message) + QString::number(scan_.FoundCount) +
                               QString::fromUtf8(MsgItems));
}

void TProtocol::ResultTableSelectCell(int Row) {
    // Ignored while the grid is being filled or a scan runs, and for rows outside 1 to the smaller
    // of FoundCount and MaxFound; FoundList is read at the row itself, counting from 1.
    if (GridFilling || Row < 1 || Row > std::min(scan_.FoundCount, MaxFound) || scan_.ScanRunning) return;
    ShowPresets(DigitsOf(FieldsOf(scan_.FoundList[Row])));
    ui_->SETBt->setEnabled(true);
}
