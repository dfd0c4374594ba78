// The tester panel of the main window, without a controller: its controls,
// the fields as each command kind wants them, and the frame they build.
#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include "app/message_strings.h"
#include "tests/app/modal_watch.h"
#include "tests/app/tester_fixture.h"

namespace {
using TesterPanel = TesterTest;
}  // namespace

TEST_F(TesterPanel, ControlsAsLaidOut) {
    TMainForm& f = *form;
    EXPECT_TRUE(f.TESTPL->isHidden());
    f.TESTER1->trigger();
    EXPECT_FALSE(f.TESTPL->isHidden());
    EXPECT_FALSE(f.ToolBar1->isEnabled());

    const auto* caption = f.TESTPL->findChild<QLabel*>("TestCaptionLb");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "SINGLE COMMAND TEST (HEX FORMAT)");

    const struct {
        const char* name;
        int maxLength;
        const char* hint;
    } edits[] = {
        {"SCOMAddr", 2, "設定站號"},
        {"UserCmd", 2, "使用者自行輸入讀寫命令"},
        {"SFunc", 4, "暫存器位址"},
        {"SDataLen", 1, "資料長度或內容"},
        {"SChkSum", 32767, "檢查碼,根據通訊格式設定自行產生"},
        {"SendEdit", 32767, "要由電腦傳送的字串,可修改但不會計算檢查碼"},
        {"RcvEdit", 32767, ""},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        auto* edit = f.TESTPL->findChild<QLineEdit*>(e.name);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->maxLength(), e.maxLength);
        EXPECT_EQ(edit->toolTip(), QString::fromUtf8(e.hint));
    }
    EXPECT_FALSE(f.SChkSum->isEnabled());
    EXPECT_EQ(f.UserCmd->text(), "03");
    EXPECT_TRUE(f.UserCmd->isHidden());
    EXPECT_TRUE(f.MutiWrBox->isHidden());
    EXPECT_EQ(f.MutiWrBox->title(), "MULTI-DATA CONTENT");
    EXPECT_NE(f.MutiWrBox->findChild<QLabel*>("MutiWrLb"), nullptr);
    EXPECT_EQ(f.MutiWrBox->findChild<QLabel*>("MutiWrLb")->text(), "DATA1-4           DATA 5-8");

    const QStringList items{"Read Register", "Write One Word", "Write Multi-Words",
                            "Read Bits",     "Write Bit",      "User Define"};
    ASSERT_EQ(f.SCmdBox->count(), items.size());
    for (int i = 0; i < items.size(); ++i) EXPECT_EQ(f.SCmdBox->itemText(i), items[i]);
    EXPECT_EQ(f.SCmdBox->currentIndex(), -1);

    const struct {
        const char* name;
        const char* text;
    } buttons[] = {{"SendBt", "Send"}, {"RSendBt", "Repeat"}, {"SClearBt", "Clear Result"}, {"SExitBt", "Close"}};
    for (const auto& b : buttons) {
        auto* button = f.TESTPL->findChild<QPushButton*>(b.name);
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->text(), b.text);
    }

    // The data edits: Tag is the word index, left column 0-3 and the right
    // column top to bottom Edit6, Edit7, Edit5, Edit8.
    const char* byTag[] = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit6", "Edit7", "Edit5", "Edit8"};
    for (int tag = 0; tag < 8; ++tag) {
        SCOPED_TRACE(byTag[tag]);
        auto* edit = f.MutiWrBox->findChild<QLineEdit*>(byTag[tag]);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->property("Tag").toInt(), tag);
        EXPECT_EQ(edit->maxLength(), 4);
        EXPECT_EQ(edit->x(), tag < 4 ? f.Edit1->x() : f.Edit6->x());
        if (tag % 4 > 0) {
            EXPECT_GT(edit->y(), f.MutiWrBox->findChild<QLineEdit*>(byTag[tag - 1])->y());
        }
    }

    f.SExitBt->click();
    EXPECT_TRUE(f.TESTPL->isHidden());
    EXPECT_TRUE(f.ToolBar1->isEnabled());
}

TEST_F(TesterPanel, TypedLettersTurnUpperCase) {
    for (QLineEdit* edit : {form->SCOMAddr, form->SFunc, form->Edit5, form->SendEdit}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        QTest::keyClicks(edit, "a1f");
        EXPECT_EQ(edit->text(), edit->maxLength() == 2 ? "A1" : "A1F");
    }
}

TEST_F(TesterPanel, EachCommandKindShowsItsFields) {
    const struct {
        const char* caption;
        int dataLenLength;
        bool userCmd, multiWords, dataLen;
    } kinds[] = {
        {"WORD COUNT", 1, false, false, true}, {"WRITE DATA", 4, false, false, true},
        {"WORD COUNT", 1, false, true, true},  {"BIT COUNT", 2, false, false, true},
        {"CONTENT", 1, false, false, true},    {"DATA", 1, true, true, false},
    };
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        form->SCmdBox->setCurrentIndex(k);
        emit form->SCmdBox->activated(k);
        EXPECT_EQ(form->DataLenLb->text(), kinds[k].caption);
        EXPECT_EQ(form->SDataLen->maxLength(), kinds[k].dataLenLength);
        EXPECT_EQ(!form->UserCmd->isHidden(), kinds[k].userCmd);
        EXPECT_EQ(!form->MutiWrBox->isHidden(), kinds[k].multiWords);
        EXPECT_EQ(!form->DataLenLb->isHidden(), kinds[k].dataLen);
        EXPECT_EQ(!form->SDataLen->isHidden(), kinds[k].dataLen);
    }
}

