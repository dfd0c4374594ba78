#pragma once
// Building and taking apart Modbus ASCII and RTU frames: hex text, LRC, CRC-16.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// hi * 16 + lo, each digit c - '0' below ':' and c - '7' otherwise. Not validated:
// a lower-case or other character gives an out-of-range digit ('a' counts 42);
// callers keep the low 8 bits.
int HexPairToByte(char hi, char lo);

// Two upper-case hex digits, high nibble first.
std::string ByteToHex(uint8_t b);

// Two's complement of the byte sum of the (size - 1) / 2 hex pairs that follow
// character 0 (the ':'). Pass the frame text up to its last data digit, without
// the LRC and CR LF; an odd last character is not counted.
uint8_t AsciiLrc(std::string_view text);

// Modbus CRC-16 (start 0xFFFF, reflected polynomial 0xA001); frames carry it low
// byte first. 0xFFFF for no bytes.
uint16_t Crc16Modbus(std::span<const uint8_t> bytes);

// In place: buf[i] = HexPairToByte(buf[2i + 1], buf[2i + 2]) for i = 0 .. n - 1;
// character 0 (':' or a blank) is skipped and bytes from n on are left as they
// were. n is limited to the pairs the buffer holds.
void HexTextToBytes(std::span<uint8_t> buf, size_t n);

// "0A,FF\r\n": two-digit hex values separated by commas, ending in CR LF.
std::string BytesToHexLine(std::span<const uint8_t> bytes);
