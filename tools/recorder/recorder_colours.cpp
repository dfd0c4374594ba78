/*
 * Gives each recorder device slot a fixed colour and fills a widget's background with a colour,
 * for the recorder window's device panels, Start panel and address boxes.
 */
#include "tools/recorder/recorder_colours.h"

#include <QPalette>

#include <array>

#include "tools/tools_constants.h"

QColor DeviceColour(int Device) {
    static const std::array<QColor, RecDevices> colours = {
        QColor(128, 128, 0),   QColor(0, 0, 128),   QColor(128, 0, 128), QColor(0, 128, 128),
        QColor(128, 128, 128), QColor(0, 0, 255),   QColor(128, 0, 0),   QColor(0, 128, 0),
        QColor(160, 160, 164), QColor(166, 202, 240),
    };
    // The index counts from 0, and at() throws std::out_of_range for any index outside the array.
    return colours.at(static_cast<size_t>(Device));
}

void SetPanelColour(QWidget& Panel, const QColor& Colour) {
    QPalette p = Panel.palette();
    p.setColor(QPalette::Window, Colour);
    Panel.setPalette(p);
    Panel.setAutoFillBackground(true);
}
