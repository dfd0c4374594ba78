// The recorder on lines that misbehave, end to end through the real serial
// layer: stray bytes on the line, and a late answer that must not be taken
// for the request after it.
#include <QLineEdit>
#include <QTimer>

#include <chrono>
#include <string>
#include <tuple>

#include "tests/support/fake_clock.h"
#include "tests/support/line_disturbance.h"
#include "tests/tools/recorder_fixture.h"
#include "tools/recorder/record_format.h"
#include "tools/tools_constants.h"

namespace {
using namespace std::chrono_literals;

constexpr uint16_t PvOne = 250;
constexpr uint16_t PvTwo = 0xFF38;  // -20.0

std::string Word(uint16_t W) { return std::string{static_cast<char>(W >> 8), static_cast<char>(W & 0xFF)}; }

// The layer's clock stands still, so no reply times out: every request must
// be answered and its answer taken, however busy the machine.
class DisturbedRecorder : public RecorderTest,
                          public testing::WithParamInterface<std::tuple<CommMode, LineDisturbance>> {
protected:
    TFakeClock clock;
};

TEST_P(DisturbedRecorder, EverySweepTakesEachStationsValueAndNoDeviceIsDropped) {
    const auto& [mode, disturbance] = GetParam();
    UseSettings(mode == CommMode::Rtu ? Com1Rtu9600 : Com1Ascii9600);
    disturbance.Apply(bus);
    AddStation(1, PvOne);
    AddStation(2, PvTwo);
    Addresses({1, 2});
    RecordInto("disturbed.rec");
    form->StartBtClick();
    ASSERT_TRUE(rec->RecRecording);
    // The sweeps follow each other as fast as they go, for long enough that
    // bytes of noise fall among them.
    form->Timer1.setInterval(1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(PumpUntil([&] {
        return !rec->RecRecording || (rec->RecSampleCount >= 20 && std::chrono::steady_clock::now() - start >= 1500ms);
    }));
    ASSERT_TRUE(rec->RecRecording) << form->Controls().ErrMess->text().toStdString();
    form->StartBtClick();
    ASSERT_TRUE(LineFree());

    EXPECT_TRUE(form->Controls().ErrMess->text().isEmpty()) << form->Controls().ErrMess->text().toStdString();
    EXPECT_EQ(rec->RecFailCount, (std::array<int, RecDevices>{}));
    EXPECT_EQ(rec->RecDroppedAt, (std::array<int, RecDevices>{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
    ExpectRounds(Asked(), 2, 40);
    // Every record holds both stations' values.
    const std::string file = FileBytes("disturbed.rec");
    ASSERT_EQ(file.size(), RecordHeaderSize + static_cast<size_t>(rec->RecSampleCount) * RecordSampleSize);
    for (size_t at = RecordHeaderSize; at < file.size(); at += RecordSampleSize)
        ASSERT_EQ(file.substr(at, 4), Word(PvOne) + Word(PvTwo)) << "record " << (at - RecordHeaderSize) / RecordSampleSize;
}

INSTANTIATE_TEST_SUITE_P(Lines, DisturbedRecorder,
                         testing::Combine(testing::ValuesIn(kFramings), testing::ValuesIn(kLineDisturbances)),
                         FramingAndDisturbanceName());

// Station 1 answers a read after its time-out, while the request after it
// is due: the answer is kept off that request. ASCII, where the time-out
// leaves room on both sides of the late answer.
struct LateCase {
    const char* Name;
    // Sweeps in which station 1 answers with a bad checksum first: the
    // third failure drops it, and station 2 is asked next.
    int BadBefore;
    FaultSet::LateOnce Late;
    // Station 1's time to answer: one answered late also answers the copies
    // sent again meanwhile, each this much after the one before.
    std::chrono::milliseconds Delay;
};

void PrintTo(const LateCase& C, std::ostream* Os) { *Os << C.Name; }

// The late answer comes 1.2 s after its request, while the guard after its
// time-out holds; or 2 s after it, once two copies have gone and the second
// has taken it, and the copies' answers come after the guard of the last
// time-out.
const LateCase kLateCases[] = {
    {"AnotherStationAskedAfterATimeOut", 2, {RecPvRegister, 1200ms}, 0ms},
    {"TheCopiesSentAgainAnsweredToo", 0, {RecPvRegister, 1300ms}, 700ms},
};

class LateAnswer : public RecorderTest, public testing::WithParamInterface<LateCase> {};

TEST_P(LateAnswer, IsNeverTakenForAnotherStationsRequest) {
    const LateCase& c = GetParam();
    UseSettings(Com1Ascii9600);
    FaultSet one;
    one.BadChecksum = c.BadBefore > 0;
    one.Delay = c.Delay;
    AddStation(1, PvOne, one);
    AddStation(2, PvTwo);
    Addresses({1, 2});
    const auto late = [&] {
        bus.Edit(1, [&](Station& s) {
            s.Faults().BadChecksum = false;
            s.Faults().LateAnswer = c.Late;
        });
    };
    if (c.BadBefore == 0) late();
    ASSERT_TRUE(Start());
    for (int i = 1; i < c.BadBefore; ++i) ASSERT_TRUE(Tick());
    if (c.BadBefore > 0) {
        late();
        ASSERT_TRUE(Tick());
    }
    const std::string timedOut = "DEVICE 1 Received data time out error";
    ASSERT_EQ(form->Controls().ErrMess->text().toStdString(), timedOut);
    ASSERT_EQ(rec->RecSampleCount, 0);
    // The next requests go at the next ticks, while the late answer is due.
    for (int i = 0; i < 2 && rec->RecSampleCount == 0; ++i) ASSERT_TRUE(Tick());

    EXPECT_EQ(rec->RecSampleCount, 1);
    EXPECT_EQ(rec->RecRing[1][0], static_cast<int16_t>(PvTwo));
    EXPECT_EQ(rec->RecFailCount[1], 0);
    EXPECT_EQ(form->Controls().ErrMess->text().toStdString(), timedOut);
    if (c.BadBefore == 0) {
        EXPECT_EQ(rec->RecRing[0][0], PvOne);
    }
    form->StartBtClick();
    EXPECT_TRUE(LineFree());
}

INSTANTIATE_TEST_SUITE_P(Cases, LateAnswer, testing::ValuesIn(kLateCases),
                         [](const testing::TestParamInfo<LateCase>& I) { return std::string(I.param.Name); });
}  // namespace
