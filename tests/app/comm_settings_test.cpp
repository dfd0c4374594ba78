/*
 * Checks how a protocol word decodes into CommSettings and how SettingsFields pack into a word and
 * unpack from it. The port number sits in the word's top hex digit (0x3A7 gives COM3, 0xC4B gives
 * COM12), and the baud index sits in bits 4 to 6. A baud index the decoder does not know leaves
 * the earlier BaudRate as it was. The default word is built from the first port marked present,
 * and COM13 is used when none is.
 */
#include "app/comm_settings.h"

#include <gtest/gtest.h>

namespace {
// Only ProtocolCode is set before decoding, so any field the word does not cover keeps its
// CommSettings default.
CommSettings Decoded(int32_t code) {
    CommSettings s;
    s.ProtocolCode = code;
    DecodeProtocolCode(s);
    return s;
}
}  // namespace

TEST(CommSettings, DecodesKnownWords) {
    struct Case {
        int32_t code;
        int port, baud, dataBits, parity, stopBits;
        CommMode mode;
    } cases[] = {
        {0x124, 1, 9600, 7, 1, 1, CommMode::Ascii},
        {0x3A7, 3, 9600, 8, 1, 2, CommMode::Rtu},
        {0x324, 3, 9600, 7, 1, 1, CommMode::Ascii},  // the default word with COM3 first present
        {0xC4B, 12, 38400, 8, 2, 2, CommMode::Ascii},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const CommSettings s = Decoded(c.code);
        EXPECT_EQ(s.ComPortNumber, c.port);
        EXPECT_EQ(s.BaudRate, c.baud);
        EXPECT_EQ(s.DataBits, c.dataBits);
        EXPECT_EQ(s.ParityCode, c.parity);
        EXPECT_EQ(s.StopBits, c.stopBits);
        EXPECT_EQ(s.CommMode, c.mode);
    }
}

// Every word the fields can describe, the settings window's and those it
// cannot show (baud indexes 5-7, parity 3), comes back whole.
TEST(CommSettings, FieldsAndWordsRoundTrip) {
    // Covers every 12-bit word, 0 through 0xFFF. ASSERT stops at the first word that fails to come
    // back, and prints it in hex.
    for (int32_t code = 0; code < 0x1000; ++code) {
        const SettingsFields f = UnpackProtocolCode(code);
        ASSERT_EQ(PackProtocolCode(f), code) << std::hex << code;
    }
    SettingsFields f;
    f.ComPort = 5;
    f.BaudIndex = 4;
    f.Parity = 2;
    f.DataLen = 1;
    f.StopBit = 1;
    f.Format = CommMode::Rtu;
    EXPECT_EQ(PackProtocolCode(f), 0x5CB);
    EXPECT_EQ(UnpackProtocolCode(0x5CB), f);
    // Default fields give the same low digits as 0x124, with a port digit of zero.
    EXPECT_EQ(PackProtocolCode(SettingsFields{}), 0x24);
}

TEST(CommSettings, UnknownBaudIndexKeepsTheBaudRate) {
    // Decoding 0x134 first makes the rate 19200. The later words keep 8 data bits and parity 1
    // while only the baud index changes.
    CommSettings s = Decoded(0x134);  // 19200
    for (int32_t index = 5; index <= 7; ++index) {
        s.ProtocolCode = 0x100 | (index << 4) | 0x06;
        DecodeProtocolCode(s);
        EXPECT_EQ(s.BaudRate, 19200) << index;
        EXPECT_EQ(s.DataBits, 8);
        EXPECT_EQ(s.ParityCode, 1);
    }
}

TEST(CommSettings, TheFirstPortPresentMakesTheDefaultWord) {
    ComPresence present{};
    EXPECT_EQ(FirstPresentPort(present), std::nullopt);
    // With no port present, the top digit is 0xD, which is COM13.
    EXPECT_EQ(DefaultProtocolCode(present), 0xD24);  // COM13: none present
    // Slot 0 is skipped, so only slot 12, and later slot 3, can be chosen.
    present[0] = true;  // index 0 is no port
    present[12] = true;
    EXPECT_EQ(FirstPresentPort(present), 12);
    present[3] = present[5] = true;
    EXPECT_EQ(FirstPresentPort(present), 3);
    EXPECT_EQ(DefaultProtocolCode(present), 0x324);
}
