// The tester panel of the main window, without a controller: its controls,
// the fields as each command kind wants them, and the frame they build.
#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <fstream>

#include "app/message_strings.h"
#include "tests/app/modal_watch.h"
#include "tests/app/tester_fixture.h"

namespace {
using TesterPanel = TesterTest;
}  // namespace

TEST_F(TesterPanel, ControlsAsLaidOut) {
    TMainForm& f = *form;
    EXPECT_TRUE(f.Controls().TESTPL->isHidden());
    f.Controls().TESTER1->trigger();
    EXPECT_FALSE(f.Controls().TESTPL->isHidden());
    EXPECT_FALSE(f.Controls().ToolBar1->isEnabled());

    // The caption is looked up by object name under TESTPL, so renaming the label in the form
    // breaks this lookup even if the text is unchanged.
    const auto* caption = f.Controls().TESTPL->findChild<QLabel*>("TestCaptionLb");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "SINGLE COMMAND TEST (HEX FORMAT)");

    // Each row gives an edit's object name, maximum length and UTF-8 tooltip. 32767 is QLineEdit's
    // default maximum length, so those rows check that no limit was set.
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
        auto* edit = f.Controls().TESTPL->findChild<QLineEdit*>(e.name);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->maxLength(), e.maxLength);
        EXPECT_EQ(edit->toolTip(), QString::fromUtf8(e.hint));
    }
    // SChkSum starts disabled. UserCmd holds 03 but stays hidden until User Define is chosen (kind
    // 5 in the next test).
    EXPECT_FALSE(f.Tester().SChkSum->isEnabled());
    EXPECT_EQ(f.Tester().UserCmd->text(), "03");
    EXPECT_TRUE(f.Tester().UserCmd->isHidden());
    EXPECT_TRUE(f.Tester().MutiWrBox->isHidden());
    EXPECT_EQ(f.Tester().MutiWrBox->title(), "MULTI-DATA CONTENT");
    EXPECT_NE(f.Tester().MutiWrBox->findChild<QLabel*>("MutiWrLb"), nullptr);
    EXPECT_EQ(f.Tester().MutiWrBox->findChild<QLabel*>("MutiWrLb")->text(), "DATA1-4           DATA 5-8");

    const QStringList items{"Read Register", "Write One Word", "Write Multi-Words",
                            "Read Bits",     "Write Bit",      "User Define"};
    ASSERT_EQ(f.Tester().SCmdBox->count(), items.size());
    for (int i = 0; i < items.size(); ++i) EXPECT_EQ(f.Tester().SCmdBox->itemText(i), items[i]);
    // No command kind is selected at start. That is why the frame is still empty at the start of
    // TheFieldsBuildTheFrameAsTheyChange.
    EXPECT_EQ(f.Tester().SCmdBox->currentIndex(), -1);

    const struct {
        const char* name;
        const char* text;
    } buttons[] = {{"SendBt", "Send"}, {"RSendBt", "Repeat"}, {"SClearBt", "Clear Result"}, {"SExitBt", "Close"}};
    for (const auto& b : buttons) {
        auto* button = f.Controls().TESTPL->findChild<QPushButton*>(b.name);
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->text(), b.text);
    }

    // The data edits: Tag is the word index, left column 0-3 and the right
    // column top to bottom Edit6, Edit7, Edit5, Edit8.
    const char* byTag[] = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit6", "Edit7", "Edit5", "Edit8"};
    // The loop index is the Tag, so byTag[6] is Edit5: the third field of the right column carries
    // word index 6.
    for (int tag = 0; tag < 8; ++tag) {
        SCOPED_TRACE(byTag[tag]);
        auto* edit = f.Tester().MutiWrBox->findChild<QLineEdit*>(byTag[tag]);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->property("Tag").toInt(), tag);
        EXPECT_EQ(edit->maxLength(), 4);
        // Tags 0-3 share Edit1's x and tags 4-7 share Edit6's x. This places the two columns.
        EXPECT_EQ(edit->x(), tag < 4 ? f.Tester().Edit1->x() : f.Tester().Edit6->x());
        // Within a column (tag % 4 > 0), each edit must sit below the one with the previous tag,
        // so tag order is top-to-bottom order.
        if (tag % 4 > 0) {
            EXPECT_GT(edit->y(), f.Tester().MutiWrBox->findChild<QLineEdit*>(byTag[tag - 1])->y());
        }
    }

    // Closing undoes what TESTER1 did: the panel hides again and ToolBar1 is re-enabled.
    f.Tester().SExitBt->click();
    EXPECT_TRUE(f.Controls().TESTPL->isHidden());
    EXPECT_TRUE(f.Controls().ToolBar1->isEnabled());
}

