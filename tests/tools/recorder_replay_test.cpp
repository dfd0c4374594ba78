/*
 * Tests the recorder window's replay mode. Files are either recorded through the window or written
 * byte by byte, then loaded through a file dialog that ModalAnswer answers. They are played to the
 * end or jumped into by typed number or by track bar. The tests check the ring, the shown values,
 * the dropped markers and the error dialogs. ReplayTest adds the helpers to RecorderTest, and
 * JumpTest writes a 100-record file in its SetUp. Every helper that plays or jumps needs Replay to
 * have succeeded first.
 */
#include "tests/app/modal_watch.h"
#include "tests/tools/modal_answer.h"
#include "tests/tools/recorder_fixture.h"

#include <QComboBox>
#include <QSlider>
#include <QTest>

#include "tools/recorder/record_format.h"
#include "tools/recorder/recorder_colours.h"

namespace {
// The word a dropped device's slot holds in a record; a record with it shows "Err" for that
// device.
constexpr int Marker = RecDroppedWord;

class ReplayTest : public RecorderTest {
protected:
    QString Path(const char* Name) const { return dir.filePath(QString::fromLatin1(Name)); }

    // Enters replay mode with the file, chosen afresh in the dialog however
    // it was left by an earlier choice.
    bool Replay(const char* Name) {
        // Answers the next file dialog with this path and counts the answer. Success needs exactly
        // one answer and the replay button still checked, since a file that fails to load leaves
        // replay mode.
        ModalAnswer<QFileDialog> answer(
            [Choose = ModalWatch::Choose(Path(Name).toStdString())](QFileDialog& D) { Choose(D); });
        form->Controls().RePlayBt->setChecked(true);
        form->RePlayBtClick();
        return answer.Answered == 1 && form->Controls().RePlayBt->isChecked();
    }

    bool PlayToTheEnd() {
        form->PlayBtClick(form->Controls().PlayBt);
        // Done once playing has stopped and PLAY can be pressed again.
        return PumpUntil([&] { return !rec->RecPlaying && form->Controls().PlayBt->isEnabled(); });
    }

    void Jump(const char* Text) {
        form->Controls().LoopCnt->setText(QString::fromLatin1(Text));
        // Calls the key handler directly with Return, as if the typed number were entered.
        form->LoopCntKeyUp(Qt::Key_Return);
    }

    // Records three stations for four sweeps, each sweep with values of its own.
    void RecordThree(const char* Name) {
        for (uint8_t s = 1; s <= 3; ++s) AddStation(s, 0);
        Addresses({1, 2, 3});
        ChooseSaveFile(Name);
        for (int sweep = 0; sweep < 4; ++sweep) {
            for (uint8_t s = 1; s <= 3; ++s)
                bus.Edit(s, [&](Station& st) { st.Registers().Set(0x4700, static_cast<uint16_t>(Value(s, sweep))); });
            // The registers change before each sweep, so each sweep records values of its own; the
            // first sweep starts the recording and the later ones are timer ticks.
            ASSERT_TRUE(sweep == 0 ? Start() : Tick());
        }
        form->StartBtClick();
        ASSERT_TRUE(LineFree());
    }
    // Station 2 is negative so that signs round-trip too. For example, Value(2, 3) = -(200 + 21) =
    // -221, shown as "-22.1" at the end of play.
    static int Value(int Station, int Sweep) { return (Station == 2 ? -1 : 1) * (100 * Station + 7 * Sweep); }

