#include "app/frame_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {
std::vector<uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// ':' and the hex pairs of the bytes: an ASCII frame up to its last data digit.
std::string AsciiBody(const std::vector<uint8_t>& bytes) {
    std::string text = ":";
    for (uint8_t b : bytes) text += ByteToHex(b);
    return text;
}

uint8_t ByteSum(const std::vector<uint8_t>& bytes) {
    unsigned sum = 0;
    for (uint8_t b : bytes) sum += b;
    return static_cast<uint8_t>(sum);
}
}  // namespace

// Whole frames with their checksums as the tools send them.
TEST(FrameChecksums, KnownFrames) {
    struct Case {
        const char* what;
        const char* ascii;  // up to the last data digit
        uint8_t lrc;
        std::optional<std::vector<uint8_t>> crcBytes;  // low byte first
    } cases[] = {
        {"tester read register 1000, count 2", ":010310000002", 0xEA, std::vector<uint8_t>{0xC0, 0xCB}},
        {"bus scan probe of station 1", ":010347010001", 0xB3, std::vector<uint8_t>{0xC1, 0x7E}},
        {"protocol change to station 2, format 0x32", ":0106470B0232", 0x73, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AsciiLrc(c.ascii), c.lrc);

        // The RTU form as the tester builds it: the ':' becomes a blank, the pairs bytes.
        std::vector<uint8_t> buf = Bytes(c.ascii);
        buf[0] = ' ';
        const size_t n = (buf.size() - 1) / 2;
        HexTextToBytes(buf, n);
        buf.resize(n);
        EXPECT_EQ(AsciiBody(buf), c.ascii);
        if (c.crcBytes) {
            const uint16_t crc = Crc16Modbus(buf);
            EXPECT_EQ(ByteToHex(crc & 0xFF) + ByteToHex(crc >> 8),
                      ByteToHex((*c.crcBytes)[0]) + ByteToHex((*c.crcBytes)[1]));
        }
    }
    EXPECT_EQ(Crc16Modbus(std::vector<uint8_t>{0x01, 0x03, 0x47, 0x01, 0x00, 0x01}), 0x7EC1);
}

TEST(FrameChecksums, RecorderRequestLrcForEveryStation) {
    // The recorder's own shortcut: the LRC of ":aa0347000002" is -(a + 0x4C).
    for (int a = 1; a <= 247; ++a) {
        const std::string text = ":" + ByteToHex(static_cast<uint8_t>(a)) + "0347000002";
        EXPECT_EQ(AsciiLrc(text), static_cast<uint8_t>(-(a + 0x4C))) << a;
    }
}

TEST(FrameChecksums, EveryFrameLengthChecksOut) {
    uint32_t seed = 12345;
    for (size_t len = 1; len <= 255; ++len) {
        SCOPED_TRACE(len);
        std::vector<uint8_t> frame(len);
        for (uint8_t& b : frame) {
            seed = seed * 1103515245u + 12345u;
            b = static_cast<uint8_t>(seed >> 16);
        }

        // A receiver checks an RTU frame by the CRC of the whole frame being 0.
        std::vector<uint8_t> rtu = frame;
        const uint16_t crc = Crc16Modbus(frame);
        rtu.push_back(static_cast<uint8_t>(crc & 0xFF));
        rtu.push_back(static_cast<uint8_t>(crc >> 8));
        EXPECT_EQ(Crc16Modbus(rtu), 0);

        // And an ASCII frame by the byte sum with the LRC being 0.
        const std::string text = AsciiBody(frame);
        const uint8_t lrc = AsciiLrc(text);
        EXPECT_EQ(static_cast<uint8_t>(ByteSum(frame) + lrc), 0);
        // An odd last character is not a pair and does not count.
        EXPECT_EQ(AsciiLrc(text + "7"), lrc);

        std::vector<uint8_t> buf = Bytes(text + ByteToHex(lrc) + "\r\n");
        HexTextToBytes(buf, len + 1);
        EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(len)), frame);
        EXPECT_EQ(buf[len], lrc);
    }
}

TEST(FrameChecksums, EmptyAndShortInput) {
    EXPECT_EQ(Crc16Modbus({}), 0xFFFF);
    for (const char* text : {"", ":", ":0", ":F"}) EXPECT_EQ(AsciiLrc(text), 0) << text;
}

TEST(HexText, PairsAndBytes) {
    for (int b = 0; b < 256; ++b) {
        const std::string hex = ByteToHex(static_cast<uint8_t>(b));
        ASSERT_EQ(hex.size(), 2u);
        EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << hex;
        EXPECT_EQ(HexPairToByte(hex[0], hex[1]), b);
    }
    // Not validated: lower case counts as an out-of-range digit, kept as the low 8 bits.
    EXPECT_EQ(HexPairToByte('0', 'a'), 42);
    EXPECT_EQ(HexPairToByte('a', '0') & 0xFF, (42 * 16) & 0xFF);
}

TEST(HexText, InPlaceConversionLeavesTheRest) {
    std::vector<uint8_t> buf = Bytes(" 0A0B0C");
    HexTextToBytes(buf, 2);
    EXPECT_EQ(buf, (std::vector<uint8_t>{0x0A, 0x0B, 'A', '0', 'B', '0', 'C'}));

    // More pairs asked for than the buffer holds: only what is there is converted.
    std::vector<uint8_t> shortBuf = Bytes(":01FF");
    HexTextToBytes(shortBuf, 50);
    EXPECT_EQ(shortBuf, (std::vector<uint8_t>{0x01, 0xFF, '1', 'F', 'F'}));
    std::vector<uint8_t> empty;
    HexTextToBytes(empty, 3);
    EXPECT_TRUE(empty.empty());
}

TEST(HexText, BytesToHexLine) {
    EXPECT_EQ(BytesToHexLine(std::vector<uint8_t>{0x0A, 0xFF}), "0A,FF\r\n");
    EXPECT_EQ(BytesToHexLine(std::vector<uint8_t>{0x00}), "00\r\n");
    EXPECT_EQ(BytesToHexLine({}), "\r\n");
}
