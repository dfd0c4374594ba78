// The device copy window against a simulated model C controller on a
// pseudo-terminal, through the main window's second port.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/message_strings.h"
#include "sim/controller_models.h"
#include "sim/protocol_setup.h"
#include "tests/app/modal_watch.h"
#include "tests/support/label_text.h"
#include "tests/support/line_disturbance.h"
#include "tests/support/open_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/vanishing_line.h"
#include "tests/tools/copy_packages.h"
#include "tests/tools/second_port_rig.h"
#include "tools/device_copy/para_comm_copy_form.h"
#include "tools/tools_constants.h"
#include "ui_para_comm_copy_form.h"

namespace {
using namespace std::chrono_literals;

// COM2 at 9600 7E1 ASCII, which is not there.
constexpr int32_t Com2Ascii9600 = 0x224;

// The copy window over the rig's main window, with the PC settings at COM1 9600 7E1 ASCII; it is
// shown so that the visibility checks of its controls hold.
class DeviceCopyTest : public SecondPortRig {
protected:
    DeviceCopyTest() {
        // Set before the form is made; the first test finds the lists opened at these settings.
        UseSettings(Com1Ascii9600);
        form = std::make_unique<TParaCommCopy>(Links(), copy, main.get());
        form->show();
    }

    // A model C controller at station 1, which takes the copy's last write
    // as its new address and line format.
    void Controller(const LineFormat& Format = {}, const FaultSet& Faults = {}) {
        StationOptions options;
        options.Format = Format;
        options.Faults = Faults;
        options.Model = ControllerModel::C;
        options.ProtocolChange = true;
        bus.AddStation(MakeStation(options));
        // The station is added before the bus starts.
        bus.Start();
    }

    // Chooses the file in the dialog; the boxes that follow are noted and closed.
    std::vector<ModalWatch::Seen> Load(const std::vector<uint8_t>& Bytes, const std::string& Name = "set.pac") {
        const QString path = dir.filePath(QString::fromStdString(Name));
        WriteFileBytes(path.toStdString(), Bytes);
        // Only the file dialog has a step; the boxes after it are noted.
        ModalWatch watch({ModalWatch::Choose(path.toStdString())});
        form->ToolButton1Click();
        // The file dialog, then the boxes.
        EXPECT_FALSE(watch.Windows.empty());
        if (watch.Windows.empty()) return {};
        // The first window noted is the file dialog, so only the boxes after it are returned.
        return {watch.Windows.begin() + 1, watch.Windows.end()};
    }

    Ui::ParaCommCopyForm& U() { return form->Controls(); }

    // The copy has ended, one way or the other.
    bool Ended() {
        // The open-file button comes back enabled once the copy ends, and the line must also be
        // free.
        return PumpUntil([&] { return U().ToolButton1->isEnabled(); }) && LineFree();
    }

    // The controller holds every write the package asks for; the last took
    // it to the package's station and line format.
    void ExpectWritten(const PackageDraft& Draft) {
        // Registers are read at the package's station, where the last write moved the controller.
        for (const ExpectedWrite& w : ExpectedWrites(Draft))
            EXPECT_EQ(bus.Register(Draft.Source, w.Register), w.Value) << std::hex << w.Register;
        // The controller's line format is the one the low byte of the package's format word names.
        bus.Edit(Draft.Source, [&](Station& s) {
            EXPECT_EQ(s.Format(), LineFormatOfByte(static_cast<uint8_t>(Draft.LineFormatWord)));
        });
        const std::vector<RequestRecord> log = bus.Log().Records();
        // One request per write, none retried: 28 for the default draft, 26 when byte 15 is not 2.
        ASSERT_EQ(log.size(), ExpectedWrites(Draft).size());
        for (const RequestRecord& r : log) {
            EXPECT_TRUE(r.Valid);
            EXPECT_TRUE(r.Answered);
            EXPECT_EQ(r.Station, 1);
            EXPECT_EQ(r.Function, 6);
        }
        EXPECT_EQ(log.back().Address, 0x470B);
    }

