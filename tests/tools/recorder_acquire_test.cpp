/*
 * Drives the recorder window against simulated stations on a serial line and checks what it asks,
 * shows and saves. The RecorderTest fixture supplies the stations, the address list, the file to
 * record into and Start and Tick helpers; Asked lists the addresses requested, in order. Each
 * sweep writes a 25-byte record of ten words, time and 'Z' after the 12-byte header, and each
 * value is shown divided by ten. A device is dropped at its third failure, a fully dropped list
 * ends the recording, and closing the window or a failed write ends it too; SweepTimerTest adds a
 * still clock for the timing checks.
 */
#include "tests/tools/recorder_fixture.h"

#include <QDir>
#include <QTest>

#include <chrono>

#include "tests/app/modal_watch.h"
#include "tests/support/disc_full.h"
#include "tests/support/fake_clock.h"
#include "tools/recorder/record_reader.h"

namespace {
// Two bytes, high first, as a word stands in a binary record: 123 is "\0\x7B".
std::string Word(uint16_t W) { return std::string{static_cast<char>(W >> 8), static_cast<char>(W & 0xFF)}; }

// The ten words of a record.
std::string Words(const std::string& Record) { return Record.substr(0, 20); }

TEST_F(RecorderTest, AnAddressListWithGapsAsksItsStationsInOrderAndRecordsOnlyTheirWords) {
    UseSettings(Com1Ascii9600);
    AddStation(5, 123);
    AddStation(7, 0xFFF1);
    // Slots 0 and 2 are empty, so the requests go only to 5 and 7, but the values keep their
    // slots: 123 lands in slot 1 and 0xFFF1 in slot 3.
    Addresses({0, 5, 0, 7});
    RecordInto("gaps.rec");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Tick());
    EXPECT_EQ(form->Controls().LoopCnt->text(), QStringLiteral(" 0000002"));
    EXPECT_EQ(form->Controls().PV1->text(), QStringLiteral("12.3"));
    // 0xFFF1 is -15 as a signed word, shown in tenths as -1.5.
    EXPECT_EQ(form->Controls().PV3->text(), QStringLiteral("-1.5"));
    EXPECT_EQ(form->Controls().StartBt->text(), QStringLiteral("Stop"));
    form->StartBtClick();
    EXPECT_TRUE(LineFree());

    EXPECT_EQ(Asked(), (std::vector<int>{5, 7, 5, 7}));
    const std::string file = FileBytes("gaps.rec");
    // A 12-byte header and one 25-byte record for each of the two sweeps, Start's and Tick's.
    ASSERT_EQ(file.size(), 12u + 2 * 25u);
    // The header holds the address list as given, gaps included.
    EXPECT_EQ(file.substr(0, 12), std::string("\0\x05\0\x07\0\0\0\0\0\0\x63\0", 12));
    const std::string words = Word(0) + Word(123) + Word(0) + Word(0xFFF1) + std::string(12, '\0');
    EXPECT_EQ(Words(file.substr(12, 25)), words);
    EXPECT_EQ(Words(file.substr(37, 25)), words);
    EXPECT_EQ(file[12 + 24], 'Z');
    EXPECT_EQ(form->Controls().StartBt->text(), QStringLiteral("START"));
}

TEST_F(RecorderTest, ASilentDeviceIsDroppedAtItsThirdFailureAndMarkedFromThenOn) {
    AddStation(1, 250);
    FaultSet silent;
    silent.Silent = true;
    AddStation(2, 300, silent);
    Addresses({1, 2});
    RecordInto("drop.rec");
    ASSERT_TRUE(Start());
    // Start's sweep already meets device 2's first time-out, so no record is counted yet.
    EXPECT_EQ(form->Controls().ErrMess->text(), QStringLiteral("DEVICE 2 Received data time out error"));
    EXPECT_EQ(rec->RecSampleCount, 0);
    ASSERT_TRUE(Tick());
    EXPECT_EQ(rec->RecAddress[1], 2);
    ASSERT_TRUE(Tick());
    // Dropped: its box red, and the sweep completed without it.
    EXPECT_EQ(rec->RecAddress[1], 0);
    EXPECT_EQ(rec->RecDroppedAt[1], 0);
    EXPECT_EQ(rec->RecSampleCount, 1);
    EXPECT_EQ(form->Controls().ComAddr1->palette().color(QPalette::Base), QColor(255, 0, 0));
    ASSERT_TRUE(Tick());
    EXPECT_EQ(form->Controls().PV1->text(), QStringLiteral("Err"));
    form->StartBtClick();
    EXPECT_TRUE(LineFree());

    // A failed device is asked again on the next tick without going back to device 1; after its
    // third failure only device 1 is asked.
    EXPECT_EQ(Asked(), (std::vector<int>{1, 2, 2, 2, 1}));
    const std::string file = FileBytes("drop.rec");
    ASSERT_EQ(file.size(), 12u + 2 * 25u);
    // Both records carry 0x80A5 in device 2's place: the one written when it was dropped and the
    // one after.
    for (const size_t at : {12u, 37u}) EXPECT_EQ(Words(file.substr(at, 25)).substr(0, 4), Word(250) + Word(0x80A5));
}

