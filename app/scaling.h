#pragma once
// Windows with a fixed layout follow their size by scaling it: positions,
// sizes and fonts grow or shrink by the ratio of the size they have to the
// size they were laid out for.
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

// The layout below Root as it was designed, to be scaled as often as the
// window changes size: each scaling starts again from the design, so
// rounding never adds up.
class DesignLayout {
public:
    // Notes the place and size of each widget below Root that no layout
    // places, and the font of Root and of every widget below it. Windows
    // below Root are left alone.
    explicit DesignLayout(QWidget& Root);

    // The design scaled by M / D; Root keeps its own place and size. A
    // ratio of 0 or none changes nothing.
    void ScaleTo(int M, int D);

    // The smallest size that holds every widget placed by hand, with the
    // margin to the right and below that the design leaves at the left and
    // above.
    QSize Extent() const;

private:
    struct Item {
        QPointer<QWidget> Widget;
        QRect Geometry;
        bool Placed;  // by hand, not by a layout
        QFont Font;
    };
    std::vector<Item> items_;
};

// Scales everything below Root by M / D once, from what it is now.
void ScaleBy(QWidget& Root, int M, int D);

// The ratio M / D by which a design of size Design fits into Room whole:
// the smaller of the two sides' ratios.
std::pair<int, int> FitRatio(QSize Room, QSize Design);