    CopyState copy;
    std::unique_ptr<TParaCommCopy> form;
};

TEST_F(DeviceCopyTest, AnAsciiCopyWritesThePackageAndFreesTheLine) {
    Controller();
    EXPECT_EQ(form->windowTitle(), "DOR Copy Function");
    EXPECT_EQ(U().Label2->text(), "Open file then Press START to copy");
    EXPECT_EQ(U().ToolButton1->toolTip(), "Open DOR package file");
    EXPECT_FALSE(U().SetStartBt->isEnabled());
    EXPECT_FALSE(U().DetectBar->isVisibleTo(form.get()));
    EXPECT_FALSE(U().SendCopyEdit->isVisibleTo(form.get()));
    EXPECT_FALSE(U().RecvCopyEdit->isVisibleTo(form.get()));
    // The lists open at the PC's settings: 9600, 7 bits, even, 1 stop bit, ASCII.
    EXPECT_EQ(U().BaudDestSet->currentText(), "9600");
    EXPECT_EQ(U().LengthDestSet->currentText(), "7 BITS");
    EXPECT_EQ(U().ParityDestSet->currentText(), "EVEN");
    EXPECT_EQ(U().StopDestSet->currentText(), "1 STOP BIT");
    EXPECT_EQ(U().ProtocolDestSet->currentText(), "ASCII");
    EXPECT_EQ(U().DestAddr->text(), "1");

    const PackageDraft draft;
    // After the file dialog, the only box is the one that says the package loaded.
    const auto seen = Load(PackageBytes(draft));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Title, "Done");
    EXPECT_EQ(seen[0].Text, "RUC V1.10 parameters successful load");
    ASSERT_TRUE(U().SetStartBt->isEnabled());

    U().SetStartBt->click();
    EXPECT_EQ(U().Label2->text(), "Writing DOR settings");
    EXPECT_TRUE(U().DetectBar->isVisible());
    // The port belongs to the copy as soon as Start is clicked.
    EXPECT_EQ(arbiter.PortOwner(), OwnerDeviceCopy);
    EXPECT_FALSE(U().SetStartBt->isEnabled());
    EXPECT_FALSE(U().ToolButton1->isEnabled());
    ASSERT_TRUE(Ended());
    EXPECT_EQ(U().Label2->text(), "DOR Download Completed!");
    EXPECT_EQ(U().DetectBar->value(), 100);
    EXPECT_TRUE(U().SetStartBt->isEnabled());
    ExpectWritten(draft);
    // The last frame: station 1, function 06, register 0x470B, value 0x0581 for source 5 and
    // format byte 0x81; what came back is the same text, its echo.
    EXPECT_EQ(U().SendCopyEdit->text(), ":0106470B058121");
    EXPECT_EQ(U().RecvCopyEdit->text(), U().SendCopyEdit->text());
    // The copy's framing never reaches the PC settings, which stay ASCII.
    EXPECT_EQ(state.Settings.CommMode, CommMode::Ascii);
    EXPECT_FALSE(main->Port1().Awaiting(Port1Tool::DeviceCopy));
    // The copy's timer handle is cleared once it ends.
    EXPECT_EQ(main->Port1().State().CopyTimer, 0);
}

