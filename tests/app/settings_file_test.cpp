// The settings file on disc: what counts as a usable word, and a save that
// either replaces the file whole or says it failed and leaves it as it was.
#include "app/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/disc_full.h"

namespace fs = std::filesystem;

namespace {
// The file is read in binary so that any \r\n in it is compared exactly as written.
std::string ReadAll(const fs::path& File) {
    std::ifstream in(File, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const fs::path& File, const std::string& Text) { std::ofstream(File, std::ios::binary) << Text; }

// The entries are sorted so that a comparison with an expected list does not depend on the
// directory's order.
std::vector<std::string> Names(const fs::path& Dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class SettingsFile : public testing::Test {
protected:
    SettingsFile() {
        // The process id keeps concurrent runs of this binary out of each other's folders. The
        // folder is emptied first in case an earlier run left it behind.
        dir = fs::path(testing::TempDir()) / ("tccomm-settings-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~SettingsFile() override { fs::remove_all(dir); }

    fs::path File() const { return dir / SettingsFileName; }

    fs::path dir;
};

}  // namespace

// Leading and trailing whitespace and a leading '+' are accepted. A minus sign, inner spaces,
// letters, hex and anything past the int32_t maximum give nullopt. Values the window may not use
// are still returned as read.
TEST_F(SettingsFile, OnlyAWholeNumberIsAWord) {
    const struct {
        const char* text;
        std::optional<int32_t> word;
    } cases[] = {
        {"805", 805},
        {"  805\r\n", 805},
        {"+805", 805},
        {"0", 0},
        {"2147483647", 2147483647},
        {"1060", 1060},  // a port that may not be present: kept
        {"880", 880},    // a baud index the window cannot show: kept
        {"805x", std::nullopt},
        {"80 5", std::nullopt},
        {"COM3", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-5", std::nullopt},
        {"+-5", std::nullopt},
        {"2147483648", std::nullopt},
        {"0x325", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case overwrites the same file, so every read sees only that case's text.
        WriteAll(File(), c.text);
        EXPECT_EQ(ReadSettingsFile(dir), c.word);
    }
    // A hundred digits overflow int32_t and must read as nullopt rather than as a wrapped number.
    WriteAll(File(), std::string(100, '1'));
    EXPECT_EQ(ReadSettingsFile(dir), std::nullopt);
    fs::remove(File());
    // A missing file also reads as nullopt.
    EXPECT_EQ(ReadSettingsFile(dir), std::nullopt);
}

TEST_F(SettingsFile, AnythingButARegularFileIsUnusableAndNeverWaitedOn) {
    // A FIFO with no writer would hold a plain open for ever.
    ASSERT_EQ(mkfifo(File().c_str(), 0644), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadSettingsFile(dir), std::nullopt);
    // The five-second bound shows that the read returned instead of blocking on the FIFO's open.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    fs::remove(File());

    fs::create_directory(File());
    EXPECT_EQ(ReadSettingsFile(dir), std::nullopt);
    fs::remove(File());

    // A link to a good file is read through.
    WriteAll(dir / "elsewhere", "291");
    fs::create_symlink(dir / "elsewhere", File());
    // A symlink whose target holds a valid number is followed and its value returned.
    EXPECT_EQ(ReadSettingsFile(dir), 291);
}

TEST_F(SettingsFile, ASaveReplacesTheFileWhole) {
    ASSERT_TRUE(WriteSettingsFile(dir, 805));
    EXPECT_EQ(ReadAll(File()), "805");
    ASSERT_TRUE(WriteSettingsFile(dir, 1060));
    EXPECT_EQ(ReadAll(File()), "1060");
    // After two saves only the settings file is in the folder, so no temporary file is left
    // behind.
    EXPECT_EQ(Names(dir), std::vector<std::string>{SettingsFileName});
}

TEST_F(SettingsFile, ASaveNeverWritesThroughAPlantedLink) {
    // Links where the file and where a temporary of a fixed name would be.
    WriteAll(dir / "victim", "keep");
    fs::create_symlink(dir / "victim", File());
    fs::path fixedTemp = File();
    fixedTemp += ".tmp";
    fs::create_symlink(dir / "victim", fixedTemp);

    // Both the settings name and its ".tmp" sibling point at "victim" before the save.
    ASSERT_TRUE(WriteSettingsFile(dir, 805));
    EXPECT_EQ(ReadAll(dir / "victim"), "keep");
    // symlink_status looks at the name itself. The save must replace the link with a regular file
    // rather than write into the link's target.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(File())));
    EXPECT_EQ(ReadAll(File()), "805");
}

TEST_F(SettingsFile, EveryFailedSaveIsToldAndKeepsWhatWasThere) {
    struct Case {
        const char* what;
        void (*make)(const fs::path& File);
        bool discFull;
    } cases[] = {
        {"the name taken by a folder", [](const fs::path& f) { fs::create_directory(f); }, false},
        {"a write-protected file",
         [](const fs::path& f) {
             WriteAll(f, "291");
             fs::permissions(f, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         false},
        {"a full disc", [](const fs::path& f) { WriteAll(f, "291"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh, empty folder, so one case's leftovers cannot affect the
        // next.
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make(File());
        const auto before = fs::status(File()).type();
        // The content is compared only when a regular file was there. For the folder case, only
        // the file type is checked.
        const std::string content = fs::is_regular_file(File()) ? ReadAll(File()) : "";
        bool saved;
        if (c.discFull) {
            // The DiscFull object lives only in this block, so only this one save runs under it.
            DiscFull full;
            saved = WriteSettingsFile(dir, 805);
        } else {
            saved = WriteSettingsFile(dir, 805);
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(fs::status(File()).type(), before);
        if (fs::is_regular_file(File())) {
            EXPECT_EQ(ReadAll(File()), content);
        }
        // Nothing is left beside it.
        EXPECT_EQ(Names(dir), std::vector<std::string>{SettingsFileName});
    }
    // Saving into a folder that does not exist must also report failure.
    EXPECT_FALSE(WriteSettingsFile(dir / "absent", 805));
}
