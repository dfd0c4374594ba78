// The recorder when the device behind its port goes away (the simulator
// ends, as an adapter pulled out) in the middle of a recording.
#include <QPushButton>

#include <string>
#include <vector>

#include "app/message_strings.h"
#include "tests/support/open_files.h"
#include "tests/support/vanishing_line.h"
#include "tests/tools/recorder_fixture.h"

namespace {
class RecorderGone : public RecorderTest {
protected:
    RecorderGone() {
        PointCom1At(line.Path());
        Addresses({1});
    }

    // Station 1 in RTU at 9600 baud, its PV 25.0.
    static void Controller(SimBus& Bus) {
        StationOptions options;
        options.Format.Mode = FrameMode::Rtu;
        options.Registers = {{0x4700, 250}};
        Bus.AddStation(MakeStation(options));
    }

    bool Recording() const { return rec->RecRecording && form->Timer1.isActive(); }

    VanishingLine line{dir.path().toStdString(), Controller};
};
}  // namespace

// Between two sweeps nothing is out, so no time-out would tell.
TEST_F(RecorderGone, ADeviceGoneMidRecordingEndsItSayingWhyAndItRecordsOnceBack) {
    RecordInto("gone.rec");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Recording());
    ASSERT_EQ(rec->RecSampleCount, 1);
    const std::string kept = FileBytes("gone.rec");
    const std::string device = line.Device();
    line.Pull();

    ASSERT_TRUE(PumpUntil([&] { return !rec->RecRecording; }));
    EXPECT_TRUE(LineFree());
    EXPECT_FALSE(form->Timer1.isActive());
    EXPECT_EQ(form->Controls().StartBt->text(), QString::fromUtf8(MsgStartCaps));
    EXPECT_EQ(Exceptions(), std::vector<std::string>{"COM1 (" + line.Path() + "): " + MsgDeviceGone});
    EXPECT_EQ(FilesOpenOn(device), 0);
    // The file keeps what was recorded, and is closed.
    EXPECT_EQ(FileBytes("gone.rec"), kept);
    EXPECT_FALSE(rec->RecFileOpen);

    line.Plug();
    rec->RecSaveOn = false;
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Recording());
    EXPECT_EQ(rec->RecSampleCount, 1);
    EXPECT_EQ(line.Bus().Log().Records().size(), 1u);
    form->StartBtClick();
    EXPECT_TRUE(LineFree());
    EXPECT_EQ(Exceptions().size(), 1u);
}
