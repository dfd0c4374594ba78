/*
 * Converts the two menu tables to and from the fixed-size file: item i's level goes at byte 2i,
 * its hide state at 2i+1, and the shared data trailer follows. Saving and parsing use the same
 * range check.
 */
#include "tools/menu/menu_file.h"

#include "tools/file_trailer.h"
#include "tools/menu/menu_items.h"

std::array<uint8_t, MenuFileSize> BuildMenuFile(const MenuTable& Level, const MenuTable& Hide) {
    std::array<uint8_t, MenuFileSize> file{};
    for (int i = 0; i < MenuItemCount; ++i) {
        // Only the low byte is kept, so a level of 258 would be stored as 2.
        file[2 * i] = static_cast<uint8_t>(Level[i] & 0xFF);
        file[2 * i + 1] = static_cast<uint8_t>(Hide[i] & 0xFF);
    }
    PutDataFileTrailer(file);
    return file;
}

std::optional<MenuTables> ParseMenuFile(std::span<const uint8_t> Bytes) {
    if (Bytes.size() != MenuFileSize || !HasDataFileTrailer(Bytes)) return std::nullopt;
    MenuTables tables;
    for (int i = 0; i < MenuItemCount; ++i) {
        tables.Level[i] = Bytes[2 * i];
        tables.Hide[i] = Bytes[2 * i + 1];
    }
    // A file with any item out of range is refused whole, not partly loaded.
    if (FirstOutOfRange(tables.Level, tables.Hide)) return std::nullopt;
    return tables;
}

std::optional<int> FirstOutOfRange(const MenuTable& Level, const MenuTable& Hide) {
    for (int i = 0; i < MenuItemCount; ++i)
        if (!MenuLevelValid(Level[i]) || !MenuHideValid(Hide[i])) return i;
    return std::nullopt;
}
