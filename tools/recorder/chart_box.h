#pragma once
// A paint box that shows an image drawn off-screen.
#include <QImage>
#include <QPainter>
#include <QWidget>

class ChartBox : public QWidget {
public:
    explicit ChartBox(QWidget* Parent = nullptr) : QWidget(Parent) {}
    // The image shown; it must outlive the box or be set again.
    void Show(const QImage* Image) {
        image_ = Image;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!image_) return;
        QPainter p(this);
        // What the image does not reach takes its background.
        p.fillRect(rect(), image_->pixelColor(0, 0));
        p.drawImage(0, 0, *image_);
    }

private:
    const QImage* image_ = nullptr;
};