TEST_F(RecorderTest, WhenEveryDeviceIsDroppedOneLastRecordIsWrittenAndTheNextStartBeginsAfresh) {
    FaultSet silent;
    silent.Silent = true;
    AddStation(3, 100, silent);
    Addresses({3});
    RecordInto("all.rec");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Tick());
    ASSERT_TRUE(Tick());
    EXPECT_TRUE(LineFree());
    EXPECT_FALSE(rec->RecRecording);
    EXPECT_FALSE(rec->RecFileOpen);
    EXPECT_EQ(form->Controls().StartBt->text(), QStringLiteral("START"));
    EXPECT_TRUE(form->Controls().SampleTime->isEnabled());
    const std::string file = FileBytes("all.rec");
    ASSERT_EQ(file.size(), 12u + 25u);
    // The single record holds 0x80A5 in the only used slot and zeros elsewhere.
    EXPECT_EQ(Words(file.substr(12)), Word(0x80A5) + std::string(18, '\0'));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("all.rec")});

    // The device answers again: START records it afresh.
    bus.Edit(3, [](Station& s) { s.Faults().Silent = false; });
    rec->RecSaveOn = false;
    ASSERT_TRUE(Start());
    EXPECT_TRUE(rec->RecRecording);
    EXPECT_EQ(rec->RecSampleCount, 1);
    // -1 marks a device not dropped; the restart clears the drop from the earlier recording.
    EXPECT_EQ(rec->RecDroppedAt[0], -1);
    EXPECT_EQ(form->Controls().PV0->text(), QStringLiteral("10.0"));
}

TEST_F(RecorderTest, AnRtuReplySplitAcrossDeliveriesIsTakenWhole) {
    FaultSet pieces;
    // The reply arrives in pieces of 2, 3 and 1 bytes, 30 ms apart.
    pieces.Chunks = {2, 3, 1};
    pieces.ChunkPause = std::chrono::milliseconds(30);
    AddStation(1, 400, pieces);
    Addresses({1});
    ASSERT_TRUE(Start());
    EXPECT_EQ(rec->RecSampleCount, 1);
    EXPECT_EQ(rec->RecRing[0][0], 400);
    EXPECT_TRUE(form->Controls().ErrMess->text().isEmpty());
}

TEST_F(RecorderTest, EscLeavesARecordingAloneAndClosingAsksBeforeItEndsTheRecordingWhole) {
    AddStation(1, 200);
    Addresses({1});
    RecordInto("close.csv");
    form->show();
    ASSERT_TRUE(Start());
    // Esc neither closes the window nor stops the recording.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(rec->RecRecording);
    {
        // Cancel on the question keeps both the window and the recording.
        ModalWatch cancel({ModalWatch::Press(QMessageBox::Cancel)});
        QTest::mouseClick(form->Controls().ExitBt3, Qt::LeftButton);
        ASSERT_EQ(cancel.Windows.size(), 1u);
        EXPECT_EQ(cancel.Windows[0].Text, QStringLiteral("Recording is running. Stop it and close the window ?"));
        EXPECT_EQ(cancel.Windows[0].Buttons, QMessageBox::Ok | QMessageBox::Cancel);
    }
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(rec->RecRecording);
    ModalWatch ok({ModalWatch::Press(QMessageBox::Ok)});
    form->close();
    EXPECT_EQ(ok.Windows.size(), 1u);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(LineFree());
    EXPECT_FALSE(rec->RecRecording);
    EXPECT_FALSE(rec->RecFileOpen);
    const std::string file = FileBytes("close.csv");
    // The CSV header is 12 two-digit fields: 24 digits, 11 commas and CRLF make 37 bytes.
    EXPECT_EQ(file.substr(0, 37), "01,00,00,00,00,00,00,00,00,00,63,00\r\n");
    EXPECT_EQ(file.substr(37, 41), "20.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,");
    // One record: 41 bytes of values, a 12-character time and CRLF.
    EXPECT_EQ(file.size(), 37u + 41u + 12u + 2u);

    // A reply still due after the window closed reaches nobody.
    form.reset();
    EXPECT_FALSE(main->Port1().Awaiting(Port1Tool::Recorder));
}