// The window's own line: RTU at 19200 baud while the PC settings say 9600
// ASCII; the program's framing is back once the copy is over.
TEST_F(DeviceCopyTest, TheWindowsLineAndFramingAreUsedForTheCopyOnly) {
    // The controller on RTU 19200 8N1, and the window's lists set to match below.
    LineFormat rtu;
    rtu.Baud = 19200;
    rtu.DataBits = 8;
    rtu.Parity = ParityMode::None;
    rtu.Mode = FrameMode::Rtu;
    Controller(rtu);
    PackageDraft draft;
    // Byte 15 of 1 leaves out the output levels: 26 writes, checked below.
    draft.OutputsByte = 1;
    Load(PackageBytes(draft));
    U().BaudDestSet->setCurrentText("19200");
    U().LengthDestSet->setCurrentText("8 BITS");
    U().ParityDestSet->setCurrentText("NONE");
    U().ProtocolDestSet->setCurrentText("RTU");
    U().SetStartBt->click();
    // While the copy runs, the port runs at the window's line settings.
    EXPECT_EQ(main->ComPort1.Baud(), 19200);
    EXPECT_EQ(main->ComPort1.DataBits(), 8);
    EXPECT_EQ(main->ComPort1.Parity(), pNone);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(U().Label2->text(), "DOR Download Completed!");
    ExpectWritten(draft);
    EXPECT_EQ(bus.Log().Records().size(), 26u);
    EXPECT_EQ(bus.Log().Records().front().Mode, FrameMode::Rtu);
    EXPECT_EQ(state.Settings.CommMode, CommMode::Ascii);
}

TEST_F(DeviceCopyTest, AReplyThatIsNotTheEchoOrNoReplyEndsTheCopyThere) {
    Controller();
    Load(PackageBytes({}));
    const struct {
        void (*Set)(FaultSet&);
        const char* Text;
    } cases[] = {
        {[](FaultSet& f) { f.AlteredEcho = true; }, "CHECKSUM ERROR"},
        {[](FaultSet& f) { f.Exception = 2; }, "CHECKSUM ERROR"},
        {[](FaultSet& f) { f.BadChecksum = true; }, "CHECKSUM ERROR"},
        {[](FaultSet& f) { f.Silent = true; }, "Received data time out error"},
    };
    main->Port1().State().CopyReplyTicks = 4;
    // All cases share one controller and one log, so the number of requests grows by one per case.
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // Faults are cleared before each case, so only that case's fault is in force.
        bus.Edit(1, [&](Station& s) {
            s.Faults() = FaultSet();
            c.Set(s.Faults());
        });
        U().SetStartBt->click();
        ASSERT_TRUE(Ended());
        EXPECT_EQ(U().Label2->text(), c.Text);
        // One write went, and nothing after it.
        PumpFor(50ms);
        EXPECT_EQ(bus.Log().Records().size(), ++sent);
        EXPECT_TRUE(U().SetStartBt->isEnabled());
    }
}

TEST_F(DeviceCopyTest, APortThatIsNotThereIsNamedAndNothingIsSent) {
    Controller();
    Load(PackageBytes({}));
    // The settings move to COM2 after the load, to a port that is not there; Start then names it,
    // leaves the port closed and sets no timer.
    UseSettings(Com2Ascii9600);
    U().SetStartBt->click();
    EXPECT_EQ(U().Label2->text(), "COM Port 2 not exist !");
    EXPECT_FALSE(U().DetectBar->isVisible());
    EXPECT_TRUE(U().SetStartBt->isEnabled());
    EXPECT_EQ(arbiter.PortOwner(), OwnerFree);
    EXPECT_EQ(main->ComPort1.PortState(), psClosed);
    EXPECT_EQ(main->Port1().State().CopyTimer, 0);
    PumpFor(50ms);
    EXPECT_TRUE(bus.Log().Records().empty());
}

TEST_F(DeviceCopyTest, OnlyAStationAddressIsWrittenTo) {
    Controller();
    Load(PackageBytes({}));
    // Each of these is refused before the port is taken.
    for (const char* text : {"0", "248", "257", ""}) {
        SCOPED_TRACE(text);
        U().DestAddr->setText(QString::fromLatin1(text));
        U().SetStartBt->click();
        EXPECT_EQ(U().Label2->text(), "The destination address must be 1 to 247.");
        EXPECT_EQ(arbiter.PortOwner(), OwnerFree);
    }
    // The edit takes three digits at most.
    U().DestAddr->clear();
    // The letter is dropped and the edit stops at three digits, so "12a34" leaves "123".
    QTest::keyClicks(U().DestAddr, "12a34");
    EXPECT_EQ(U().DestAddr->text(), "123");
    PumpFor(50ms);
    EXPECT_TRUE(bus.Log().Records().empty());
}

