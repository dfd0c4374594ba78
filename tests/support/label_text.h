#pragma once
// What a label shows of its text.
#include <QLabel>

// The whole text is in sight: laid out as the label draws it, within its
// frame and margin, it fits there.
inline bool ShowsWhole(const QLabel& Label) {
    const int m = Label.margin();
    const QRect room = Label.contentsRect().adjusted(m, m, -m, -m);
    const int flags = static_cast<int>(Label.alignment()) | (Label.wordWrap() ? Qt::TextWordWrap : 0);
    return room.contains(Label.fontMetrics().boundingRect(room, flags, Label.text()));
}
