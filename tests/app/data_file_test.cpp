// Saving a data file over what a user may have at its name: a private
// file, a link beside it or into another folder, a link to a file not yet
// there. The file meant is written whole and keeps its permissions; the
// links stay.
#include "app/data_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {
// Old and New differ in every byte and in length, so comparing a file with New tells a full
// rewrite apart from leftover old contents.
const std::vector<uint8_t> Old{1, 2, 3}, New{9, 8, 7, 6};

// Gives only the permission bits, or 0 if stat fails. stat follows links, so the mode is that of
// the file a link leads to.
mode_t Permissions(const fs::path& File) {
    struct stat st {};
    return ::stat(File.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// The 0600 mode differs from what a freshly created file would normally get, so a save that
// replaced the file rather than writing into it shows up.
void WritePrivate(const fs::path& File) {
    WriteFileBytes(File, Old);
    ::chmod(File.c_str(), 0600);
}
}  // namespace

TEST(DataFile, ASaveWritesTheFileALinkLeadsToAndKeepsItsPermissions) {
    TempDir here("tccomm-data-file-here"), there("tccomm-data-file-there");
    const fs::path name = here / "plant.r$s";
    struct Case {
        const char* what;
        std::function<void()> make;
        fs::path written;                     // where the bytes go
        std::vector<std::string> hereAfter;   // the folder of the name afterwards
        std::vector<std::string> thereAfter;  // the other folder afterwards
    } cases[] = {
        {"a private file", [&] { WritePrivate(name); }, name, {"plant.r$s"}, {}},
        {"a link to a private file beside it",
         [&] {
             WritePrivate(here / "real.r$s");
             fs::create_symlink("real.r$s", name);
         },
         here / "real.r$s",
         {"plant.r$s", "real.r$s"},
         {}},
        {"a link to a private file in another folder",
         [&] {
             WritePrivate(there / "shared.r$s");
             fs::create_symlink(there / "shared.r$s", name);
         },
         there / "shared.r$s",
         {"plant.r$s"},
         {"shared.r$s"}},
        {"a chain of links",
         [&] {
             WritePrivate(there / "shared.r$s");
             fs::create_symlink(there / "shared.r$s", there / "middle");
             fs::create_symlink(there / "middle", name);
         },
         there / "shared.r$s",
         {"plant.r$s"},
         {"middle", "shared.r$s"}},
        {"a link to a file not there yet",
         [&] { fs::create_symlink(there / "new.r$s", name); },
         there / "new.r$s",
         {"plant.r$s"},
         {"new.r$s"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both folders are emptied before each case, so Names lists only what this case and the
        // save left behind. fs::remove on a link removes the link, not its target.
        for (const TempDir* d : {&here, &there})
            for (const auto& entry : fs::directory_iterator(d->Path())) fs::remove(entry.path());
        c.make();
        // Taken before the save because the last case's target does not exist yet. Its mode is
        // then whatever creation gives, so it is not checked.
        const bool existed = fs::exists(c.written);
        ASSERT_TRUE(WriteDataFile(name, New));
        EXPECT_EQ(FileBytes(c.written), New);
        if (existed) {
            EXPECT_EQ(Permissions(c.written), 0600u);
        }
        // The name must still be a link exactly when the bytes went to some other path.
        EXPECT_EQ(fs::is_symlink(name), c.written != name);
        EXPECT_EQ(here.Names(), c.hereAfter);
        EXPECT_EQ(there.Names(), c.thereAfter);
    }
}

TEST(DataFile, ALinkThatLeadsNowhereFailsTheSaveAndStays) {
    TempDir dir("tccomm-data-file-nowhere");
    const fs::path name = dir / "plant.r$s";
    const struct {
        const char* what;
        fs::path to;
    } cases[] = {
        {"a loop", name},
        {"a missing folder", dir / "gone" / "plant.r$s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(name);
        fs::create_symlink(c.to, name);
        EXPECT_FALSE(WriteDataFile(name, New));
        // A failed save must leave the link pointing where it did.
        EXPECT_EQ(fs::read_symlink(name), c.to);
        // No temporary or replacement file may be left beside the link.
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"plant.r$s"});
    }
}
