// The tester on a line whose controller answers late, in pieces or not at
// all: it shows what comes, keeps its pace, and never shows one request's
// answer under another.
#include <QPushButton>
#include <QTimer>

#include <chrono>

#include "app/message_strings.h"
#include "tests/app/tester_fixture.h"

using namespace std::chrono_literals;

namespace {
const QString Timeout = QString::fromUtf8(MsgReceivedDataTimeout);
// Station 1's answer to reading one register from 0x1000.
constexpr char OneWordAnswer[] = ":010302006496";

using TesterLine = TesterTest;
}  // namespace

// A raw tool: an answer that comes after its time-out is shown as it came.
TEST_F(TesterLine, RepeatShowsAnAnswerThatComesAfterItsTimeOut) {
    FaultSet late;
    late.Delay = 1200ms;
    AddStation(FrameMode::Ascii, late);
    ComposeRead();
    form->Tester().RSendBt->click();
    ASSERT_TRUE(Shows(Timeout));
    EXPECT_TRUE(Shows(AsciiAnswer));
    form->Tester().RSendBt->click();
    EXPECT_TRUE(LineFree());
}

// A silent controller gets a frame at every tick: no guard holds a frame
// sent again.
TEST_F(TesterLine, RepeatSendsAtEveryTickToASilentController) {
    FaultSet silent;
    silent.Silent = true;
    AddStation(FrameMode::Ascii, silent);
    ComposeRead();
    const auto start = std::chrono::steady_clock::now();
    form->Tester().RSendBt->click();
    // At 0, 1.5, 3, 4.5, 6 and 7.5 s.
    PumpFor(8200ms - std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start));
    EXPECT_GE(bus.Log().Records().size(), 6u);
    form->Tester().RSendBt->click();
    EXPECT_TRUE(LineFree());
}

// A tick that comes while an answer is still coming holds its frame until
// the answer has ended.
TEST_F(TesterLine, RepeatNeverSendsIntoAnAnswerStillComing) {
    FaultSet pieces;
    pieces.Delay = 1000ms;
    pieces.Chunks = {3, 3};
    pieces.ChunkPause = 400ms;  // the answer comes from 1.0 s to 1.8 s
    AddStation(FrameMode::Rtu, pieces);
    UseSettings(Com1Rtu9600);
    ComposeRead();
    QStringList shown;
    QObject::connect(form->Tester().RcvEdit, &QLineEdit::textChanged, [&](const QString& t) { shown << t; });
    form->Tester().RSendBt->click();
    ASSERT_TRUE(PumpUntil([&] { return bus.Log().Records().size() >= 2; }));
    form->Tester().RSendBt->click();
    // The whole answer was shown before the next frame cleared it.
    EXPECT_TRUE(shown.contains(RtuAnswer)) << shown.join(" | ").toStdString();
    EXPECT_TRUE(LineFree());
}

// The late answer to a single Send that timed out is not shown under the
// next Send, pressed at once: the line's guard outlives the port's close.
TEST_F(TesterLine, ASingleSendsLateAnswerIsNeverShownUnderTheNextSend) {
    AddStation(FrameMode::Ascii);
    bus.Edit(1, [](Station& s) { s.Faults().LateAnswer = FaultSet::LateOnce{0x1000, 1200ms}; });
    ComposeRead();
    form->Tester().SendBt->click();
    ASSERT_TRUE(Shows(Timeout));
    ASSERT_TRUE(LineFree());
    // Another request at once: one register.
    form->Tester().SDataLen->setText("1");
    form->Tester().SendBt->click();
    ASSERT_TRUE(PumpUntil([&] { return bus.Log().Records().size() >= 2 && arbiter.Free(); }));
    EXPECT_EQ(form->Tester().RcvEdit->text(), OneWordAnswer);
    EXPECT_TRUE(LineFree());
}
