// The parameter backup and package files, and the monitor's FILE menu that
// saves and opens them: byte-exact files, a refused file that changes
// nothing, and SAVE writing where and how SAVE AS did.
#include "monitor/parameter_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/comm_settings.h"
#include "monitor/monitor_state.h"
#include "monitor/parameter_file_menu.h"
#include "tests/monitor/engine_fakes.h"
#include "tests/monitor/fake_dialogs.h"
#include "tests/support/disc_full.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {
// A buffer of a model 'B' controller at V1.60: image byte n = n ^ Seed.
ParameterBytes Buffer(uint8_t Seed) {
    // Builds a 260-byte buffer: 256 image bytes, then the model letter, the version bytes 0x01 and
    // 0x60, and a check byte equal to the 8-bit sum of the three. Here that is 0x42 + 0x01 + 0x60
    // = 0xA3. Flipping any of these bytes makes the file refused.
    ParameterBytes b{};
    for (int n = 0; n < 256; ++n) b[n] = static_cast<uint8_t>(n ^ Seed);
    b[256] = 'B';
    b[257] = 0x01;
    b[258] = 0x60;
    b[259] = static_cast<uint8_t>('B' + 0x01 + 0x60);
    return b;
}

// Copies the buffer into a vector so it can be compared directly with the bytes read back from a
// file.
std::vector<uint8_t> BytesOf(const ParameterBytes& B) { return {B.begin(), B.end()}; }

// Each test gets a fresh temporary folder and a state holding the seed-0x5A buffer with slot 1
// selected. Members are built in declaration order, so state, view and settings must stay declared
// before menu, which is given references to them at construction.
struct FileMenu : testing::Test {
    FileMenu() {
        // Protocol code 0x124 maps to line-format byte 0xA5, which a package stores at offset 260.
        settings.ProtocolCode = 0x124;  // COM1, 9600 baud, 7E1, ASCII
        state.ParameterBuffer = Buffer(0x5A);
        state.SelectedSlot = 1;
        // Slot 1's station is 9. A package saved from a buffer that came from a file carries this
        // station instead of BufferStation.
        state.SlotAddress = {3, 9, 1, 1};
        state.BufferStation = 7;  // uploaded from station 7
    }

    // Queues the path the fake dialog hands back, then runs the menu handler. With nothing queued,
    // the dialog behaves as cancelled.
    void SaveAs(const fs::path& File) {
        dialogs.files.push_back(File);
        menu.SAVEAS1Click(dialogs);
    }
    void Open(const fs::path& File) {
        dialogs.files.push_back(File);
        menu.OPEN1Click(dialogs);
    }
    // Gives the last message as "Text / Caption", or "" when nothing was told. A failed save has
    // an empty caption, hence the trailing "/ " in those expectations.
    std::string Told() const { return view.told.empty() ? "" : view.told.back().Text + " / " + view.told.back().Caption; }

    TempDir dir{"tccomm-parameter-files"};
    CommSettings settings;
    MonitorState state;
    RecordingView view;
    FakeDialogs dialogs;
    ParameterFileMenu menu{state, view, settings};
};
}  // namespace

// The extension is matched case-insensitively and must follow a dot, so a bare "pac" gives no
// format.
TEST(ParameterFiles, LineFormatByteAndFormatByExtension) {
    const struct {
        int32_t code;
        uint8_t byte;
    } formats[] = {{0x00, 0x81}, {0x83, 0x02}, {0x124, 0xA5}, {0x1A2, 0x23}, {0x7F, 0x7C}};
    for (const auto& f : formats) EXPECT_EQ(PackageLineFormat(f.code), f.byte) << std::hex << f.code;
    EXPECT_EQ(ParameterFileFormatOf("a/b.par"), ParameterFileFormat::Backup);
    EXPECT_EQ(ParameterFileFormatOf("b.PAR"), ParameterFileFormat::Backup);
    EXPECT_EQ(ParameterFileFormatOf("b.pac"), ParameterFileFormat::Package);
    EXPECT_EQ(ParameterFileFormatOf("b.PAC"), ParameterFileFormat::Package);
    EXPECT_EQ(ParameterFileFormatOf("b.txt"), std::nullopt);
    EXPECT_EQ(ParameterFileFormatOf("pac"), std::nullopt);
    EXPECT_EQ(ParameterFileFilter(), "KR parameters backup files (*.par)|*.PAR|DOR package files (*.pac)|*.PAC");
}

