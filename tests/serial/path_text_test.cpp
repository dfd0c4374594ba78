/*
 * Tests the path and text helpers: splitting a path into directory, file name, extension and bare
 * name, forcing or defaulting an extension, appending a slash with and without quote handling,
 * strict decimal parsing into int32_t, substring copies and a regular-file check. Expected values
 * sit in per-case tables, and each helper is checked against every row.
 */
#include "serial/path_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

TEST(PathText, FileNameParts) {
    struct Case {
        const char* path;
        const char* dir;
        const char* file;
        const char* ext;
        const char* name;
    } cases[] = {
        {"/home/op/data.par", "/home/op", "data.par", "par", "data"},
        {"/data.par", "/", "data.par", "par", "data"},  // the root keeps its slash
        {"data.par", "", "data.par", "par", "data"},
        {"rel/dir/rec.2024.csv", "rel/dir", "rec.2024.csv", "csv", "rec"},
        {"/opt/v1.2/readme", "/opt/v1.2", "readme", "", "readme"},  // a dot in a directory is no extension
        {"/tmp/", "/tmp", "", "", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JustPathnameZ(c.path), c.dir) << c.path;
        EXPECT_EQ(JustFilenameZ(c.path), c.file) << c.path;
        EXPECT_EQ(JustExtensionZ(c.path), c.ext) << c.path;
        EXPECT_EQ(JustName(c.path), c.name) << c.path;
    }
    // A file name longer than 255 characters is cut to 255, here 300 'x' characters after the
    // directory.
    EXPECT_EQ(JustFilenameZ("/d/" + std::string(300, 'x')).size(), 255u);
}

TEST(PathText, ExtensionsAndSlashes) {
    EXPECT_EQ(ForceExtensionZ("/d/rec.csv", "rec"), "/d/rec.rec");
    // The dot belongs to the directory, so the extension is appended rather than replacing
    // anything.
    EXPECT_EQ(ForceExtensionZ("/d.x/rec", "rec"), "/d.x/rec.rec");
    EXPECT_EQ(DefaultExtensionZ("/d/rec", "par"), "/d/rec.par");
    // An existing extension is kept whatever its case, so PAR is not replaced by par.
    EXPECT_EQ(DefaultExtensionZ("/d/rec.PAR", "par"), "/d/rec.PAR");

    struct Case {
        const char* dir;
        const char* z;
        const char* plain;
    } cases[] = {
        {"/tmp", "/tmp/", "/tmp/"},
        {"/tmp/", "/tmp/", "/tmp/"},
        {"", "", ""},  // the current directory never becomes the root
        {"\"/my dir\"", "\"/my dir\"/", "\"/my dir/\""},  // inside the quotes
        {"\"/my dir/\"", "\"/my dir/\"/", "\"/my dir/\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AddSlashZ(c.dir), c.z) << c.dir;
        // AddSlashZ appends after a closing quote, while AddSlash puts the slash inside the quotes
        // and adds none if one is already there.
        EXPECT_EQ(AddSlash(c.dir), c.plain) << c.dir;
    }
}

TEST(PathText, NumbersAndCopies) {
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {"0", true, 0},           {"  42", true, 42},        {"-17", true, -17},
        {"+8", true, 8},          {"2147483647", true, 2147483647}, {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 5}, {"12a", false, 5},         {"", false, 5},
        {"+-3", false, 5},        {"4 ", false, 5},          {"- 4", false, 5},
    };
    for (const Case& c : cases) {
        // v starts at 5 so each failing row shows that the output is left untouched.
        int32_t v = 5;
        // The rows show that leading blanks and one sign are accepted and the full int32_t range
        // is covered, while overflow, trailing characters (a blank included), an empty string, two
        // signs and a blank after the sign are rejected.
        EXPECT_EQ(Str2LongZ(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    EXPECT_EQ(Long2StrZ(-305), "-305");

    // StrStCopy takes a zero-based start and a count clipped at the end: from 4 with count 10
    // gives the two remaining bytes "ef", and a start equal to the length gives "".
    EXPECT_EQ(StrStCopy("abcdef", 2, 3), "cde");
    EXPECT_EQ(StrStCopy("abcdef", 4, 10), "ef");
    EXPECT_EQ(StrStCopy("abcdef", 6, 1), "");
}

TEST(PathText, ExistFile) {
    const std::string dir = testing::TempDir();
    const std::string file = dir + "exist_file_probe.txt";
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(ExistFileZ(file));
    // testing::TempDir names a directory, which does not count as an existing file.
    EXPECT_FALSE(ExistFileZ(dir));  // a directory
    std::filesystem::remove(file);
    EXPECT_FALSE(ExistFileZ(file));
}
