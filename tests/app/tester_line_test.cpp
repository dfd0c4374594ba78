// The tester on a line whose controller answers late, in pieces or not at
// all: it shows what comes, keeps its pace, and never shows one request's
// answer under another.
#include <QPushButton>
#include <QTimer>

#include <chrono>

#include "app/message_strings.h"
#include "tests/app/tester_fixture.h"
#include "tests/support/quiet_before.h"

using namespace std::chrono_literals;
using std::chrono::steady_clock;

namespace {
const QString Timeout = QString::fromUtf8(MsgReceivedDataTimeout);
// Station 1's answer to reading one register from 0x1000.
constexpr char OneWordAnswer[] = ":010302006496";

using TesterLine = TesterTest;

// Station 1 in RTU on a line paced at 9600 8N1 with a byte of noise every
// 50 ms; the read composed and every exchange on the line kept. Frames are
// asked for just as a byte has come: one that does not wait the silence is
// seen at once.
class NoisyTesterLine : public TesterTest {
protected:
    NoisyTesterLine() {
        UseSettings(Com1Rtu9600);
        AddStation(FrameMode::Rtu);
        bus.Line().Pace(8, ParityMode::None);
        bus.SetLineNoise(std::string(1, '\0'), 50ms);
        ComposeRead();
        bus.Line().RecordExchanges(true);
    }

    // Every request on the line after the first started 3.5 characters
    // after the last byte on it; or else it was held that long since it was
    // asked for, the longest a frame waits, which a busy machine may make
    // it wait into the next byte. The first went as the port opened, at no
    // chosen moment.
    void ExpectEachWaitedTheSilence() {
        const std::vector<LineExchange> line = bus.Line().Exchanges();
        const std::vector<LineExchange::Time> noise = bus.Line().StrayTimes();
        for (size_t i = 1; i < line.size(); ++i) {
            const auto quiet = QuietBefore(line, noise, i);
            if (quiet >= RtuSilenceAt9600) continue;
            steady_clock::time_point ask{};
            for (const steady_clock::time_point a : asked)
                if (a <= line[i].RequestSeen) ask = std::max(ask, a);
            EXPECT_GE(line[i].RequestSeen - ask, RtuSilenceAt9600 - 1ms)
                << "request " << i << ", quiet before it "
                << std::chrono::duration_cast<std::chrono::microseconds>(quiet).count() << " us";
        }
    }

    // When each tick came.
    std::vector<steady_clock::time_point> asked;
};

// The shown answer has a byte of station 1's answer: its first.
bool AnswerBegun(const QString& Shown) {
    for (qsizetype i = 0; i + 1 < Shown.size(); i += 2)
        if (Shown.mid(i, 2) == "01") return true;
    return false;
}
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
    pieces.Delay = 700ms;
    pieces.Chunks = {3, 3};
    pieces.ChunkPause = 500ms;  // the answer comes from 0.7 s to 1.7 s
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

// A tick that comes just as a byte has come sends a frame that starts 3.5
// characters after it. The noise keeps each answer coming (an RTU answer
// ends only by a long quiet), so a tick is held once and sends at the next.
TEST_F(NoisyTesterLine, RepeatFramesStartThreeAndAHalfCharactersAfterTheLastByteOnTheLine) {
    form->Tester().RSendBt->click();
    // The ticks come from the test, each as a byte has just been shown,
    // once the answer to the frame before has begun.
    form->Timer1->stop();
    auto last = steady_clock::now();
    const auto tick = [&](const QString& Shown) {
        if (steady_clock::now() - last < 100ms || !AnswerBegun(Shown)) return;
        last = steady_clock::now();
        QTimer::singleShot(0, form.get(), [&] {
            asked.push_back(steady_clock::now());
            form->Timer1Timer();
        });
    };
    const auto ticks = QObject::connect(form->Tester().RcvEdit, &QLineEdit::textChanged, form.get(), tick);
    EXPECT_TRUE(PumpUntil([&] { return bus.Line().ExchangeCount() >= 11; }, 20s));
    QObject::disconnect(ticks);
    form->Tester().RSendBt->click();
    // The answer under way ends once the line falls quiet.
    bus.SetLineNoise({}, 0ms);
    EXPECT_TRUE(LineFree());
    ExpectEachWaitedTheSilence();
}
