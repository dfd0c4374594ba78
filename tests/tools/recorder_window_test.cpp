/*
 * Tests the recorder window against the RecorderState it shares with the fixture. One test closes
 * the window, makes a new TPRecord over the same state, and checks that the new window shows the
 * settings as left and records into the chosen file. The other checks that START clears the texts
 * a previous recording left.
 */
#include "tests/tools/recorder_fixture.h"

#include <QComboBox>
#include <QTest>

#include "tools/recorder/record_reader.h"

namespace {
TEST_F(RecorderTest, AReopenedWindowShowsTheRecordingStateAsItIs) {
    AddStation(1, 250);
    AddStation(2, 300);
    Addresses({1, 2});
    form->Controls().SampleTime->setValue(7);
    form->Controls().DisplayMd->setCurrentIndex(1);
    ChooseSaveFile("kept.rec");
    form->show();
    QTest::mouseClick(form->Controls().ExitBt3, Qt::LeftButton);
    ASSERT_FALSE(form->isVisible());
    // The window is destroyed; only the state in rec and the main window remain.
    form.reset();

    form = std::make_unique<TPRecord>(Links(), *rec, main.get());
    form->show();
    Ui::RecorderForm& u = form->Controls();
    EXPECT_TRUE(u.SaveBt->isChecked());
    EXPECT_EQ(u.ComAddr0->value(), 1);
    EXPECT_EQ(u.ComAddr1->value(), 2);
    EXPECT_EQ(u.ComAddr2->value(), 0);
    EXPECT_EQ(u.SampleTime->value(), 7);
    // The sample edit is shown only in replay mode.
    EXPECT_FALSE(u.SampleEdit->isVisible());
    EXPECT_EQ(u.DisplayMd->currentIndex(), 1);
    EXPECT_TRUE(u.MaxScale->isEnabled());

    // START records both into the file shown as chosen.
    ASSERT_TRUE(Start());
    form->StartBtClick();
    ASSERT_TRUE(LineFree());
    const auto file = OpenRecordFile(dir.filePath("kept.rec").toStdString());
    ASSERT_TRUE(file && file->Header);
    EXPECT_EQ(file->Total, 1);
    // The header holds address 2 in byte 1 and, in byte 10, the sample time 7 set before the
    // window was closed.
    EXPECT_EQ((*file->Header)[1], 2);
    EXPECT_EQ((*file->Header)[10], 7);

    // One click raises Save.
    QTest::mouseClick(u.SaveBt, Qt::LeftButton);
    EXPECT_FALSE(u.SaveBt->isChecked());
    EXPECT_FALSE(rec->RecSaveOn);
}

TEST_F(RecorderTest, StartClearsTheTextsOfAnEarlierRecording) {
    AddStation(1, 250);
    FaultSet silent;
    silent.Silent = true;
    AddStation(2, 300, silent);
    Addresses({1, 2});
    ASSERT_TRUE(Start());
    // Three sweeps fail station 2 three times, which is what puts "Err" in its slot.
    ASSERT_TRUE(Tick());
    ASSERT_TRUE(Tick());
    ASSERT_TRUE(Tick());
    ASSERT_EQ(form->Controls().PV1->text(), QStringLiteral("Err"));
    form->StartBtClick();
    ASSERT_TRUE(LineFree());

    // Device 2 is taken off the list.
    form->Controls().ComAddr1->setValue(0);
    ASSERT_TRUE(Start());
    // Device 2 is off the list, so its slot is blank, not the earlier "Err".
    EXPECT_TRUE(form->Controls().PV1->text().isEmpty());
    EXPECT_EQ(form->Controls().PV0->text(), QStringLiteral("25.0"));
    EXPECT_TRUE(form->Controls().ErrMess->text().isEmpty());
    form->StartBtClick();
    EXPECT_TRUE(LineFree());
}
}  // namespace
