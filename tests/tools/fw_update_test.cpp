// The firmware update window against the simulated controller and its boot
// loader, on a pseudo-terminal, through the main window's second port.
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/disp_update_form.h"
#include "app/message_strings.h"
#include "tests/app/modal_watch.h"
#include "tests/support/label_text.h"
#include "tests/support/line_disturbance.h"
#include "tests/support/open_files.h"
#include "tests/support/vanishing_line.h"
#include "tests/tools/firmware_files.h"
#include "tests/tools/modal_answer.h"
#include "tests/tools/second_port_rig.h"
#include "tools/firmware/fw_update_form.h"
#include "tools/firmware/password_form.h"
#include "ui_disp_update_form.h"
#include "ui_fw_update_form.h"
#include "ui_password_form.h"

namespace {
using namespace std::chrono_literals;

// COM2 at 9600 7E1 ASCII, which is not there.
constexpr int32_t Com2Ascii9600 = 0x224;

// Types Key into the next key dialog and presses Enter in it; notes
// what the dialog looked like.
struct KeyAnswer : ModalAnswer<TPASSWORD> {
    // The lambda runs on the key dialog when it opens. It copies the title and echo mode into this
    // object before typing, so the checks can read them after the dialog has gone. Emitting
    // returnPressed stands in for the Enter key.
    explicit KeyAnswer(const QString& Key)
        : ModalAnswer([this, Key](TPASSWORD& D) {
              Title = D.windowTitle();
              EchoMode = D.Controls().PASSEDIT->echoMode();
              D.Controls().PASSEDIT->setText(Key);
              emit D.Controls().PASSEDIT->returnPressed();
          }) {}
    // Stays empty if no key dialog was ever answered.
    QString Title;
    QLineEdit::EchoMode EchoMode = QLineEdit::Normal;
};

class FwUpdateTest : public SecondPortRig {
protected:
    // Settings are chosen before the window is built, so the window starts from them. The firmware
    // member is declared before form, so it already exists when passed in.
    FwUpdateTest() {
        UseSettings(Com1Ascii9600);
        form = std::make_unique<TFWUpdate>(Links(), firmware, main.get());
        form->show();
    }

    // The controller: a DOR station at 9600 7E1 ASCII that starts its boot
    // loader when told, or a ZUR waiting in it.
    void Controller(BootStart Start, const BootFaults& Faults = {}) {
        // Only a DOR needs a Modbus station, which answers the writes that start its boot loader.
        // With BootStart::Now the bus holds the boot loader alone, so no Modbus requests are
        // logged.
        if (Start == BootStart::OnRequest) bus.AddStation(MakeStation(StationOptions{}));
        bus.AddBootLoader(Start);
        // The whole fault set is replaced; the default {} leaves the boot loader with no faults.
        bus.EditBootLoader([&](BootLoader& b) { b.Faults() = Faults; });
        // Started only after the station and boot loader are added, so both are on the bus from
        // its first byte.
        bus.Start();
    }