    // Records three controllers into the file, replays it, and compares.
    void RoundTrip(const char* Name) {
        RecordThree(Name);
        // Zeroed so that the check below shows that loading the file sets device 1's address from
        // the file.
        form->Controls().ComAddr0->setValue(0);
        ASSERT_TRUE(Replay(Name));
        EXPECT_EQ(rec->RecTotal, 4);
        EXPECT_TRUE(form->Controls().PlayPL->isVisibleTo(form.get()));
        EXPECT_FALSE(form->Controls().BackGndP->isVisibleTo(form.get()));
        EXPECT_FALSE(form->Controls().SaveBt->isEnabled());
        EXPECT_EQ(form->Controls().ComAddr0->value(), 1);
        EXPECT_EQ(form->Controls().SampleTime->value(), 99);
        // Cleared so that what is checked after play comes from the file, not what the recording
        // left.
        rec->RecRing = {};
        ASSERT_TRUE(PlayToTheEnd());
        for (int sweep = 0; sweep < 4; ++sweep)
            for (int d = 0; d < 3; ++d) EXPECT_EQ(rec->RecRing[d][sweep], Value(d + 1, sweep)) << d << " " << sweep;
        EXPECT_EQ(form->Controls().PV1->text(), QStringLiteral("-22.1"));
        // The count is shown as a space and seven zero-padded digits: four records give "
        // 0000004".
        EXPECT_EQ(form->Controls().LoopCnt->text(), QStringLiteral(" 0000004"));
        form->Controls().RePlayBt->setChecked(false);
        form->RePlayBtClick();
        EXPECT_TRUE(form->Controls().BackGndP->isVisibleTo(form.get()));
    }
};

TEST_F(ReplayTest, ThreeRecordedControllersReplayAsRecordedFromABinaryFile) { RoundTrip("three.rec"); }
TEST_F(ReplayTest, ThreeRecordedControllersReplayAsRecordedFromACsvFile) { RoundTrip("three.csv"); }

class JumpTest : public ReplayTest {
protected:
    // 100 records; device 2 dropped at record 40; device 1 holds the record number.
    void SetUp() override {
        std::array<uint8_t, RecDevices> addresses = {4, 9};
        // Device 1 has address 4 and device 2 has address 9.
        std::string bytes = HeaderBytes(MakeRecordHeader(addresses, 0), false);
        for (int n = 0; n < 100; ++n) {
            std::array<uint8_t, RecordSampleSize> r{};
            // Device 1's value is the record number, so the value shown after a jump to N is
            // record N-1's: 30 shows "2.9".
            r[1] = static_cast<uint8_t>(n);
            // From record 40 on, device 2 holds the marker, so any position past 40 reports it
            // dropped at 40.
            const uint16_t second = n >= 40 ? Marker : 500;
            r[2] = static_cast<uint8_t>(second >> 8), r[3] = static_cast<uint8_t>(second & 0xFF);
            // Byte 24 of each record is 'Z', as StampSweep writes it.
            r[24] = 'Z';
            bytes += RecordBytes(r, false, {});
        }
        std::ofstream(Path("jump.rec").toStdString(), std::ios::binary) << bytes;
        ASSERT_TRUE(Replay("jump.rec"));
        EXPECT_TRUE(form->Controls().SampleEdit->isVisibleTo(form.get()));
    }
};

TEST_F(JumpTest, JumpsByNumber) {
    const struct {
        const char* Typed;
        int Count;    // -1: refused, nothing changed
        int Dropped;  // device 2 dropped at, -1 not
    } cases[] = {
        {" 0000050", 50, 40}, {"30", 30, -1}, {"abc", -1, -1}, {"-3", -1, -1},
        {"100", 100, 40},     {"999", 0, -1}, {"0", 0, -1},
    };
    // Holds the last accepted count, because a refused entry leaves the position where it was.
    int count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        ModalWatch watch(true);
        // Reset each case so the dropped index comes from this jump alone.
        rec->RecDroppedAt.fill(-1);
        Jump(c.Typed);
        // A refused entry ("abc", "-3") shows exactly one window. Out of range ("999") goes to 0
        // silently.
        EXPECT_EQ(watch.Windows.size(), c.Count < 0 ? 1u : 0u);
        if (c.Count >= 0) count = c.Count;
        EXPECT_EQ(rec->RecSampleCount, count);
        if (c.Count < 0) continue;
        EXPECT_EQ(rec->RecDroppedAt[1], c.Dropped);
        EXPECT_EQ(form->Controls().TrackBar->value(), count);
        EXPECT_EQ(form->Controls().LoopCnt->text(), QStringLiteral(" %1").arg(count, 7, 10, QLatin1Char('0')));
    }
}