TEST_F(DeviceCopyTest, ClosingMidCopyEndsItFreesTheLineAndSaysSo) {
    LineFormat rtu;
    rtu.DataBits = 8;
    rtu.Mode = FrameMode::Rtu;
    FaultSet slow;
    // Each answer takes 150 ms, so the close comes while the first answer is still due.
    slow.Delay = 150ms;
    Controller(rtu, slow);
    Load(PackageBytes({}));
    U().ProtocolDestSet->setCurrentText("RTU");
    U().SetStartBt->click();
    ASSERT_TRUE(main->Port1().Awaiting(Port1Tool::DeviceCopy));
    // While the copy runs, the settings carry the window's RTU framing.
    EXPECT_EQ(state.Settings.CommMode, CommMode::Rtu);
    // The first write is with the controller, its answer still due.
    ASSERT_TRUE(PumpUntil([&] { return bus.Log().Records().size() == 1; }));
    // Made before the close, so the box the close brings up is caught.
    ModalWatch watch;
    // The close box.
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(arbiter.PortOwner(), OwnerFree);
    EXPECT_EQ(main->ComPort1.PortState(), psClosed);
    EXPECT_FALSE(main->Port1().Awaiting(Port1Tool::DeviceCopy));
    EXPECT_EQ(main->Port1().State().CopyTimer, 0);
    // The close puts the PC's own framing back.
    EXPECT_EQ(state.Settings.CommMode, CommMode::Ascii);
    ASSERT_TRUE(PumpUntil([&] { return !watch.Windows.empty(); }));
    EXPECT_EQ(watch.Windows[0].Text,
              "The copy was stopped before it ended: the controller holds only part of the package.");
    // The answer still due reaches nobody.
    PumpFor(250ms);
    // The late answer brings no second box and no second request.
    EXPECT_EQ(watch.Windows.size(), 1u);
    EXPECT_EQ(bus.Log().Records().size(), 1u);
    // The label keeps the text of the copy in progress; the late answer does not change it.
    EXPECT_EQ(U().Label2->text(), "Writing DOR settings");
}

TEST_F(DeviceCopyTest, ARefusedFileLeavesNothingToStart) {
    // A good package first, so each refused load can be seen turning Start off.
    Load(PackageBytes({}));
    ASSERT_TRUE(U().SetStartBt->isEnabled());
    PackageDraft modelA;
    modelA.Model = 'A';
    std::vector<uint8_t> wrongCheck = PackageBytes({});
    wrongCheck[259] ^= 1;
    const std::vector<uint8_t> good = PackageBytes({});
    PackageDraft unreachable;
    // Station 248 is no station address, so the package is refused as bad content.
    unreachable.Source = 248;
    const struct {
        std::vector<uint8_t> Bytes;
        const char* Text;
    } cases[] = {
        {PackageBytes(modelA), MsgCopyNotModelC},
        {PackageBytes(unreachable), "File data length or content error !"},
        {wrongCheck, "File data length or content error !"},
        {std::vector<uint8_t>(good.begin(), good.end() - 1), "File data length or content error !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const auto seen = Load(c.Bytes, "other.pac");
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].Title, "File Error");
        EXPECT_EQ(seen[0].Text, c.Text);
        EXPECT_FALSE(U().SetStartBt->isEnabled());
        // The good package is loaded again, so each case starts with Start on.
        Load(good);
        ASSERT_TRUE(U().SetStartBt->isEnabled());
    }
}

