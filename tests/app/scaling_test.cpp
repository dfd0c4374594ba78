/*
 * Checks that ScaleBy moves and resizes each child of a window by the ratio of its two numbers,
 * and scales fonts by that ratio. It uses a hand-built window with labels, a frame and a panel
 * whose child is placed by a layout. The window itself keeps its own geometry. A font set on a
 * widget is scaled once, and inherited fonts follow the parent's scaled font. A ratio of one, or a
 * zero on either side, leaves everything as it was.
 */
#include "app/scaling.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// A window laid out by hand, with one panel that a layout arranges.
struct FixedWindow {
    FixedWindow() {
        QFont rootFont = root.font();
        rootFont.setPointSize(8);
        root.setFont(rootFont);
        root.setGeometry(0, 0, 300, 200);
        // The label gets its own 10-point bold font, so its size is scaled apart from the root's 8
        // points.
        label->setGeometry(10, 20, 100, 30);
        QFont bold = label->font();
        bold.setPointSize(10);
        bold.setBold(true);
        label->setFont(bold);
        panel->setGeometry(50, 60, 200, 100);
        inner->setGeometry(4, 6, 40, 20);
        arranged->setGeometry(0, 120, 100, 60);
        auto* layout = new QVBoxLayout(arranged);
        layout->addWidget(laidOut);
    }

    QWidget root;
    QLabel* label = new QLabel(QStringLiteral("PV"), &root);
    QFrame* panel = new QFrame(&root);
    QLabel* inner = new QLabel(QStringLiteral("SV"), panel);  // font from its parent
    QWidget* arranged = new QWidget(&root);
    // It is made without a parent. Adding it to the layout below makes it a child of arranged, so
    // it is scaled through that panel.
    QLabel* laidOut = new QLabel(QStringLiteral("OUT"));
};
}  // namespace

TEST(Scaling, PlacesSizesAndFontsFollowTheRatio) {
    FixedWindow w;
    // For a ratio of 3/2, the label's (10, 20, 100, 30) becomes (15, 30, 150, 45).
    ScaleBy(w.root, 3, 2);

    EXPECT_EQ(w.root.geometry(), QRect(0, 0, 300, 200));  // the window keeps its size
    EXPECT_EQ(w.label->geometry(), QRect(15, 30, 150, 45));
    EXPECT_EQ(w.panel->geometry(), QRect(75, 90, 300, 150));
    EXPECT_EQ(w.inner->geometry(), QRect(6, 9, 60, 30));
    EXPECT_EQ(w.arranged->geometry(), QRect(0, 180, 150, 90));

    EXPECT_DOUBLE_EQ(w.root.font().pointSizeF(), 12);
    EXPECT_DOUBLE_EQ(w.label->font().pointSizeF(), 15);
    EXPECT_TRUE(w.label->font().bold());
    // Inherited fonts are scaled once, not once per ancestor.
    EXPECT_DOUBLE_EQ(w.panel->font().pointSizeF(), 12);
    // The inner label inherits root's font through panel. The expected 12 is 8 × 3/2; scaling once
    // per ancestor would give 18.
    EXPECT_DOUBLE_EQ(w.inner->font().pointSizeF(), 12);
    EXPECT_DOUBLE_EQ(w.laidOut->font().pointSizeF(), 12);
}

TEST(Scaling, ARatioOfOneOrNoneChangesNothing) {
    // The cases are an equal pair, a zero multiplier and a zero divisor. Each of them must leave
    // the geometry and fonts untouched.
    for (auto [m, d] : {std::pair{658, 658}, std::pair{0, 658}, std::pair{658, 0}}) {
        SCOPED_TRACE(testing::Message() << m << "/" << d);
        FixedWindow w;
        ScaleBy(w.root, m, d);
        EXPECT_EQ(w.label->geometry(), QRect(10, 20, 100, 30));
        EXPECT_DOUBLE_EQ(w.label->font().pointSizeF(), 10);
        EXPECT_DOUBLE_EQ(w.inner->font().pointSizeF(), 8);
    }
}