// Pixels of device 1's trace on the chart.
int TracePixels(const QImage& Chart) {
    int n = 0;
    for (int y = 0; y < Chart.height(); ++y)
        for (int x = 0; x < Chart.width(); ++x) n += Chart.pixelColor(x, y) == DeviceColour(0);
    return n;
}

TEST_F(JumpTest, AtTheEndOfTheFileReplayStopsWithItsChartAndJumpsWork) {
    ASSERT_TRUE(PlayToTheEnd());
    EXPECT_EQ(rec->RecPlayState, PlayState::Stopped);
    const int drawn = TracePixels(form->Chart().Image());
    EXPECT_GT(drawn, 50);
    // Another background: the same chart on it.
    QComboBox& colours = *form->Controls().BGColor;
    // After the background changes, the trace must be drawn again on the new one.
    colours.setCurrentIndex(colours.findText(QStringLiteral("Silver")));
    form->BGColorChange();
    EXPECT_GT(TracePixels(form->Chart().Image()), 50);

    QLineEdit& count = *form->Controls().LoopCnt;
    count.clear();
    // Typed through key events, so the line edit's own Return handling does the jump.
    QTest::keyClicks(&count, QStringLiteral("50"));
    QTest::keyClick(&count, Qt::Key_Return);
    EXPECT_EQ(rec->RecSampleCount, 50);
    EXPECT_EQ(form->Controls().TrackBar->value(), 50);
    form->Controls().TrackBar->setValue(30);
    // A track bar move is not taken at once, so this waits for the count and the cleared redraw
    // flag.
    EXPECT_TRUE(PumpUntil([&] { return rec->RecSampleCount == 30 && !rec->TrendRedrawFlag; }));
    EXPECT_EQ(form->Controls().PV0->text(), QStringLiteral("2.9"));
}

TEST_F(JumpTest, TheTrackBarJumpsOnceItRests) {
    // Moving the bar only marks a pending jump and sets the timer to 1000 ms; the count text
    // follows at once.
    form->Controls().TrackBar->setValue(20);
    EXPECT_TRUE(rec->TrendRedrawFlag);
    EXPECT_EQ(form->Timer1.interval(), 1000);
    EXPECT_EQ(form->Controls().LoopCnt->text(), QStringLiteral(" 0000020"));
    form->Controls().TrackBar->setValue(45);
    // The tick takes the bar's latest value, 45 and not 20, and stops the timer.
    form->Timer1Timer();
    EXPECT_FALSE(rec->TrendRedrawFlag);
    EXPECT_FALSE(form->Timer1.isActive());
    EXPECT_EQ(rec->RecSampleCount, 45);
    EXPECT_EQ(rec->RecDroppedAt[1], 40);
    EXPECT_EQ(form->Controls().PV0->text(), QStringLiteral("4.4"));
    // Position 45 is past record 40, so device 2 shows "Err".
    EXPECT_EQ(form->Controls().PV1->text(), QStringLiteral("Err"));
    // Playing on from there: a jump is not taken while playing.
    form->PlayBtClick(form->Controls().PlayBt);
    // While playing, moving the bar sets no pending jump.
    form->Controls().TrackBar->setValue(10);
    EXPECT_FALSE(rec->TrendRedrawFlag);
    form->PlayBtClick(form->Controls().PauseBt);
    EXPECT_TRUE(form->Controls().PlayBt->isEnabled());
    EXPECT_FALSE(form->Controls().PauseBt->isEnabled());
    // STOP goes back to record 0 and ends play.
    form->PlayBtClick(form->Controls().StopBt);
    EXPECT_EQ(rec->RecSampleCount, 0);
    EXPECT_FALSE(rec->RecPlaying);
}

