#pragma once
// JPEG pictures decoded with libjpeg.
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>

struct JpegImage {
    QImage Image;   // null when decoding failed
    QString Error;  // why it failed; empty on success
};

// Decodes a whole JPEG file held in memory. A damaged file (bad markers,
// missing data) fails with the decoder's text instead of giving a partly
// grey picture.
JpegImage DecodeJpeg(const uint8_t* Data, size_t Size);