TEST_F(TesterPanel, TypedLettersTurnUpperCase) {
    for (QLineEdit* edit : {form->Tester().SCOMAddr, form->Tester().SFunc, form->Tester().Edit5, form->Tester().SendEdit}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        QTest::keyClicks(edit, "a1f");
        // SCOMAddr allows 2 characters, so "a1f" becomes "A1". SFunc and Edit5 allow 4 and
        // SendEdit is unlimited, so they keep "A1F".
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
        // QComboBox::setCurrentIndex does not emit activated, so the test emits it by hand to run
        // the panel's handler as a user pick would.
        form->Tester().SCmdBox->setCurrentIndex(k);
        emit form->Tester().SCmdBox->activated(k);
        EXPECT_EQ(form->Tester().DataLenLb->text(), kinds[k].caption);
        EXPECT_EQ(form->Tester().SDataLen->maxLength(), kinds[k].dataLenLength);
        // Each visibility is compared as "shown" against the table. Only User Define (k = 5) shows
        // UserCmd and hides the count label and field.
        EXPECT_EQ(!form->Tester().UserCmd->isHidden(), kinds[k].userCmd);
        EXPECT_EQ(!form->Tester().MutiWrBox->isHidden(), kinds[k].multiWords);
        EXPECT_EQ(!form->Tester().DataLenLb->isHidden(), kinds[k].dataLen);
        EXPECT_EQ(!form->Tester().SDataLen->isHidden(), kinds[k].dataLen);
    }
}

TEST_F(TesterPanel, TheFieldsBuildTheFrameAsTheyChange) {
    form->Tester().SCOMAddr->setText("1");
    form->Tester().SFunc->setText("1000");
    form->Tester().SDataLen->setText("2");
    EXPECT_TRUE(form->Tester().SendEdit->text().isEmpty());  // no command kind yet

    form->Tester().SCmdBox->setCurrentIndex(0);
    emit form->Tester().SCmdBox->activated(0);
    // ASCII check: 01+03+10+00+00+02 = 0x16, and 0x100 - 0x16 = 0xEA, which is also what SChkSum
    // shows.
    EXPECT_EQ(form->Tester().SendEdit->text(), ":010310000002EA");
    EXPECT_EQ(form->Tester().SChkSum->text(), "EA");

    // An emptied field leaves the frame as it was.
    form->Tester().SFunc->clear();
    // After SFunc is emptied, the previously built frame stays on screen.
    EXPECT_EQ(form->Tester().SendEdit->text(), ":010310000002EA");

    // The words of the data edits: padded, or empty when not hex.
    UseSettings(Com1Rtu9600);
    form->Tester().SFunc->setText("1000");
    form->Tester().SCmdBox->setCurrentIndex(2);
    emit form->Tester().SCmdBox->activated(2);
    form->Tester().SDataLen->setText("3");
    form->Tester().Edit1->setText("1234");
    // Under the RTU settings the text starts with a space instead of ':'. Count 3 gives byte count
    // 06, and the two data words not typed go out as 0000.
    EXPECT_EQ(form->Tester().SendEdit->text(), " 0110100000030612340000000000F6");
    EXPECT_EQ(form->Tester().SChkSum->text(), "00F6");
    form->Tester().Edit5->setText("7");
    // Edit5 has Tag 6, so its padded word lands in MultiWriteData[6]: "7" becomes "0007", while
    // "#" is not hex and leaves it empty.
    EXPECT_EQ(state.MultiWriteData[6], "0007");
    form->Tester().Edit5->setText("#");
    EXPECT_EQ(state.MultiWriteData[6], "");

    form->Tester().UserCmd->setText("17");
    form->Tester().SCmdBox->setCurrentIndex(5);
    emit form->Tester().SCmdBox->activated(5);
    form->Tester().Edit2->setText("2222");
    // User Define sends UserCmd 17 as the function code, then the address and the data words 1234
    // (still in Edit1) and 2222, with no count field.
    EXPECT_EQ(form->Tester().SendEdit->text(), " 01171000123422223859");
}

