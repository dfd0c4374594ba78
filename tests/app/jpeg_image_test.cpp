/*
 * Decodes JPEG bytes into a JpegImage that holds an image and an error text. A good picture gives
 * an image with an empty error. Damaged input gives a null image with a non-empty error. The
 * damaged inputs are built from the program's own main-window picture, so each one is a valid file
 * with a single fault.
 */
#include "app/jpeg_image.h"

#include <gtest/gtest.h>

#include <string>

#include "app/pictures.h"

namespace {
JpegImage Decode(const std::string& Bytes) {
    // Passes the string's bytes straight to DecodeJpeg, so the test can feed in embedded zero
    // bytes and 0xFF runs.
    return DecodeJpeg(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size());
}
}  // namespace

TEST(JpegImage, DecodesTheMainWindowPicture) {
    const JpegImage picture = LoadPicture(QStringLiteral("rur.jpg"));
    ASSERT_FALSE(picture.Image.isNull()) << picture.Error.toStdString();
    EXPECT_TRUE(picture.Error.isEmpty());
    EXPECT_EQ(picture.Image.size(), QSize(400, 300));
    // The displays are drawn dark on a grey housing on white.
    EXPECT_GT(picture.Image.pixelColor(2, 2).lightness(), 240);
    // Corner and centre pixels are checked to see that the decoded colours are right, not only the
    // size.
    EXPECT_LT(picture.Image.pixelColor(200, 150).lightness(), 60);
}

TEST(JpegImage, ADamagedFileFailsWithAReason) {
    const std::string good = PictureFile(QStringLiteral("rur.jpg")).toStdString();
    ASSERT_GT(good.size(), 1000u);
    // Finds the first baseline start-of-frame marker, 0xFF 0xC0; the damaged variants below are
    // placed relative to it.
    const size_t frame = good.find("\xFF\xC0", 0, 2);
    ASSERT_NE(frame, std::string::npos);

    std::string hugeFrame = good;  // the frame header claims 65000 x 65000 pixels
    // Height and width sit five bytes past the marker, after the segment length and the precision
    // byte.
    hugeFrame.replace(frame + 5, 4, "\xFD\xE8\xFD\xE8", 4);
    std::string badMarker = good;
    // Replaces the second byte of the frame marker.
    badMarker[frame + 1] = '\x01';
    std::string scrambled = good;
    // Overwrites 200 bytes with 0xFF a third of the way into the file, which lies inside the
    // compressed data.
    for (size_t i = good.size() / 3; i < good.size() / 3 + 200; ++i) scrambled[i] = '\xFF';

    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not a JPEG", "GIF89a not a picture at all"},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"header only", good.substr(0, frame + 20)},
        {"unknown frame marker", badMarker},
        {"huge frame", hugeFrame},
        {"scrambled data", scrambled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JpegImage result = Decode(c.bytes);
        EXPECT_TRUE(result.Image.isNull());
        EXPECT_FALSE(result.Error.isEmpty());
    }
}
