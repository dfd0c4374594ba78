#pragma once
// The serial layer's numbered message table and its look-up.
#include <cstdint>
#include <span>
#include <string>

struct MessageEntry {
    int32_t Code;
    const char* Text;
};

// Ordered by the absolute value of the code; no absolute value twice.
std::span<const MessageEntry> MessageNumberLookup();

// The table's text of the code (the sign is ignored), or "" when it has none.
std::string MessageNumberToString(int16_t code);

// The table's text, else the system's text of |code| cleaned to one line, else "".
std::string LoadMessageStr(int16_t code);
std::string ErrorMsg(int32_t code);

// LoadMessageStr into a caller's buffer of at least 256 characters, zero-terminated.
char* LoadMessageZ(char* buffer, int32_t code);
