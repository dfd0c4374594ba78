#pragma once
// The trailer that ends the ramp/soak table and menu setting files: the boot
// loader's enable value 0x3C96, then the unlock value 0x7E51, each high
// byte first. A file without it is refused.
#include <cstdint>
#include <span>

// Writes the trailer into the last four bytes of File (nothing when File is
// shorter).
void PutDataFileTrailer(std::span<uint8_t> File);

// True when File ends with the trailer.
bool HasDataFileTrailer(std::span<const uint8_t> File);