    void OpenFile(const FirmwareDraft& Draft) {
        // Every call writes the same image.kv, so a second call replaces the file the first one
        // opened.
        const std::vector<uint8_t> bytes = FirmwareFileBytes(Draft);
        const QString path = dir.filePath(QStringLiteral("image.kv"));
        // The ofstream is a temporary, so it is flushed and closed at the end of this statement,
        // before the open dialog reads the file.
        std::ofstream(path.toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // The answer must outlive OpenBtClick, which shows the file dialog; it is destroyed when
        // OpenFile returns.
        FileDialogAnswer answer(path);
        form->OpenBtClick();
    }

    Ui::FwUpdateForm& U() { return form->Controls(); }

    // The update has ended, one way or the other.
    bool Ended() {
        // The re-enabled button alone is not enough: the check also waits until the line is free,
        // so the next step never runs while the update still holds the port. LineFree is only
        // checked once the button wait succeeds.
        return PumpUntil([&] { return U().UpDateBt->isEnabled(); }) && LineFree();
    }

    // The message box shown over the window, once it is there.
    TDISPUPDATE* Box() {
        // A box can exist before it is shown, so visibility is checked too. If nothing appears in
        // time, box keeps the last lookup, and callers assert it is not null.
        TDISPUPDATE* box = nullptr;
        PumpUntil([&] {
            box = form->findChild<TDISPUPDATE*>();
            return box && box->isVisible();
        });
        return box;
    }

    BootLoader BootSide() {
        // Copying inside EditBootLoader gives a snapshot, so the checks do not read the loader the
        // bus is still driving.
        BootLoader copy;
        bus.EditBootLoader([&](BootLoader& b) { copy = b; });
        return copy;
    }

    // The boot loader holds every record, and heard only its own line.
    void ExpectWritten(const std::vector<FwRecordDraft>& Records) {
        const BootLoader boot = BootSide();
        // Each record is compared byte by byte at its own address; the first mismatch stops the
        // check and reports the address.
        for (const FwRecordDraft& r : Records)
            for (size_t i = 0; i < r.Data.size(); ++i)
                ASSERT_EQ(boot.Memory()[r.Address + i], r.Data[i]) << "at " << r.Address + i;
        EXPECT_EQ(boot.Erases(), 1);
        // Option byte, erase, command 7, the records, verify.
        ASSERT_EQ(boot.Log().size(), Records.size() + 4);
        // Every request the boot loader logged was at 38400 with one stop bit and was answered.
        // The PC port is then expected to be left at 38400 8N1.
        for (const BootRequest& q : boot.Log()) {
            EXPECT_EQ(q.Speed, 38400u);
            EXPECT_EQ(q.StopBits, 1);
            EXPECT_TRUE(q.Answered);
        }
        EXPECT_EQ(main->ComPort1.Baud(), 38400);
        EXPECT_EQ(main->ComPort1.DataBits(), 8);
        EXPECT_EQ(main->ComPort1.Parity(), pNone);
        EXPECT_EQ(main->ComPort1.StopBits(), 1);
    }

    FirmwareState firmware;
    std::unique_ptr<TFWUpdate> form;
};

TEST_F(FwUpdateTest, ADorIsUnlockedAtThePcSettingsAndWrittenThroughItsBootLoader) {
    Controller(BootStart::OnRequest);
    FirmwareDraft draft;
    draft.Model = FwModelDor;
    draft.Records = SampleRecords(6, 31);
    OpenFile(draft);
    EXPECT_EQ(U().ModelN->text(), "DOR");
    EXPECT_EQ(U().FWVER->text(), "V2.1A");
    // A DOR file shows the address field and its label.
    EXPECT_TRUE(U().Addr1->isVisibleTo(form.get()));
    EXPECT_TRUE(U().AddrLb->isVisibleTo(form.get()));
    EXPECT_TRUE(U().UpDateBt->isEnabled());
    EXPECT_TRUE(U().FileName->text().endsWith("image.kv"));

    U().UpDateBt->click();
    // Open stays off for the whole update.
    EXPECT_FALSE(U().OpenBt->isEnabled());
    TDISPUPDATE* ready = Box();
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->Controls().PWRLB1->text(), "READY TO UPDATE DOR FIRMWARE");
    // While the ready box is still up, the PC port is already at 38400 and the controller is
    // already in its boot loader.
    EXPECT_EQ(main->ComPort1.Baud(), 38400);
    EXPECT_TRUE(bus.InBootLoader());
    // Its 3 s would end it; the test does not wait for them.
    ready->CloseMessage();

