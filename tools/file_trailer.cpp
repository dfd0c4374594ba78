/*
 * Builds a four-byte trailer from the boot-enable and unlock words, high byte first, and writes or
 * checks it only in a file's last four bytes.
 */
#include "tools/file_trailer.h"

#include <algorithm>
#include <array>

#include "monitor/monitor_constants.h"
#include "tools/tools_constants.h"

namespace {
constexpr std::array<uint8_t, DataFileTrailerSize> Trailer{
    BootEnableValue >> 8, BootEnableValue & 0xFF, UnlockValue >> 8, UnlockValue & 0xFF};
}  // namespace

void PutDataFileTrailer(std::span<uint8_t> File) {
    if (File.size() < Trailer.size()) return;
    // This overwrites the file's existing tail bytes in place.
    std::ranges::copy(Trailer, File.end() - Trailer.size());
}

bool HasDataFileTrailer(std::span<const uint8_t> File) {
    return File.size() >= Trailer.size() && std::ranges::equal(File.last(Trailer.size()), Trailer);
}
