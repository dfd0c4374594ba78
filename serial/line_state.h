#pragma once
// The device's line settings and status as the dispatcher sees them.
#include <cstdint>

// Stop-bit codes of the line state.
constexpr uint8_t OneStopBit = 0;
constexpr uint8_t One5StopBits = 1;
constexpr uint8_t TwoStopBits = 2;

// Parity codes (the order of TParity).
constexpr uint8_t NoParity = 0;
constexpr uint8_t OddParity = 1;
constexpr uint8_t EvenParity = 2;
constexpr uint8_t MarkParity = 3;
constexpr uint8_t SpaceParity = 4;

// DTR and RTS control of the line state.
constexpr uint8_t DtrControlDisable = 0;
constexpr uint8_t DtrControlEnable = 1;
constexpr uint8_t DtrControlHandshake = 2;
constexpr uint8_t RtsControlDisable = 0;
constexpr uint8_t RtsControlEnable = 1;
constexpr uint8_t RtsControlHandshake = 2;
constexpr uint8_t RtsControlToggle = 3;

struct TLineState {
    uint32_t BaudRate = 9600;
    uint8_t ByteSize = 8;
    uint8_t Parity = NoParity;
    uint8_t StopBits = OneStopBit;
    bool Binary = true;
    bool ParityCheck = false;
    bool OutxCtsFlow = false;
    bool OutxDsrFlow = false;
    uint8_t DtrControl = DtrControlEnable;
    uint8_t RtsControl = RtsControlEnable;
    bool DsrSensitivity = false;
    bool TXContinueOnXoff = true;
    bool OutX = false;
    bool InX = false;
    bool Null = false;
    uint16_t XonLim = 0;
    uint16_t XoffLim = 0;
    uint8_t XonChar = 17;
    uint8_t XoffChar = 19;
};

// Device status: hold flags and queue counts.
struct TComStat {
    bool CtsHold = false;
    bool DsrHold = false;
    bool XoffHold = false;
    bool XoffSent = false;
    uint32_t InQue = 0;
    uint32_t OutQue = 0;
};

// Line error bits.
constexpr uint32_t LineRxOverflow = 0x01;
constexpr uint32_t LineOverrun = 0x02;
constexpr uint32_t LineParity = 0x04;
constexpr uint32_t LineFraming = 0x08;
constexpr uint32_t LineBreak = 0x10;

// Modem status: current lines in the high nibble, sticky changes in the low.
constexpr uint8_t ModemCTS = 0x10;
constexpr uint8_t ModemDSR = 0x20;
constexpr uint8_t ModemRI = 0x40;
constexpr uint8_t ModemDCD = 0x80;
constexpr uint8_t ModemDeltaCTS = 0x01;
constexpr uint8_t ModemDeltaDSR = 0x02;
constexpr uint8_t ModemDeltaRI = 0x04;
constexpr uint8_t ModemDeltaDCD = 0x08;

// Line escapes.
constexpr int EscSetRts = 3;
constexpr int EscClrRts = 4;
constexpr int EscSetDtr = 5;
constexpr int EscClrDtr = 6;
constexpr int EscSetBreak = 8;
constexpr int EscClrBreak = 9;

// Open options of InitPort.
constexpr uint32_t OptDtrOn = 0x01;
constexpr uint32_t OptRtsOn = 0x02;
constexpr uint32_t OptDtrAuto = 0x10;
constexpr uint32_t OptRtsAuto = 0x20;

// Hardware flow options.
constexpr uint32_t HwfUseDTR = 0x01;
constexpr uint32_t HwfUseRTS = 0x02;
constexpr uint32_t HwfRequireDSR = 0x04;
constexpr uint32_t HwfRequireCTS = 0x08;

// Software flow options.
constexpr uint32_t SwfTransmit = 0x01;
constexpr uint32_t SwfReceive = 0x02;

// Flow states (ordinal plus one).
constexpr int FlowOff = 1;
constexpr int FlowOn = 2;
constexpr int FlowHoldDSR = 3;
constexpr int FlowHoldCTS = 4;
constexpr int FlowXoffHeld = 6;
constexpr int FlowXoffSent = 7;
constexpr int FlowXoffBoth = 8;

// A bit rate given as a legacy rate code, as a plain rate.
uint32_t LegacyBaud(uint32_t Baud);
