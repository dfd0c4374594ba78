#pragma once
// The pictures stored with the window layouts (forms/pictures).
#include <QByteArray>
#include <QString>

#include "app/jpeg_image.h"

// The stored file of that name; empty when there is none.
QByteArray PictureFile(const QString& Name);

// The JPEG picture of that file name, decoded.
JpegImage LoadPicture(const QString& Name);