// A bad key is refused in the field itself; a count kept from another
// command kind that cannot be one leaves no frame, and says why in its place.
TEST_F(TesterPanel, AWriteMultiWordsCountIsRefusedInPlace) {
    Ui::TesterPanel& t = form->Tester();
    ModalWatch watch;
    form->ToolButton4Click();
    Compose(TesterCommand::WriteMultiWords, "01", "1000", "");
    t.Edit1->setText("1234");
    // Each refused key leaves the count field empty. Only eight data edits exist.
    for (const char* key : {"9", "B", "-"}) {
        QTest::keyClicks(t.SDataLen, key);
        EXPECT_EQ(t.SDataLen->text(), "") << key;
    }
    QTest::keyClicks(t.SDataLen, "2");
    // Count 02 gives byte count 04 and data 1234 0000. The bytes sum to 0x6D, and 0x100 - 0x6D =
    // 0x93.
    EXPECT_EQ(t.SendEdit->text(), ":011010000002041234000093");

    const int oneWord = static_cast<int>(TesterCommand::WriteOneWord);
    t.SCmdBox->setCurrentIndex(oneWord);
    emit t.SCmdBox->activated(oneWord);
    // SDataLen accepts 4 characters for Write One Word. 00FF then stays in the field after
    // switching to Write Multi-Words, where it cannot be a word count.
    t.SDataLen->setText("00FF");
    const int multi = static_cast<int>(TesterCommand::WriteMultiWords);
    t.SCmdBox->setCurrentIndex(multi);
    emit t.SCmdBox->activated(multi);
    EXPECT_EQ(t.SDataLen->text(), "00FF");
    // No frame and no checksum are built. MsgWordCountRange appears as the SendEdit placeholder in
    // their place.
    EXPECT_TRUE(t.SendEdit->text().isEmpty());
    EXPECT_TRUE(t.SChkSum->text().isEmpty());
    EXPECT_EQ(t.SendEdit->placeholderText(), QString::fromUtf8(MsgWordCountRange));
    // With no frame, Send neither claims the port from the arbiter nor opens ComPortMain.
    t.SendBt->click();
    EXPECT_EQ(arbiter.PortOwner(), OwnerFree);
    EXPECT_FALSE(form->ComPortMain.Open());

    t.SDataLen->setText("1");
    // A valid count clears the placeholder and builds the frame again: bytes sum to 0x6A, so the
    // check is 0x96.
    EXPECT_EQ(t.SendEdit->text(), ":01101000000102123496");
    EXPECT_TRUE(t.SendEdit->placeholderText().isEmpty());
    // Every refusal here happened inside the fields themselves; no modal window appeared.
    EXPECT_TRUE(watch.Windows.empty());
}

// The count or value typed stays when the command kind changes, and the
// frame asks for what the field shows.
TEST_F(TesterPanel, ChangingTheCommandKindKeepsWhatIsTyped) {
    Ui::TesterPanel& t = form->Tester();
    Compose(TesterCommand::WriteOneWord, "01", "1000", "00FF");
    // 01+06+10+00+00+FF = 0x116. Only the low byte 0x16 counts, giving EA. Read Register below
    // gives 0x13 and so ED.
    EXPECT_EQ(t.SendEdit->text(), ":0106100000FFEA");
    const int read = static_cast<int>(TesterCommand::ReadRegister);
    t.SCmdBox->setCurrentIndex(read);
    emit t.SCmdBox->activated(read);
    EXPECT_EQ(t.SDataLen->text(), "00FF");
    EXPECT_EQ(t.SendEdit->text(), ":0103100000FFED");

    // Shortened, the field takes the kind's own length again.
    t.SDataLen->setText("2");
    // Once the field is shorter than the new kind's limit, it takes Read Register's 1-character
    // limit again.
    EXPECT_EQ(t.SDataLen->maxLength(), 1);
    EXPECT_EQ(t.SendEdit->text(), ":010310000002EA");
}

TEST_F(TesterPanel, TabFollowsTheVisualOrder) {
    Ui::TesterPanel& t = form->Tester();
    form->ToolButton4Click();
    Compose(TesterCommand::WriteMultiWords, "01", "1000", "1");
    const QList<QWidget*> expected{t.SCOMAddr, t.SCmdBox, t.SFunc,    t.SDataLen, t.Edit1,   t.Edit2,
                                   t.Edit3,    t.Edit4,   t.Edit6,    t.Edit7,    t.Edit5,   t.Edit8,
                                   t.SendEdit, t.RcvEdit, t.SendBt,   t.RSendBt,  t.SClearBt, t.SExitBt};
    QList<QWidget*> order;
    // This walks the whole focus chain once around from SCOMAddr back to it. It keeps only widgets
    // inside TESTPL that are visible, enabled and reachable by Tab.
    QWidget* w = t.SCOMAddr;
    do {
        if (w->isVisibleTo(form->Controls().TESTPL) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            form->Controls().TESTPL->isAncestorOf(w))
            order << w;
        w = w->nextInFocusChain();
    } while (w != t.SCOMAddr);
    EXPECT_EQ(order, expected);
}

