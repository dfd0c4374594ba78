// The menu setting file: its bytes, and what it refuses.
#include "tools/menu/menu_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "tools/file_trailer.h"

namespace {
// Levels run 0, 1, 2, 0… through i * 7 % 3 (i = 1 gives 1, i = 2 gives 2, i = 3 gives 0) and hide
// states go 0, 0, 1, 1… through i / 2 % 2, so neighbouring items differ and every value stays in
// the accepted range.
MenuTables Pattern() {
    MenuTables t;
    for (int i = 0; i < MenuItemCount; ++i) {
        t.Level[i] = i * 7 % 3;
        t.Hide[i] = i / 2 % 2;
    }
    return t;
}

// The built bytes are copied into a vector so that cases can shorten, lengthen or overwrite them.
std::vector<uint8_t> FileOf(const MenuTables& t) {
    const auto bytes = BuildMenuFile(t.Level, t.Hide);
    return {bytes.begin(), bytes.end()};
}
}  // namespace

TEST(MenuFile, HoldsLevelAndHideOfEachItemThenTheTrailer) {
    const MenuTables t = Pattern();
    const std::vector<uint8_t> file = FileOf(t);
    // Two bytes per item for the 93 items, 186 bytes, plus the four trailer bytes gives 190.
    ASSERT_EQ(file.size(), 190u);
    for (int i = 0; i < MenuItemCount; ++i) {
        // Byte 2i holds the item's level and byte 2i + 1 its hide state.
        EXPECT_EQ(file[2 * i], t.Level[i]);
        EXPECT_EQ(file[2 * i + 1], t.Hide[i]);
    }
    EXPECT_EQ(std::vector<uint8_t>(file.end() - 4, file.end()), (std::vector<uint8_t>{0x3C, 0x96, 0x7E, 0x51}));
    // Parsing the unspoiled file gives back exactly the tables it was built from.
    const auto back = ParseMenuFile(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Level, t.Level);
    EXPECT_EQ(back->Hide, t.Hide);
}

TEST(MenuFile, RefusesAnyOtherLengthTrailerOrValue) {
    struct Case {
        const char* what;
        void (*spoil)(std::vector<uint8_t>&);
    } cases[] = {
        {"one byte short", [](std::vector<uint8_t>& f) { f.pop_back(); }},
        {"one byte more", [](std::vector<uint8_t>& f) { f.push_back(0); }},
        {"empty", [](std::vector<uint8_t>& f) { f.clear(); }},
        {"trailer's first byte", [](std::vector<uint8_t>& f) { f[186] = 0x3D; }},
        {"trailer's last byte", [](std::vector<uint8_t>& f) { f[189] = 0x50; }},
        // Level 3 is no level; 16 would wrap to level 0 in the register word.
        {"level 3", [](std::vector<uint8_t>& f) { f[2 * 40] = 3; }},
        {"level 16", [](std::vector<uint8_t>& f) { f[2 * 92] = 16; }},
        // Hide state 2 would turn the write into the item selection.
        {"hide 2", [](std::vector<uint8_t>& f) { f[2 * 5 + 1] = 2; }},
    };
    for (const Case& c : cases) {
        // Each case spoils a fresh file, so a failure names only its own change.
        std::vector<uint8_t> file = FileOf(Pattern());
        c.spoil(file);
        EXPECT_EQ(ParseMenuFile(file), std::nullopt) << c.what;
    }
}

// A 285-byte file takes the same trailer over its last four bytes, and its length does not change.
TEST(MenuFile, TheTrailerIsTheOneOfBothTableFiles) {
    std::vector<uint8_t> file(285, 0xAA);
    PutDataFileTrailer(file);
    EXPECT_TRUE(HasDataFileTrailer(file));
    // Byte 280 keeps its fill, so only bytes 281 to 284 are overwritten.
    EXPECT_EQ(file[280], 0xAA);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 281, file.end()), (std::vector<uint8_t>{0x3C, 0x96, 0x7E, 0x51}));
    // Three bytes, fewer than the trailer's four, are refused.
    EXPECT_FALSE(HasDataFileTrailer(std::vector<uint8_t>{0x96, 0x7E, 0x51}));
}