// The layer's clock stands still: no reply times out, so every request of
// these tests is answered, however busy the machine.
class SweepTimerTest : public RecorderTest {
protected:
    TFakeClock clock;
};

TEST_F(SweepTimerTest, ATickDuringAnExchangeOrTheRtuGapLeavesTheSweepAlone) {
    // Each answer takes longer than the gap between two devices.
    FaultSet slow;
    slow.Delay = std::chrono::milliseconds(30);
    for (uint8_t s = 1; s <= 3; ++s) AddStation(s, static_cast<uint16_t>(100 * s), slow);
    Addresses({1, 2, 3});
    form->StartBtClick();
    // The sweep timer ticks all the time: during every request, every reply
    // and every gap between two devices.
    form->Timer1.setInterval(1);
    // Runs until five samples are taken or the recording ends, so a sweep broken by a tick also
    // stops the loop.
    PumpUntil([&] { return rec->RecSampleCount >= 5 || !rec->RecRecording; });
    form->StartBtClick();
    ASSERT_TRUE(LineFree());
    ExpectRounds(Asked(), 3, 15);
    EXPECT_EQ(rec->RecFailCount, (std::array<int, RecDevices>{}));
    EXPECT_TRUE(form->Controls().ErrMess->text().isEmpty());
}

TEST_F(SweepTimerTest, EveryRtuRequestStartsThreeAndAHalfCharactersAfterTheLastByteOnTheLine) {
    UseSettings(Com1Rtu9600);
    bus.Line().Pace(8, ParityMode::None);
    bus.Line().RecordExchanges(true);
    for (uint8_t s = 1; s <= 3; ++s) AddStation(s, static_cast<uint16_t>(100 * s));
    Addresses({1, 2, 3});
    form->StartBtClick();
    // The sweep timer ticks all the time: also the moment a sweep has ended.
    form->Timer1.setInterval(1);
    ASSERT_TRUE(PumpUntil([&] { return rec->RecSampleCount >= 20 || !rec->RecRecording; }));
    form->StartBtClick();
    ASSERT_TRUE(LineFree());
    ExpectRounds(Asked(), 3, 60);
    // 3.5 characters of 10 bits at 9600 baud.
    const auto silence = std::chrono::microseconds(3'500 * 10 * 1'000 / 9600);
    const std::vector<LineExchange> line = bus.Line().Exchanges();
    ASSERT_GE(line.size(), 60u);
    for (size_t i = 1; i < line.size(); ++i)
        EXPECT_GE(line[i].RequestSeen - line[i - 1].AnswerDone, silence) << "request " << i;
}

