#include "app/pc_settings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "app/settings_file.h"

namespace {
// COM3 and COM5 present: the default word is COM3, 9600 7E1 ASCII.
constexpr int32_t DefaultWord = 0x324;
// The word of a valid file: COM3, 9600 7E2 ASCII.
constexpr int32_t FileWord = 0x325;
// What the user picks in the settings window: COM5, 9600 8E2 RTU.
constexpr int32_t ChosenWord = 0x5A7;

// The main window's settings with a settings window that notes how it was
// opened and leaves the user's choice, saving it as its OK does (nothing
// when the user cancels).
struct Session {
    Session(const std::filesystem::path& Dir, std::optional<int32_t> Choice) : dir(Dir), settings(state, Dir) {
        state.ComPresent[3] = state.ComPresent[5] = true;
        settings.RunSettingsWindow = [this, Choice] {
            ++windows;
            proposed = state.Settings.ProtocolCode;
            EXPECT_FALSE(state.MainPortToTerminal);
            EXPECT_EQ(state.ProtocolDialogMode, ProtocolDialogKind::PcSettings);
            if (!Choice) return;
            state.Settings.ProtocolCode = *Choice;
            WriteSettingsFile(dir, *Choice);
        };
    }

    std::filesystem::path dir;
    LinkState state;
    PcSettings settings;
    int windows = 0;
    int32_t proposed = -1;
};

class PcSettingsTest : public testing::Test {
protected:
    void WriteFile(const std::string& Content) { std::ofstream(dir / SettingsFileName) << Content; }

    QTemporaryDir temp;
    std::filesystem::path dir = temp.path().toStdString();
};
}  // namespace

TEST_F(PcSettingsTest, SettingsFileAtActivation) {
    const struct Case {
        const char* name;
        std::optional<std::string> file;  // nothing: no file
        bool folderExists;
        std::optional<int32_t> choice;  // nothing: the user cancels
        bool asked;                     // the settings window opens
        int32_t word;                   // in force after the first activation
        bool found;
        int32_t wordLater;  // and after the next one
        bool foundLater;
    } cases[] = {
        {"valid", "805", true, ChosenWord, false, FileWord, true, FileWord, true},
        {"missing", std::nullopt, true, ChosenWord, true, ChosenWord, false, ChosenWord, true},
        {"missing, cancelled", std::nullopt, true, std::nullopt, true, DefaultWord, false, DefaultWord, false},
        {"garbage", "COM3", true, ChosenWord, true, ChosenWord, false, ChosenWord, true},
        {"not wholly a number", "805x", true, ChosenWord, true, ChosenWord, false, ChosenWord, true},
        // The word's own rules keep the baud rate for an index the window
        // cannot show; an absent port (adapter unplugged) is the settings
        // window's to replace: both words are kept as they are.
        {"baud index 7", "880", true, ChosenWord, false, 880, true, 880, true},
        {"port not present", "1060", true, ChosenWord, false, 1060, true, 1060, true},
        {"unwritable folder", std::nullopt, false, ChosenWord, true, ChosenWord, false, ChosenWord, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseDir;
        dir = caseDir.path().toStdString();
        if (!c.folderExists) dir /= "absent";
        if (c.file) WriteFile(*c.file);
        Session s(dir, c.choice);

        s.settings.Activate();
        EXPECT_EQ(s.windows, c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(s.proposed, DefaultWord);
        }
        EXPECT_EQ(s.state.Settings.ProtocolCode, c.word);
        EXPECT_EQ(s.state.SettingsFileFound, c.found);
        EXPECT_TRUE(s.state.MainPortToTerminal);

        // Never twice in a run, and the word in force is not lost.
        s.settings.Activate();
        EXPECT_EQ(s.windows, c.asked ? 1 : 0);
        EXPECT_EQ(s.state.Settings.ProtocolCode, c.wordLater);
        EXPECT_EQ(s.state.SettingsFileFound, c.foundLater);
    }
}

TEST_F(PcSettingsTest, TheWordInForceIsDecoded) {
    Session s(dir, ChosenWord);
    s.settings.Activate();
    EXPECT_EQ(s.state.Settings.ComPortNumber, 5);
    EXPECT_EQ(s.state.Settings.DataBits, 8);
    EXPECT_EQ(s.state.Settings.StopBits, 2);
    EXPECT_EQ(s.state.Settings.CommMode, CommMode::Rtu);

    WriteFile("805");
    s.settings.Activate();
    EXPECT_EQ(s.state.Settings.ComPortNumber, 3);
    EXPECT_EQ(s.state.Settings.DataBits, 7);
    EXPECT_EQ(s.state.Settings.CommMode, CommMode::Ascii);
}

TEST_F(PcSettingsTest, WithoutASettingsWindowTheDefaultHolds) {
    Session s(dir, ChosenWord);
    s.settings.RunSettingsWindow = nullptr;
    s.settings.Activate();
    EXPECT_EQ(s.state.Settings.ProtocolCode, DefaultWord);
    EXPECT_EQ(s.state.Settings.ComPortNumber, 3);
    EXPECT_FALSE(s.state.SettingsFileFound);
}

TEST_F(PcSettingsTest, SetPcOpensTheWindowEveryTime) {
    WriteFile("805");
    Session s(dir, ChosenWord);
    s.settings.Activate();
    ASSERT_EQ(s.windows, 0);
    s.settings.RunPcSettings();
    s.settings.RunPcSettings();
    EXPECT_EQ(s.windows, 2);
    EXPECT_EQ(s.state.Settings.ComPortNumber, 5);
    EXPECT_TRUE(s.state.MainPortToTerminal);
}
