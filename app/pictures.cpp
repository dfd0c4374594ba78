#include "app/pictures.h"

#include <QFile>

// A static library's resources register only when asked to (and not from
// inside a namespace).
static void RegisterPictures() {
    static const bool done = [] {
        Q_INIT_RESOURCE(pictures);
        return true;
    }();
    (void)done;
}

QByteArray PictureFile(const QString& Name) {
    RegisterPictures();
    QFile file(QStringLiteral(":/pictures/") + Name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

JpegImage LoadPicture(const QString& Name) {
    const QByteArray bytes = PictureFile(Name);
    return DecodeJpeg(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
}