    ASSERT_TRUE(Ended());
    EXPECT_EQ(U().ErrMess->text(), "Program update successed");
    EXPECT_EQ(U().ErrMess->palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_EQ(U().ProgressBar->value(), 100);
    TDISPUPDATE* done = Box();
    ASSERT_NE(done, nullptr);
    // The closing box of a DOR update uses mode 254; the ZUR update below gets 255.
    EXPECT_EQ(done->DispMode, 254);
    ExpectWritten(draft.Records);
    const std::vector<RequestRecord> modbus = bus.Log().Records();
    // Unlocking is exactly two Modbus writes, in this order; the second must have been answered.
    ASSERT_EQ(modbus.size(), 2u);
    EXPECT_EQ(modbus[0].Address, 0x472A);
    EXPECT_EQ(modbus[0].Value, 0x7E51);
    EXPECT_EQ(modbus[1].Address, 0x474F);
    EXPECT_EQ(modbus[1].Value, 0x3C96);
    EXPECT_TRUE(modbus[1].Answered);
    // Port 1 no longer waits for an answer for the firmware tool.
    EXPECT_FALSE(main->Port1().Awaiting(Port1Tool::Firmware));
}

// The DOR's wait box has no button: Escape and the window's close leave it,
// and the option byte is read only once it has closed by itself.
TEST_F(FwUpdateTest, TheDorWaitBoxStaysItsTimeAndTheUpdateWaitsForIt) {
    Controller(BootStart::OnRequest);
    FirmwareDraft draft;
    draft.Model = FwModelDor;
    draft.Records = SampleRecords(2);
    OpenFile(draft);
    U().UpDateBt->click();
    TDISPUPDATE* ready = Box();
    ASSERT_NE(ready, nullptr);
    // Escape does not take the box away.
    QTest::keyClick(ready, Qt::Key_Escape);
    EXPECT_TRUE(ready->isVisible());
    // close() returns false because the close is refused, so the box stays.
    EXPECT_FALSE(ready->close());
    EXPECT_TRUE(ready->isVisible());
    EXPECT_EQ(U().ErrMess->text(), "");
    // No boot-loader request is sent while the box is up.
    EXPECT_TRUE(BootSide().Log().empty());

    // Ended waits out the box's own time; the update then runs to the end.
    ASSERT_TRUE(Ended());
    EXPECT_EQ(U().ErrMess->text(), "Program update successed");
    ExpectWritten(draft.Records);
}

// Noise ahead of each answer, and answers in pieces, change nothing.
TEST_F(FwUpdateTest, AKeyedZurFileNeedsItsKeyAndGoesToTheWaitingBootLoader) {
    BootFaults rough;
    // The length argument is needed so the embedded zero byte is kept as the second noise byte.
    rough.Line.Noise = std::string("\x55\x00", 2);
    rough.Line.Chunks = {3, 1};
    rough.Line.ChunkPause = 5ms;
    Controller(BootStart::Now, rough);
    FirmwareDraft draft;
    draft.Records = SampleRecords(5);
    draft.Keyed = true;
    draft.Key = 427;
    {
        // A wrong key is tried first, on the same file.
        KeyAnswer wrong(QStringLiteral("0428"));
        OpenFile(draft);
        // The key dialog came up exactly once, titled PASSWORD and masking what is typed.
        EXPECT_EQ(wrong.Answered, 1);
        EXPECT_EQ(wrong.Title, "PASSWORD");
        EXPECT_EQ(wrong.EchoMode, QLineEdit::Password);
    }
    // A rejected key leaves the file refused: the error text takes the file name's place, update
    // stays off, and the address field is hidden.
    EXPECT_EQ(U().FileName->text(), "File data length or content error !");
    EXPECT_FALSE(U().UpDateBt->isEnabled());
    EXPECT_FALSE(U().Addr1->isVisibleTo(form.get()));
    {
        KeyAnswer right(QStringLiteral("0427"));
        OpenFile(draft);
        EXPECT_EQ(right.Answered, 1);
    }
    ASSERT_TRUE(U().UpDateBt->isEnabled());
    // The checksum shows as two zero-padded hex bytes in upper case. For example, 0x1A0B gives
    // 0x1A and 0x0B, then "1a 0b", then "1A 0B".
    const int sum = ProgramChecksumOf(draft.Records);
    EXPECT_EQ(U().ChecksumN->text(), QStringLiteral("%1 %2")
                                         .arg(sum >> 8, 2, 16, QLatin1Char('0'))
                                         .arg(sum & 0xFF, 2, 16, QLatin1Char('0'))
                                         .toUpper());

    U().UpDateBt->click();
    ASSERT_TRUE(Ended());
    EXPECT_EQ(U().ErrMess->text(), "Program update successed");
    TDISPUPDATE* done = Box();
    ASSERT_NE(done, nullptr);
    // A ZUR update ends with mode 255, which has a button.
    EXPECT_EQ(done->DispMode, 255);
    EXPECT_TRUE(done->Controls().Button1->isVisible());
    done->Controls().Button1->click();
    // After the click the box is gone from the window's children, not just hidden.
    EXPECT_TRUE(PumpUntil([&] { return form->findChild<TDISPUPDATE*>() == nullptr; }));
    ExpectWritten(draft.Records);
    // The ZUR was already in its boot loader, so no Modbus request was sent.
    EXPECT_TRUE(bus.Log().Records().empty());
}

// Each boot-loader answer takes 30 ms, so that the update spans bytes of
// noise; a trailer follows the controller's answers and the boot loader's.
class DisturbedUpdate : public FwUpdateTest, public testing::WithParamInterface<LineDisturbance> {};

TEST_P(DisturbedUpdate, ADorIsUnlockedAndWrittenWhole) {
    const LineDisturbance& disturbance = GetParam();
    // The same disturbance acts on the Modbus side through the bus and on the boot loader's line
    // through its faults.
    disturbance.Apply(bus);
    BootFaults boot;
    boot.Line = disturbance.Faults();
    // Set after the disturbance's faults are copied, so this delay always wins. 30 records then
    // give ExpectWritten 34 requests to check.
    boot.Line.Delay = 30ms;
    Controller(BootStart::OnRequest, boot);
    FirmwareDraft draft;
    draft.Model = FwModelDor;
    draft.Records = SampleRecords(30, 31);
    OpenFile(draft);
    U().UpDateBt->click();
    TDISPUPDATE* ready = Box();
    ASSERT_NE(ready, nullptr);
    ready->CloseMessage();
    ASSERT_TRUE(Ended());
    EXPECT_EQ(U().ErrMess->text().toStdString(), "Program update successed");
    ExpectWritten(draft.Records);
    const std::vector<RequestRecord> modbus = bus.Log().Records();
    ASSERT_EQ(modbus.size(), 2u);
    EXPECT_TRUE(modbus[0].Answered);
    EXPECT_TRUE(modbus[1].Answered);
}

// Each instance is named after its parameter, so the Name values must be unique and be valid gtest
// names.
INSTANTIATE_TEST_SUITE_P(Lines, DisturbedUpdate, testing::ValuesIn(kLineDisturbances),
                         [](const testing::TestParamInfo<LineDisturbance>& I) { return std::string(I.param.Name); });

// One opened file drives every case in turn, and each case needs the previous one to have ended.
TEST_F(FwUpdateTest, AFailingBootLoaderEndsTheUpdateInRedAndFreesTheLine) {
    Controller(BootStart::Now);
    FirmwareDraft draft;
    draft.Records = SampleRecords(3);
    OpenFile(draft);
    // Set can be a plain function pointer because the lambdas capture nothing.
    const struct {
        void (*Set)(BootFaults&);
        const char* Text;
    } cases[] = {
        {[](BootFaults& f) { f.WrongOptionByte = true; }, "Option byte incorrect"},
        {[](BootFaults& f) { f.EraseFails = true; }, "Erase sector fail"},
        {[](BootFaults& f) { f.WriteFailsAt = 1; }, "Write data fail"},
        {[](BootFaults& f) { f.VerifyFails = true; }, "Memory checksum fail"},
        {[](BootFaults& f) { f.Line.BadChecksum = true; }, "Rx checksum error"},
        {[](BootFaults& f) { f.Line.Silent = true; }, "Received data time out error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        bus.EditBootLoader([&](BootLoader& b) {
            // A fresh BootLoader drops the previous case's faults, memory and log before the new
            // fault is set.
            b = BootLoader();
            c.Set(b.Faults());
        });
        U().UpDateBt->click();
        ASSERT_TRUE(Ended());
        EXPECT_EQ(U().ErrMess->text(), c.Text);
        EXPECT_EQ(U().ErrMess->palette().color(QPalette::Window), QColor(255, 0, 0));
        EXPECT_TRUE(U().OpenBt->isEnabled());
        // A failed update leaves no message box over the window.
        EXPECT_EQ(form->findChild<TDISPUPDATE*>(), nullptr);
    }
}

TEST_F(FwUpdateTest, ClosingMidUpdateEndsItFreesTheLineAndSaysSo) {
    BootFaults slow;
    // 150 ms per answer keeps the first answer still pending when Close is clicked.
    slow.Line.Delay = 150ms;
    Controller(BootStart::Now, slow);
    FirmwareDraft draft;
    draft.Records = SampleRecords(2);
    OpenFile(draft);
    U().UpDateBt->click();
    ASSERT_TRUE(main->Port1().Awaiting(Port1Tool::Firmware));
    // The watch starts before the close, so it catches the message shown afterwards.
    ModalWatch watch;
    U().CloseBt->click();
    EXPECT_FALSE(form->isVisible());
    // The port, the wait and the firmware timer are all released at once, without waiting for the
    // pending answer.
    EXPECT_EQ(arbiter.PortOwner(), OwnerFree);
    EXPECT_FALSE(main->Port1().Awaiting(Port1Tool::Firmware));
    EXPECT_EQ(main->Port1().State().FwTimer, 0);
    ASSERT_TRUE(PumpUntil([&] { return !watch.Windows.empty(); }));
    EXPECT_EQ(watch.Windows[0].Text,
              "The update was stopped before it ended: the controller may need the update again.");
    // The answer still due reaches nobody.
    PumpFor(250ms);
    EXPECT_EQ(watch.Windows.size(), 1u);
    // The status line keeps the step the update was in when it stopped.
    EXPECT_EQ(U().ErrMess->text(), "Reading option byte");
}

TEST_F(FwUpdateTest, APortThatIsNotThereIsNamedAndNothingIsSent) {
    Controller(BootStart::Now);
    FirmwareDraft draft;
    draft.Records = SampleRecords(1);
    OpenFile(draft);
    // The port is switched to COM2 only after the file is open, so the update itself meets the
    // missing port.
    UseSettings(Com2Ascii9600);
    U().UpDateBt->click();
    EXPECT_EQ(U().ErrMess->text(), "COM Port 2 not exist !");
    // The refusal comes before anything is sent: update stays available and the port stays free.
    EXPECT_TRUE(U().UpDateBt->isEnabled());
    EXPECT_EQ(arbiter.PortOwner(), OwnerFree);
    EXPECT_TRUE(BootSide().Log().empty());
}

TEST_F(FwUpdateTest, AFileThatCannotBeReadSaysSoAndLeavesUpdateOff) {
    // A FIFO is there but is never opened: reading it could wait for ever.
    const QString gone = dir.filePath(QStringLiteral("pipe.kv"));
    ASSERT_EQ(::mkfifo(gone.toLocal8Bit().constData(), 0600), 0);
    ModalWatch watch(true);
    // The dialog is answered by choosing the FIFO and accepting.
    ModalAnswer<QFileDialog> answer([&](QFileDialog& D) {
        D.selectFile(gone);
        QMetaObject::invokeMethod(&D, "accept");
    });
    form->OpenBtClick();
    ASSERT_EQ(watch.Windows.size(), 1u);
    EXPECT_EQ(watch.Windows[0].Title, "File Error");
    EXPECT_EQ(watch.Windows[0].Text, "Can't perform one of the following file operations: Open, Seek, Read");
    // The file name still shows the chosen path, even though it could not be read.
    EXPECT_EQ(U().FileName->text(), gone);
    EXPECT_FALSE(U().UpDateBt->isEnabled());
}
}  // namespace