TEST_F(ReplayTest, AFileThatCannotBeReplayedIsToldAndReplayModeLeft) {
    const struct {
        const char* Name;
        std::string Bytes;
    } cases[] = {
        {"tiny.rec", std::string(5, '\0')},
        // Values no record holds.
        {"huge.csv", "01,02,00,00,00,00,00,00,00,00,00,00\r\n"
                     "-214748364.8,214748364.7,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,10:00:00.000\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::ofstream(Path(c.Name).toStdString(), std::ios::binary) << c.Bytes;
        ModalWatch watch(true);
        // Both files fail with the same dialog and leave the background panel shown.
        EXPECT_FALSE(Replay(c.Name));
        ASSERT_EQ(watch.Windows.size(), 1u);
        EXPECT_EQ(watch.Windows[0].Title, QStringLiteral("File Error"));
        EXPECT_EQ(watch.Windows[0].Text,
                  QStringLiteral("Can't perform one of the following file operations: Open, Seek, Read"));
        EXPECT_FALSE(form->Controls().PlayPL->isVisibleTo(form.get()));
        EXPECT_TRUE(form->Controls().BackGndP->isVisibleTo(form.get()));
    }
}

TEST_F(ReplayTest, LoadingAFileClearsTheTextsOfTheRecording) {
    AddStation(1, 250);
    FaultSet silent;
    silent.Silent = true;
    // Silent station 2 fails each sweep. Start and two ticks make three failures, which drop it,
    // so the file holds its marker.
    AddStation(2, 300, silent);
    Addresses({1, 2});
    RecordInto("dropped.rec");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Tick());
    ASSERT_TRUE(Tick());
    form->StartBtClick();
    ASSERT_TRUE(LineFree());
    ASSERT_FALSE(form->Controls().ErrMess->text().isEmpty());

    // Checked here so that the empty check after loading shows that loading cleared the text.
    ASSERT_FALSE(form->Controls().MaxScale->text().isEmpty());

    ASSERT_TRUE(Replay("dropped.rec"));
    EXPECT_TRUE(form->Controls().ErrMess->text().isEmpty());
    EXPECT_TRUE(form->Controls().PV1->text().isEmpty());
    // No range of the recording is shown for the file's.
    EXPECT_TRUE(form->Controls().MaxScale->text().isEmpty());
    EXPECT_TRUE(form->Controls().MinScale->text().isEmpty());
    ASSERT_TRUE(PlayToTheEnd());
    EXPECT_EQ(form->Controls().PV0->text(), QStringLiteral("25.0"));
    // Device 2's slot holds the marker, so replay shows "Err" for it.
    EXPECT_EQ(form->Controls().PV1->text(), QStringLiteral("Err"));
}
// A replay whose third device was dropped, then a recording of devices 1
// and 2 only: the third slot stays empty.
TEST_F(ReplayTest, ARecordingAfterAReplayShowsNothingInTheSlotsItDoesNotRecord) {
    std::array<uint8_t, RecDevices> addresses = {1, 2, 3};
    // Device 1 has address 1, device 2 has address 2 and device 3 has address 3.
    std::string bytes = HeaderBytes(MakeRecordHeader(addresses, 1), false);
    for (int n = 0; n < 5; ++n) {
        std::array<uint8_t, RecordSampleSize> r{};
        // Device 1's value is 100 and device 2's is 200, both high bytes zero. Device 3 holds the
        // marker in every record.
        r[1] = 100;
        r[3] = 200;
        r[4] = Marker >> 8, r[5] = Marker & 0xFF;
        r[24] = 'Z';
        bytes += RecordBytes(r, false, {});
    }
    std::ofstream(Path("third.rec").toStdString(), std::ios::binary) << bytes;
    ASSERT_TRUE(Replay("third.rec"));
    ASSERT_TRUE(PlayToTheEnd());
    ASSERT_EQ(form->Controls().PV2->text(), QStringLiteral("Err"));
    form->Controls().RePlayBt->setChecked(false);
    form->RePlayBtClick();

    AddStation(1, 250);
    AddStation(2, 300);
    // Address 0 takes the third slot off the list. Its "Err" from the replay must not stay on
    // screen during any sweep.
    Addresses({1, 2, 0});
    ASSERT_TRUE(Start());
    for (int sweep = 0; sweep < 3; ++sweep) {
        EXPECT_EQ(form->Controls().PV0->text(), QStringLiteral("25.0"));
        EXPECT_TRUE(form->Controls().PV2->text().isEmpty()) << form->Controls().PV2->text().toStdString();
        ASSERT_TRUE(Tick());
    }
    form->StartBtClick();
    EXPECT_TRUE(LineFree());
}
}  // namespace
