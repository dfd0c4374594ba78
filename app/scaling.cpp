#include "app/scaling.h"

#include <QLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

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

DesignLayout::DesignLayout(QWidget& Root) {
    // Every font is read before any is changed: a widget that takes its font
    // from its parent would otherwise be scaled twice.
    items_.push_back({&Root, Root.geometry(), false, Root.font()});
    for (QWidget* w : Root.findChildren<QWidget*>()) {
        if (w->window() != Root.window()) continue;
        const QWidget* parent = w->parentWidget();
        // The parts a widget is made of ("qt_spinbox_lineedit") are placed by it.
        const bool part = w->objectName().startsWith(QLatin1String("qt_"));
        items_.push_back({w, w->geometry(), parent && !parent->layout() && !part, w->font()});
    }
}

void DesignLayout::ScaleTo(int M, int D) {
    if (M <= 0 || D <= 0) return;
    for (const Item& item : items_) {
        if (!item.Widget) continue;
        item.Widget->setFont(M == D ? item.Font : Scale(item.Font, M, D));
        if (item.Placed) item.Widget->setGeometry(M == D ? item.Geometry : Scale(item.Geometry, M, D));
    }
}

QSize DesignLayout::Extent() const {
    QRect box;
    for (const Item& item : items_) {
        // Only what stands directly on the root counts.
        if (item.Placed && item.Widget && item.Widget->parentWidget() == items_.front().Widget)
            box |= item.Geometry;
    }
    if (box.isNull()) return {};
    return {box.right() + 1 + box.left(), box.bottom() + 1 + box.top()};
}

void ScaleBy(QWidget& Root, int M, int D) {
    if (M == D) return;
    DesignLayout(Root).ScaleTo(M, D);
}

std::pair<int, int> FitRatio(QSize Room, QSize Design) {
    if (Design.isEmpty() || Room.isEmpty()) return {1, 1};
    // W / DW against H / DH, without rounding.
    if (static_cast<long long>(Room.width()) * Design.height() < static_cast<long long>(Room.height()) * Design.width())
        return {Room.width(), Design.width()};
    return {Room.height(), Design.height()};
}
