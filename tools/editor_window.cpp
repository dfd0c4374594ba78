/*
 * Helpers the editor windows share. They set flags for a fixed-size dialog that stays on top,
 * centre a window on its own screen, and use a QTableWidget as a grid. In that grid, row 0 and
 * column 0 are the headers, so grid cell (c, r) is table item (r-1, c-1).
 */
#include "tools/editor_window.h"

#include <QDialog>
#include <QScreen>
#include <QTableWidget>

void SetEditorWindowFlags(QDialog& Window) {
    Window.setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
}

void CentreOnScreen(QWidget& Window) {
    // Without a screen the window is not moved.
    if (const QScreen* s = Window.screen()) Window.move(s->availableGeometry().center() - Window.rect().center());
}

QString GridCellText(const QTableWidget& Table, int Column, int Row) {
    if (Column == 0 && Row == 0) return {};
    // Grid (3, 0) is horizontal header 2, (0, 4) is vertical header 3, and (2, 5) is the item at
    // row 4, column 1.
    const QTableWidgetItem* item = Row == 0      ? Table.horizontalHeaderItem(Column - 1)
                                   : Column == 0 ? Table.verticalHeaderItem(Row - 1)
                                                 : Table.item(Row - 1, Column - 1);
    return item ? item->text() : QString();
}

void SetGridCell(QTableWidget& Table, int Column, int Row, const QString& Text) {
    if (QTableWidgetItem* item = Table.item(Row - 1, Column - 1)) item->setText(Text);
}

void FillGridItems(QTableWidget& Table) {
    for (int c = 0; c < Table.columnCount(); ++c)
        for (int r = 0; r < Table.rowCount(); ++r)
            if (!Table.item(r, c)) Table.setItem(r, c, new QTableWidgetItem);
}
