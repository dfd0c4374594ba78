/*
 * Decodes JPEG data held in memory into a QImage through libjpeg. Decode does the libjpeg work
 * into a plain byte buffer. Its error manager turns a fatal error into a longjmp back to Decode
 * and keeps the text of the first warning. DecodeJpeg then copies the rows into a grey or RGB
 * QImage, or gives the error text with a null image.
 */
#include "app/jpeg_image.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {
struct ErrorManager {
    // This is the first member, so the jpeg_error_mgr pointer libjpeg hands the handlers can be
    // cast back to the whole ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char text[JMSG_LENGTH_MAX];
};

// libjpeg's own handler would end the process.
[[noreturn]] void OnError(j_common_ptr Info) {
    auto* err = reinterpret_cast<ErrorManager*>(Info->err);
    Info->err->format_message(Info, err->text);
    std::longjmp(err->jump, 1);
}

// A warning means damaged data: keep the first text, print nothing.
void OnMessage(j_common_ptr Info, int Level) {
    auto* err = reinterpret_cast<ErrorManager*>(Info->err);
    // Negative levels are warnings, and the count they raise also makes Decode fail once any
    // warning was seen.
    if (Level < 0 && Info->err->num_warnings++ == 0) Info->err->format_message(Info, err->text);
}

struct Pixels {
    std::vector<uint8_t> bytes;
    int width = 0, height = 0, components = 0;
};

// Only trivially destructible objects live in this frame: the error path
// leaves it with longjmp.
bool Decode(const uint8_t* Data, size_t Size, Pixels& Out, ErrorManager& Err) {
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&Err.pub);
    Err.pub.error_exit = OnError;
    Err.pub.emit_message = OnMessage;
    Err.text[0] = '\0';
    // The jump is set before any libjpeg call that may fail, so an error in the calls below lands
    // here and frees the decoder.
    if (setjmp(Err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, Data, static_cast<unsigned long>(Size));
    jpeg_read_header(&info, TRUE);
    // Grey stays one byte per pixel, and every other colour space is asked for as RGB, three bytes
    // per pixel.
    info.out_color_space = info.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&info);
    Out.width = static_cast<int>(info.output_width);
    Out.height = static_cast<int>(info.output_height);
    Out.components = info.output_components;
    const size_t stride = static_cast<size_t>(Out.width) * static_cast<size_t>(Out.components);
    // A QImage holds no more; a damaged header may claim far more.
    if (stride * static_cast<size_t>(Out.height) > static_cast<size_t>(INT_MAX)) {
        std::snprintf(Err.text, sizeof Err.text, "Picture too large");
        jpeg_destroy_decompress(&info);
        return false;
    }
    Out.bytes.resize(stride * static_cast<size_t>(Out.height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = Out.bytes.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return Err.pub.num_warnings == 0;
}
}  // namespace

JpegImage DecodeJpeg(const uint8_t* Data, size_t Size) {
    if (Size == 0) return {QImage(), QStringLiteral("Empty JPEG file")};
    Pixels pixels;
    ErrorManager err;
    if (!Decode(Data, Size, pixels, err)) return {QImage(), QString::fromLocal8Bit(err.text)};

    const QImage::Format format = pixels.components == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888;
    QImage image(pixels.width, pixels.height, format);
    if (image.isNull()) return {QImage(), QStringLiteral("Not enough memory for the picture")};
    const size_t stride = static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.components);
    for (int y = 0; y < pixels.height; ++y)
        std::copy_n(pixels.bytes.data() + stride * static_cast<size_t>(y), stride, image.scanLine(y));
    return {image, QString()};
}