TEST_F(FileMenu, BothFormatsInBothCasesGoRoundTrip) {
    const struct {
        const char* name;
        size_t size;
    } files[] = {{"set.par", 260}, {"SET2.PAR", 260}, {"set.pac", 263}, {"SET2.PAC", 263}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        // This is reset on every pass because the previous pass's Open set BufferStation to 0,
        // which would change the package tail.
        state.ParameterBuffer = Buffer(0x5A);
        state.BufferStation = 7;
        view.told.clear();
        SaveAs(dir / f.name);
        EXPECT_EQ(dialogs.filter, ParameterFileFilter());
        EXPECT_EQ(Told(), "RUB V1.60 save parameters to file done / Done");
        const std::vector<uint8_t> bytes = FileBytes(dir / f.name);
        ASSERT_EQ(bytes.size(), f.size);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 260), BytesOf(Buffer(0x5A)));
        if (f.size == 263) {
            EXPECT_EQ(bytes[260], 0xA5);
            EXPECT_EQ(bytes[261], 0);
            EXPECT_EQ(bytes[262], 7);
        }
        // The buffer is overwritten with another seed so that a matching buffer after Open can
        // only have come from the file.
        state.ParameterBuffer = Buffer(0x11);
        Open(dir / f.name);
        EXPECT_EQ(state.ParameterBuffer, Buffer(0x5A));
        EXPECT_EQ(Told(), "RUB V1.60 parameters successful load / Done");
        for (MonitorMenu m : {MonitorMenu::SAVE1, MonitorMenu::SAVEAS1, MonitorMenu::DOWNLOAD1, MonitorMenu::WRITEALL})
            EXPECT_TRUE(view.Enabled(m));
    }
    // Nothing but the files themselves is left in the folder.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"SET2.PAC", "SET2.PAR", "set.pac", "set.par"}));
}

TEST_F(FileMenu, APackageNamesTheStationTheBufferCameFrom) {
    SaveAs(dir / "up.pac");
    EXPECT_EQ(FileBytes(dir / "up.pac")[262], 7);
    // A buffer from a file passes on the selected controller's station.
    Open(dir / "up.pac");
    // Opening a file clears BufferStation to 0. The next package save therefore takes station 9
    // from SlotAddress[1].
    EXPECT_EQ(state.BufferStation, 0);
    SaveAs(dir / "opened.pac");
    EXPECT_EQ(FileBytes(dir / "opened.pac")[262], 9);
    // The line settings are the ones in force when saving.
    settings.ProtocolCode = 0x1A2;
    menu.SAVE1Click();
    EXPECT_EQ(FileBytes(dir / "opened.pac")[260], 0x23);
}

TEST_F(FileMenu, SaveWritesTheFileOfSaveAsInItsFormatWhateverWasOpened) {
    // With no file name known yet, SAVE neither writes nor tells anything.
    menu.SAVE1Click();
    EXPECT_TRUE(view.told.empty());  // no file known yet
    SaveAs(dir / "mine.par");
    ASSERT_TRUE(state.FileNameKnown);
    EXPECT_TRUE(view.Enabled(MonitorMenu::SAVE1));
    // Another tool's package is opened: its buffer is taken, its name is not.
    const std::vector<uint8_t> other = EncodeParameterFile(ParameterFileFormat::Package, Buffer(0x33), 0x81, 4);
    WriteFileBytes(dir / "other.pac", other);
    Open(dir / "other.pac");
    menu.SAVE1Click();
    EXPECT_EQ(Told(), "RUB V1.60 save parameters to file done / Done");
    EXPECT_EQ(FileBytes(dir / "mine.par"), BytesOf(Buffer(0x33)));
    EXPECT_EQ(FileBytes(dir / "other.pac"), other);
}

TEST_F(FileMenu, CancelledDialogsOrOverwriteLeaveEveryFileAlone) {
    WriteFileBytes(dir / "old.par", {1, 2, 3});
    menu.SAVEAS1Click(dialogs);  // the dialog cancelled
    EXPECT_TRUE(dialogs.asked.empty());
    // With ok false, the fake dialog answers No to the overwrite question that follows.
    dialogs.ok = false;
    SaveAs(dir / "old.par");
    EXPECT_EQ(dialogs.asked, std::vector<std::string>{"Over write file : old.par"});
    EXPECT_EQ(FileBytes(dir / "old.par"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(view.told.empty());
    EXPECT_FALSE(state.FileNameKnown);
    menu.OPEN1Click(dialogs);  // cancelled too
    EXPECT_EQ(state.ParameterBuffer, Buffer(0x5A));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"old.par"});
}