TEST_F(TesterPanel, TheFieldsBuildTheFrameAsTheyChange) {
    form->SCOMAddr->setText("1");
    form->SFunc->setText("1000");
    form->SDataLen->setText("2");
    EXPECT_TRUE(form->SendEdit->text().isEmpty());  // no command kind yet

    form->SCmdBox->setCurrentIndex(0);
    emit form->SCmdBox->activated(0);
    EXPECT_EQ(form->SendEdit->text(), ":010310000002EA");
    EXPECT_EQ(form->SChkSum->text(), "EA");

    // An emptied field leaves the frame as it was.
    form->SFunc->clear();
    EXPECT_EQ(form->SendEdit->text(), ":010310000002EA");

    // The words of the data edits: padded, or empty when not hex.
    UseSettings(Com1Rtu9600);
    form->SFunc->setText("1000");
    form->SCmdBox->setCurrentIndex(2);
    emit form->SCmdBox->activated(2);
    form->SDataLen->setText("3");
    form->Edit1->setText("1234");
    EXPECT_EQ(form->SendEdit->text(), " 0110100000030612340000000000F6");
    EXPECT_EQ(form->SChkSum->text(), "00F6");
    form->Edit5->setText("7");
    EXPECT_EQ(state.MultiWriteData[6], "0007");
    form->Edit5->setText("#");
    EXPECT_EQ(state.MultiWriteData[6], "");

    form->UserCmd->setText("17");
    form->SCmdBox->setCurrentIndex(5);
    emit form->SCmdBox->activated(5);
    form->Edit2->setText("2222");
    EXPECT_EQ(form->SendEdit->text(), " 01171000123422223859");
}

TEST_F(TesterPanel, AWriteMultiWordsCountBeyondTheDataEditsIsRefusedOnce) {
    form->ToolButton4Click();
    Compose(TesterCommand::WriteMultiWords, "01", "1000", "2");
    form->Edit1->setText("1234");
    ASSERT_FALSE(form->SendEdit->text().isEmpty());

    ModalWatch watch;
    form->SDataLen->setText("9");
    ASSERT_EQ(watch.Windows.size(), 1u);
    EXPECT_EQ(watch.Windows[0].Text, QString::fromUtf8(MsgWordCountRange));
    EXPECT_TRUE(form->SendEdit->text().isEmpty());
    EXPECT_TRUE(form->SChkSum->text().isEmpty());

    // Not again at each change of another field; again for a new refusal.
    form->Edit2->setText("5678");
    EXPECT_EQ(watch.Windows.size(), 1u);
    form->SDataLen->setText("2");
    EXPECT_EQ(form->SendEdit->text(), ":0110100000020412345678C5");
    form->SDataLen->setText("B");
    EXPECT_EQ(watch.Windows.size(), 2u);

    // Send has nothing to send.
    form->SendBt->click();
    EXPECT_EQ(arbiter.PortOwner(), OwnerFree);
    EXPECT_FALSE(form->ComPortMain.Open());
}

TEST_F(TesterPanel, TheTesterEntryFollowsTheLineHolder) {
    AddStation(FrameMode::Ascii);
    TComPort monitorPort;
    monitorPort.SetComNumber(1);
    ASSERT_TRUE(arbiter.OpenFor(OwnerMonitor, monitorPort));
    for (QAction* entry : {form->TESTER1, form->ToolButton4}) {
        ModalWatch watch;
        entry->trigger();
        ASSERT_EQ(watch.Windows.size(), 1u);
        EXPECT_EQ(watch.Windows[0].Text, "COM Port In Use !!!");
        EXPECT_TRUE(form->TESTPL->isHidden());
    }
    arbiter.CloseFor(OwnerMonitor, monitorPort);

    // Held by the tester itself, the entry goes ahead.
    ComposeRead();
    form->SendBt->click();
    ASSERT_EQ(arbiter.PortOwner(), OwnerTester);
    ModalWatch watch;
    form->TESTER1->trigger();
    EXPECT_TRUE(watch.Windows.empty());
    EXPECT_FALSE(form->TESTPL->isHidden());
}

TEST_F(TesterPanel, TheCommandBoxItemsFollowTheWindowHeight) {
    const int designed = form->SCmdBox->property("ItemHeight").toInt();
    form->FormShow();
    ASSERT_GT(state.MainFormHeight, 0);
    const int scaled = designed * state.MainFormHeight / 658;
    EXPECT_EQ(form->SCmdBox->property("ItemHeight").toInt(), scaled);
    for (int i = 0; i < form->SCmdBox->count(); ++i)
        EXPECT_EQ(form->SCmdBox->itemData(i, Qt::SizeHintRole).toSize().height(), scaled);
}
