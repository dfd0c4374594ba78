// A recorder killed in the middle of a recording: what it recorded is in the
// file the user chose, and the program's own reader takes it.
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "sim/sim_bus.h"
#include "sim/tcsim_options.h"
#include "tests/support/event_loop.h"
#include "tools/recorder/record_reader.h"

namespace {
// COM1 at 9600 baud, 8N1, RTU.
constexpr int Com1Rtu9600 = 0x1A2;

// Each pass, once with a binary name and once with a CSV name, builds its own bus, directory and
// recorder process, so the two formats share nothing.
TEST(RecorderKilled, EverySweepBeforeTheKillIsInTheChosenFile) {
    for (const char* name : {"killed.rec", "killed.csv"}) {
        SCOPED_TRACE(name);
        SimBus bus;
        // Station 2's PV 0xFFF1 read as a signed 16-bit word is -15, which is what the reader must
        // give back.
        for (const auto& [station, pv] : {std::pair<uint8_t, uint16_t>{1, 250}, {2, 0xFFF1}}) {
            StationOptions options;
            options.Address = station;
            options.Format.Mode = FrameMode::Rtu;
            options.Registers = {{0x4700, pv}};
            bus.AddStation(MakeStation(options));
        }
        bus.Start();
        QTemporaryDir dir;
        const std::filesystem::path path = dir.filePath(QString::fromLatin1(name)).toStdString();

        QProcess recorder;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child process opens COM1 through this variable, so here COM1 is the simulated bus's
        // slave end.
        environment.insert(QStringLiteral("TCCOMM_PORTS"), QString::fromStdString("1=" + bus.SlavePath()));
        recorder.setProcessEnvironment(environment);
        recorder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        recorder.start(QStringLiteral(RECORDER_DRIVER),
                       {QString::number(Com1Rtu9600), QString::fromStdString(path.string()), "1", "2"});
        ASSERT_TRUE(recorder.waitForStarted());
        // Reads the file while the recorder still writes it, and stops at three records or when
        // the recorder ends early, within 60 s.
        const bool recorded = PumpUntil(
            [&] {
                const auto file = OpenRecordFile(path);
                return (file && file->Total >= 3) || recorder.state() == QProcess::NotRunning;
            },
            std::chrono::seconds(60));
        // Killed before the asserts, so a failed assert returns without leaving the recorder
        // running.
        recorder.kill();
        recorder.waitForFinished();
        ASSERT_TRUE(recorded);
        EXPECT_EQ(recorder.exitStatus(), QProcess::CrashExit);

        const auto file = OpenRecordFile(path);
        ASSERT_TRUE(file && file->Header);
        // Bytes 0 and 1 of the header hold the station addresses given on the command line, in
        // that order.
        EXPECT_EQ((*file->Header)[0], 1);
        EXPECT_EQ((*file->Header)[1], 2);
        EXPECT_EQ((*file->Header)[10], 0);
        ASSERT_GE(file->Total, 3);
        auto cache = std::make_unique<ReplayCache>();
        // Loads records 0 to Total into the cache, where Values[device][record] is the decoded
        // value.
        ASSERT_TRUE(LoadRecords(*file, 0, file->Total, *cache));
        for (int i = 0; i < file->Total; ++i) {
            EXPECT_EQ(cache->Values[0][static_cast<size_t>(i)], 250) << i;
            EXPECT_EQ(cache->Values[1][static_cast<size_t>(i)], -15) << i;
        }
        // Nothing else: no temporary beside it.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QString::fromLatin1(name)});
    }
}
}  // namespace
