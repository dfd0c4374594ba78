#pragma once
// What the editors of the monitor's selected device (ramp/soak programs,
// menu level/hide) share in their windows: a modeless window that stays on
// top with a single border, shown in the middle of the screen, and a table
// used as a grid whose fixed row 0 and column 0 are the table's headers.
class QDialog;
class QString;
class QTableWidget;
class QWidget;

void SetEditorWindowFlags(QDialog& Window);
void CentreOnScreen(QWidget& Window);

// The text of a cell numbered as in the grid; empty for none.
QString GridCellText(const QTableWidget& Table, int Column, int Row);
// Sets a cell numbered as in the grid, column and row from 1.
void SetGridCell(QTableWidget& Table, int Column, int Row, const QString& Text);
// Every cell gets an item, so that SetGridCell finds it.
void FillGridItems(QTableWidget& Table);
