#include "app/scaling.h"

#include <QFont>
#include <QLayout>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {
int Scale(int Value, int M, int D) {
    return static_cast<int>(std::lround(static_cast<double>(Value) * M / D));
}

// Edges are scaled, not sizes, so that widgets that touch keep touching.
QRect Scale(const QRect& R, int M, int D) {
    const int left = Scale(R.x(), M, D);
    const int top = Scale(R.y(), M, D);
    return QRect(left, top, Scale(R.x() + R.width(), M, D) - left, Scale(R.y() + R.height(), M, D) - top);
}

QFont Scale(QFont F, int M, int D) {
    if (F.pointSizeF() > 0)
        F.setPointSizeF(F.pointSizeF() * M / D);
    else if (F.pixelSize() > 0)
        F.setPixelSize(std::max(1, Scale(F.pixelSize(), M, D)));
    return F;
}
}  // namespace

void ScaleBy(QWidget& Root, int M, int D) {
    if (M <= 0 || D <= 0 || M == D) return;

    // Every font is read before any is changed: a widget that takes its font
    // from its parent would otherwise be scaled twice.
    std::vector<std::pair<QWidget*, QFont>> widgets{{&Root, Root.font()}};
    for (QWidget* w : Root.findChildren<QWidget*>()) {
        if (w->window() == Root.window()) widgets.emplace_back(w, w->font());
    }
    for (auto& [w, font] : widgets) {
        w->setFont(Scale(font, M, D));
        const QWidget* parent = w->parentWidget();
        if (w != &Root && parent && !parent->layout()) w->setGeometry(Scale(w->geometry(), M, D));
    }
}
