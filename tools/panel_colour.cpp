/*
 * Sets the palette's Window colour and turns on auto-fill so that the widget paints it.
 */
#include "tools/panel_colour.h"

#include <QPalette>

void SetPanelColour(QWidget& Panel, const QColor& Colour) {
    QPalette p = Panel.palette();
    p.setColor(QPalette::Window, Colour);
    Panel.setPalette(p);
    Panel.setAutoFillBackground(true);
}
