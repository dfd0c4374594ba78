#pragma once
// A panel of a tool window in a colour of its own.
#include <QColor>
#include <QWidget>

// Fills the widget's background with Colour.
void SetPanelColour(QWidget& Panel, const QColor& Colour);