TEST_F(FileMenu, ARefusedFileLeavesTheBufferAndTheMenusAsTheyWere) {
    SaveAs(dir / "good.par");
    std::vector<uint8_t> badCheck = FileBytes(dir / "good.par");
    // Flipping the low bit of the check byte breaks the sum while keeping the size at 260.
    badCheck[259] ^= 0x01;
    WriteFileBytes(dir / "check.par", badCheck);
    // A 260-byte backup renamed .pac is read as a package, which needs 263 bytes, so it is
    // refused.
    fs::copy_file(dir / "good.par", dir / "renamed.pac");
    std::vector<uint8_t> longer = FileBytes(dir / "good.par");
    longer.push_back(0);
    WriteFileBytes(dir / "long.par", longer);
    // An unknown extension is reported with the same content error as bad data.
    WriteFileBytes(dir / "good.txt", FileBytes(dir / "good.par"));
    // A folder with a .par name reaches the open/seek/read error instead.
    fs::create_directory(dir / "folder.par");
    const struct {
        const char* name;
        const char* told;
    } cases[] = {
        {"check.par", "File data length or content error ! / File Error"},
        {"renamed.pac", "File data length or content error ! / File Error"},
        {"long.par", "File data length or content error ! / File Error"},
        {"good.txt", "File data length or content error ! / File Error"},
        {"missing.par", "Can't perform one of the following file operations: Open, Seek, Read / File Error"},
        {"folder.par", "Can't perform one of the following file operations: Open, Seek, Read / File Error"},
    };
    state.ParameterBuffer = Buffer(0x77);
    // Only DOWNLOAD1 is left enabled. If a refused open enabled any menu, the size check would
    // catch it.
    view.menuEnabled.clear();
    view.EnableMenu(MonitorMenu::DOWNLOAD1, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(dir / c.name);
        EXPECT_EQ(Told(), c.told);
        EXPECT_EQ(state.ParameterBuffer, Buffer(0x77));
        EXPECT_EQ(view.menuEnabled.size(), 1u);
        EXPECT_TRUE(view.Enabled(MonitorMenu::DOWNLOAD1));
    }
}

TEST_F(FileMenu, AFailedSaveIsToldAndChangesNothing) {
    WriteFileBytes(dir / "kept.par", {9, 9});
    // Read-only permission makes overwriting fail. The other case fails because its parent folder
    // does not exist.
    fs::permissions(dir / "kept.par", fs::perms::owner_read);
    const fs::path cases[] = {dir / "absent" / "x.par", dir / "kept.par"};
    for (const fs::path& file : cases) {
        SCOPED_TRACE(file);
        view.told.clear();
        SaveAs(file);
        EXPECT_EQ(Told(), "Fail to save file / ");
        EXPECT_FALSE(state.FileNameKnown);
        EXPECT_FALSE(view.Enabled(MonitorMenu::SAVE1));
    }
    EXPECT_EQ(FileBytes(dir / "kept.par"), (std::vector<uint8_t>{9, 9}));
    // A full disc while SAVE writes the known file keeps the old one whole.
    SaveAs(dir / "full.par");
    const std::vector<uint8_t> before = FileBytes(dir / "full.par");
    state.ParameterBuffer = Buffer(0x01);
    view.told.clear();
    {
        // The full disc lasts only for this block, so just this SAVE sees it. The later checks
        // show the old file is intact and no other file is left in the folder.
        DiscFull full;
        menu.SAVE1Click();
    }
    EXPECT_EQ(Told(), "Fail to save file / ");
    EXPECT_EQ(FileBytes(dir / "full.par"), before);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"full.par", "kept.par"}));
}

TEST(ParameterFiles, APackageReadGivesItsTail) {
    TempDir dir("tccomm-package-read");
    std::vector<uint8_t> bytes = BytesOf(Buffer(0x42));
    // Tail: line byte 0x81, zero, station 5. The read hands these back unchanged in PackageTail.
    bytes.insert(bytes.end(), {0x81, 0x00, 0x05});
    WriteFileBytes(dir / "copy.pac", bytes);
    // The format argument, not the file name, decides how the bytes are read.
    const ParameterFileRead read = ReadParameterFile(dir / "copy.pac", ParameterFileFormat::Package);
    ASSERT_EQ(read.Result, ParameterFileRead::Outcome::Loaded);
    EXPECT_EQ(read.Buffer, Buffer(0x42));
    EXPECT_EQ(read.PackageTail, (std::array<uint8_t, 3>{0x81, 0x00, 0x05}));
    // Whatever its name, a package read takes only 263 bytes.
    for (size_t size : {262u, 264u, 260u}) {
        bytes.resize(size, 0);
        WriteFileBytes(dir / "copy.pac", bytes);
        EXPECT_EQ(ReadParameterFile(dir / "copy.pac", ParameterFileFormat::Package).Result,
                  ParameterFileRead::Outcome::BadContent)
            << size;
    }
}