// A frame built for one framing never goes out in the other.
TEST_F(TesterPanel, TheFrameFollowsTheFramingInForce) {
    Ui::TesterPanel& t = form->Tester();
    form->SetRunSettingsWindow([] {});
    // The settings file is rewritten before each FormActivate, and the frame follows the framing
    // it names. Here it is ASCII, so the frame starts with ':'.
    std::ofstream(dir.filePath("RAVIR.$$$").toStdString()) << Com1Ascii9600;
    form->FormActivate();
    Compose(TesterCommand::ReadRegister, "01", "1000", "2");
    ASSERT_EQ(t.SendEdit->text(), ":010310000002EA");

    std::ofstream(dir.filePath("RAVIR.$$$").toStdString()) << Com1Rtu9600;
    form->FormActivate();
    // Switched to RTU, the same fields are rebuilt with a leading space and a four-digit check.
    EXPECT_EQ(t.SendEdit->text(), " 010310000002C0CB");
    EXPECT_EQ(t.SChkSum->text(), "C0CB");

    // A text with no fields behind it cannot be built again: it goes.
    t.SFunc->clear();
    std::ofstream(dir.filePath("RAVIR.$$$").toStdString()) << Com1Ascii9600;
    form->FormActivate();
    // With SFunc cleared the frame cannot be rebuilt for ASCII, so both the frame and its check
    // are emptied rather than left in RTU form.
    EXPECT_TRUE(t.SendEdit->text().isEmpty());
    EXPECT_TRUE(t.SChkSum->text().isEmpty());

    // Activations that change nothing leave a text typed by hand.
    QTest::keyClicks(t.SendEdit, ":0103");
    // Nothing has changed since the last activation, so the hand-typed ":0103" survives.
    form->FormActivate();
    EXPECT_EQ(t.SendEdit->text(), ":0103");
}

TEST_F(TesterPanel, TheTesterEntryFollowsTheLineHolder) {
    AddStation(FrameMode::Ascii);
    TComPort monitorPort;
    monitorPort.SetComNumber(1);
    // The monitor holds COM1 through the arbiter. Both tester entries must then refuse with
    // exactly one modal and keep the panel hidden.
    ASSERT_TRUE(arbiter.OpenFor(OwnerMonitor, monitorPort));
    for (QAction* entry : {form->Controls().TESTER1, form->Controls().ToolButton4}) {
        ModalWatch watch;
        entry->trigger();
        ASSERT_EQ(watch.Windows.size(), 1u);
        EXPECT_EQ(watch.Windows[0].Text, "COM Port In Use !!!");
        EXPECT_TRUE(form->Controls().TESTPL->isHidden());
    }
    arbiter.CloseFor(OwnerMonitor, monitorPort);

    // Held by the tester itself, the entry goes ahead.
    ComposeRead();
    // Sending makes the tester the port owner, which is the case where opening the panel is
    // allowed.
    form->Tester().SendBt->click();
    ASSERT_EQ(arbiter.PortOwner(), OwnerTester);
    ModalWatch watch;
    form->Controls().TESTER1->trigger();
    EXPECT_TRUE(watch.Windows.empty());
    EXPECT_FALSE(form->Controls().TESTPL->isHidden());
}

TEST_F(TesterPanel, TheCommandBoxItemsFollowTheWindowHeight) {
    const int designed = form->Tester().SCmdBox->property("ItemHeight").toInt();
    form->FormShow();
    ASSERT_GT(state.MainFormHeight, 0);
    // The height is multiplied before dividing so the integer division keeps precision. For
    // example, a design height of 20 with a window 700 high gives 14000 / 658 = 21.
    const int scaled = designed * state.MainFormHeight / 658;
    EXPECT_EQ(form->Tester().SCmdBox->property("ItemHeight").toInt(), scaled);
    for (int i = 0; i < form->Tester().SCmdBox->count(); ++i)
        EXPECT_EQ(form->Tester().SCmdBox->itemData(i, Qt::SizeHintRole).toSize().height(), scaled);
}
