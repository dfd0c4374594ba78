#include "app/comm_settings.h"

#include <gtest/gtest.h>

namespace {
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
        int port, baud, dataBits, parity, stopBits, mode;
    } cases[] = {
        {0x124, 1, 9600, 7, 1, 1, 0},
        {0x3A7, 3, 9600, 8, 1, 2, 1},
        {0x324, 3, 9600, 7, 1, 1, 0},  // the default word with COM3 first present
        {0xC4B, 12, 38400, 8, 2, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const CommSettings s = Decoded(c.code);
        EXPECT_EQ(s.ComPortNumber, c.port);
        EXPECT_EQ(s.BaudRate, c.baud);
        EXPECT_EQ(s.DataBits, c.dataBits);
        EXPECT_EQ(s.ParityCode, c.parity);
        EXPECT_EQ(s.StopBits, c.stopBits);
        EXPECT_EQ(static_cast<int>(s.CommMode), c.mode);
    }
}

TEST(CommSettings, EveryWindowChoiceRoundTrips) {
    const int bauds[] = {2400, 4800, 9600, 19200, 38400};
    for (int port = 1; port <= 12; ++port)
        for (int baud = 0; baud <= 4; ++baud)
            for (int parity = 0; parity <= 2; ++parity)
                for (int dataLen = 0; dataLen <= 1; ++dataLen)
                    for (int stop = 0; stop <= 1; ++stop)
                        for (int format = 0; format <= 1; ++format) {
                            const int32_t code = PackProtocolCode(port, baud, parity, dataLen, stop, format);
                            const CommSettings s = Decoded(code);
                            const bool ok = s.ComPortNumber == port && s.BaudRate == bauds[baud] &&
                                            s.ParityCode == parity && s.DataBits == dataLen + 7 &&
                                            s.StopBits == stop + 1 && static_cast<int>(s.CommMode) == format;
                            ASSERT_TRUE(ok) << "code 0x" << std::hex << code;
                        }
}

TEST(CommSettings, UnknownBaudIndexKeepsTheBaudRate) {
    CommSettings s = Decoded(0x134);  // 19200
    for (int32_t index = 5; index <= 7; ++index) {
        s.ProtocolCode = 0x100 | (index << 4) | 0x06;
        DecodeProtocolCode(s);
        EXPECT_EQ(s.BaudRate, 19200) << index;
        EXPECT_EQ(s.DataBits, 8);
        EXPECT_EQ(s.ParityCode, 1);
    }
}