TEST_F(SweepTimerTest, TenPacedRtuControllersAt2400BaudAreAllKeptAtTheShortestSampleTime) {
    UseSettings(Com1Rtu2400);
    bus.Line().Pace(8, ParityMode::None);
    for (uint8_t s = 1; s <= 10; ++s) {
        FaultSet slow;
        // Station 4 answers 50 ms late, yet none of the ten may be dropped.
        if (s == 4) slow.Delay = std::chrono::milliseconds(50);
        AddStation(s, static_cast<uint16_t>(200 + s), slow);
    }
    Addresses({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // Sample time 0 gives a sweep timer of 500 ms.
    form->Controls().SampleTime->setValue(0);
    form->StartBtClick();
    EXPECT_EQ(form->Timer1.interval(), 500);
    ASSERT_TRUE(PumpUntil([&] { return rec->RecSampleCount >= 5; }, std::chrono::seconds(60)));
    form->StartBtClick();
    ASSERT_TRUE(LineFree());
    ExpectRounds(Asked(), 10, 50);
    EXPECT_EQ(rec->RecDroppedAt, (std::array<int, RecDevices>{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
    // Slot 9 is address 10, value 210, shown as 21.0.
    EXPECT_EQ(form->Controls().PV9->text(), QStringLiteral("21.0"));
    EXPECT_TRUE(form->Controls().ErrMess->text().isEmpty());
}

TEST_F(RecorderTest, EverySweepIsInTheChosenFileWhileTheRecordingRuns) {
    AddStation(1, 250);
    Addresses({1});
    for (const char* name : {"running.rec", "running.csv"}) {
        SCOPED_TRACE(name);
        RecordInto(name);
        ASSERT_TRUE(Start());
        ASSERT_TRUE(Tick());
        ASSERT_TRUE(rec->RecRecording);
        // The file is opened while the recording still runs; Start and one Tick have given two
        // records.
        const auto file = OpenRecordFile(dir.filePath(QString::fromLatin1(name)).toStdString());
        ASSERT_TRUE(file);
        EXPECT_EQ(file->Total, 2);
        auto cache = std::make_unique<ReplayCache>();
        ASSERT_TRUE(LoadRecords(*file, 0, 2, *cache));
        EXPECT_EQ(cache->Values[0][1], 250);
        form->StartBtClick();
        ASSERT_TRUE(LineFree());
    }
    // Both files stay under their own names.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"running.csv", "running.rec"}));
}

TEST_F(RecorderTest, ARecordThatCannotBeWrittenEndsTheRecordingWithEverySweepBeforeItKept) {
    AddStation(1, 250);
    Addresses({1});
    RecordInto("full.rec");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Tick());
    ModalWatch watch;
    {
        // One Tick runs while the disc is full, so its record cannot be written.
        DiscFull full;
        ASSERT_TRUE(Tick());
    }
    ASSERT_TRUE(PumpUntil([&] { return !watch.Windows.empty(); }));
    EXPECT_EQ(watch.Windows[0].Text, QStringLiteral("Fail to save file"));
    EXPECT_TRUE(LineFree());
    EXPECT_FALSE(rec->RecRecording);
    // The two records of Start and the first Tick stay; the failed one leaves nothing.
    EXPECT_EQ(FileBytes("full.rec").size(), 12u + 2 * 25u);
}

TEST_F(RecorderTest, AStartThatFailsLeavesTheOlderFileWhole) {
    AddStation(1, 250);
    Addresses({1});
    std::ofstream(dir.filePath("old.rec").toStdString(), std::ios::binary) << "older record";
    RecordInto("old.rec");
    // COM2, which is not there: the port does not open.
    UseSettings(Com1Rtu9600 + 0x100);
    ModalWatch watch;
    // The port does not open, so the recording never begins and the port is left free.
    form->StartBtClick();
    EXPECT_FALSE(rec->RecRecording);
    EXPECT_EQ(arbiter.PortOwner(), OwnerFree);
    EXPECT_EQ(FileBytes("old.rec"), "older record");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.rec")});
}

// With no address the start stops before taking the port or sending anything.
TEST_F(RecorderTest, NoAddressLeavesTheWindowIdle) {
    ASSERT_TRUE(Start());
    EXPECT_FALSE(rec->RecRecording);
    EXPECT_EQ(arbiter.PortOwner(), OwnerFree);
    EXPECT_TRUE(bus.Log().Records().empty());
}
}  // namespace

namespace {
TEST_F(RecorderTest, TheBackgroundSetsTheColourOfAxesAndLabelsAndTheScaleModeItsBoxes) {
    const struct {
        const char* Name;
        QColor Back, Fore;
    } cases[] = {{"Silver", QColor(192, 192, 192), Qt::black}, {"Navy", QColor(0, 0, 128), Qt::white}};
    for (const auto& c : cases) {
        // Chooses the background by its name in the list, then calls the change handler directly.
        form->Controls().BGColor->setCurrentIndex(form->Controls().BGColor->findText(QString::fromLatin1(c.Name)));
        form->BGColorChange();
        EXPECT_EQ(rec->RecForeColor, c.Fore);
        const TrendGeometry& g = form->Chart().Geometry();
        // A pixel just left of the trend area, on the axis, takes the fore colour; one inside it
        // takes the background.
        EXPECT_EQ(form->Chart().Image().pixelColor(g.TrendLeft - 1, g.TrendBottom - 50), c.Fore) << c.Name;
        EXPECT_EQ(form->Chart().Image().pixelColor(g.TrendLeft + 50, g.TrendTop + 50), c.Back) << c.Name;
    }
    // Index 1 turns auto scale off and enables the scale boxes; index 0 turns it back on and
    // disables them.
    form->Controls().DisplayMd->setCurrentIndex(1);
    EXPECT_FALSE(rec->RecAutoScale);
    EXPECT_TRUE(form->Controls().MaxScale->isEnabled());
    form->Controls().DisplayMd->setCurrentIndex(0);
    EXPECT_TRUE(rec->RecAutoScale);
    EXPECT_FALSE(form->Controls().MinScale->isEnabled());
}
}  // namespace