// Each answer takes 40 ms, so that the copy spans bytes of noise.
class DisturbedCopy : public DeviceCopyTest,
                      public testing::WithParamInterface<std::tuple<CommMode, LineDisturbance>> {};

TEST_P(DisturbedCopy, CompletesAndWritesWhatThePackageHolds) {
    // In RTU the controller runs 8N1, and the window's lists are set to the same below.
    const auto& [mode, disturbance] = GetParam();
    LineFormat format;
    if (mode == CommMode::Rtu) {
        format.DataBits = 8;
        format.Parity = ParityMode::None;
        format.Mode = FrameMode::Rtu;
    }
    FaultSet slow;
    slow.Delay = 40ms;
    // The disturbance is put on the bus before Controller starts it.
    disturbance.Apply(bus);
    Controller(format, slow);
    const PackageDraft draft;
    Load(PackageBytes(draft));
    if (mode == CommMode::Rtu) {
        U().LengthDestSet->setCurrentText("8 BITS");
        U().ParityDestSet->setCurrentText("NONE");
        U().ProtocolDestSet->setCurrentText("RTU");
    }
    U().SetStartBt->click();
    ASSERT_TRUE(Ended());
    EXPECT_EQ(U().Label2->text().toStdString(), "DOR Download Completed!");
    // Despite the noise, every write landed and nothing else was sent.
    ExpectWritten(draft);
}

// Cases are named by framing and disturbance, as "AsciiZeroAfterEveryAnswer".
INSTANTIATE_TEST_SUITE_P(Lines, DisturbedCopy,
                         testing::Combine(testing::ValuesIn(kFramings), testing::ValuesIn(kLineDisturbances)),
                         FramingAndDisturbanceName());
}  // namespace

namespace {
// A model C controller behind a device name that can go away; it hears
// every request and keeps quiet until told otherwise.
class DeviceCopyGone : public DeviceCopyTest {
protected:
    // COM1 is pointed at the name that stays, not at the device behind it; line is made before
    // this body runs.
    DeviceCopyGone() { PointCom1At(line.Path()); }

    // A silent station hears each request but never answers, so the copy is waiting when the line
    // is pulled.
    static void Quiet(SimBus& Bus) {
        StationOptions options;
        options.Model = ControllerModel::C;
        options.Faults.Silent = true;
        Bus.AddStation(MakeStation(options));
    }

    VanishingLine line{dir.path().toStdString(), Quiet};
};
}  // namespace

TEST_F(DeviceCopyGone, ADeviceGoneMidCopyEndsItSayingWhyAndItRunsOnceBack) {
    Load(PackageBytes(PackageDraft{}));
    U().SetStartBt->click();
    // The first request must reach the simulator before the line is pulled.
    ASSERT_TRUE(line.Bus().Log().WaitFor(1, 5s));
    // The device is noted before Pull, after which Device() is empty.
    const std::string device = line.Device();
    line.Pull();
    ASSERT_TRUE(Ended());
    // The label names the port, the name it was opened by and why it ended, and it fits whole in
    // the label.
    EXPECT_EQ(U().Label2->text().toStdString(), "COM1 (" + line.Path() + "): " + MsgDeviceGone);
    EXPECT_TRUE(ShowsWhole(*U().Label2));
    // Nothing stays open on the old device, even with its node gone.
    EXPECT_EQ(FilesOpenOn(device), 0);
    EXPECT_EQ(state.Settings.CommMode, CommMode::Ascii);

    // Plug makes a new simulator with the Quiet station again, so its silence is cleared before
    // the second start.
    line.Plug();
    line.Bus().Edit(1, [](Station& s) { s.Faults() = {}; });
    U().SetStartBt->click();
    ASSERT_TRUE(Ended());
    EXPECT_EQ(U().Label2->text(), "DOR Download Completed!");
    // No exception was noted across the pull and the copy after it.
    EXPECT_TRUE(Exceptions().empty());
}