namespace {
// A ZUR waiting in its boot loader, behind a device name that can go away.
class FwUpdateGone : public FwUpdateTest {
protected:
    // Runs after the base built the window, pointing COM1 at the line's path. line is already
    // built here, and it could use dir because the base is constructed first.
    FwUpdateGone() { PointCom1At(line.Path()); }

    // The bus behind the line gets a waiting boot loader that answers nothing, so an update blocks
    // until the device is pulled.
    static void Quiet(SimBus& Bus) {
        Bus.AddBootLoader(BootStart::Now);
        Bus.EditBootLoader([](BootLoader& b) { b.Faults().Line.Silent = true; });
    }
    // True once the boot loader has logged any request, meaning the update has reached the line;
    // false if that never happens in time.
    bool BootAsked() {
        return PumpUntil([&] {
            bool asked = false;
            line.Bus().EditBootLoader([&](BootLoader& b) { asked = !b.Log().empty(); });
            return asked;
        });
    }

    VanishingLine line{dir.path().toStdString(), Quiet};
};
}  // namespace

TEST_F(FwUpdateGone, ADeviceGoneMidUpdateEndsItSayingWhyAndItRunsOnceBack) {
    FirmwareDraft draft;
    draft.Records = SampleRecords(2);
    OpenFile(draft);
    U().UpDateBt->click();
    ASSERT_TRUE(BootAsked());
    // The device name is taken before Pull, so the count of open files can still be made on it
    // afterwards.
    const std::string device = line.Device();
    line.Pull();
    ASSERT_TRUE(Ended());
    EXPECT_EQ(U().ErrMess->text().toStdString(), "COM1 (" + line.Path() + "): " + MsgDeviceGone);
    EXPECT_TRUE(ShowsWhole(*U().ErrMess));
    EXPECT_EQ(U().ErrMess->palette().color(QPalette::Window), QColor(255, 0, 0));
    // No descriptor is left open on the pulled device.
    EXPECT_EQ(FilesOpenOn(device), 0);
    EXPECT_TRUE(Exceptions().empty());

    line.Plug();
    // Clearing Silent lets the second run, on the plugged-back line, go through to the end.
    line.Bus().EditBootLoader([](BootLoader& b) { b.Faults() = {}; });
    U().UpDateBt->click();
    ASSERT_TRUE(Ended());
    EXPECT_EQ(U().ErrMess->text(), "Program update successed");
}
