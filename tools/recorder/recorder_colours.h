#pragma once
// The recorder window's colours.
#include <QColor>
#include <QWidget>

// Devices 1-10: trace, label and device panel.
QColor DeviceColour(int Device);

// The Start panel while idle and while recording.
inline const QColor RecIdleColour{0, 255, 0};
inline const QColor RecRecordingColour{255, 0, 0};
// An address box: trace shown, hidden, device dropped.
inline const QColor RecShownColour{255, 255, 255};
inline const QColor RecHiddenColour{192, 192, 192};
inline const QColor RecDroppedColour{255, 0, 0};

// Fills the widget's background with Colour.
void SetPanelColour(QWidget& Panel, const QColor& Colour);
