// A model 'C''s security against tcsim, the program a person runs: a level
// picked in the monitor locks what it locks, as an independent master on
// the line then sees, and the keys with the password unlock it again.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/security_keys.h"
#include "tests/monitor/monitor_on_tcsim.h"

namespace {
using tcsim_line::Master;

constexpr uint16_t SecurityWord = 0x4751, SetValue = 0x4701, PBand = 0x470C;
// "Unlock All", "PV,SV" and "All Lock" in the list of levels.
constexpr int UnlockAll = 0, PvSv = 2, AllLock = 3;

class SecurityOnTcsim : public MonitorOnTcsim {
protected:
    // A level picked with a click on its button's circle; a level that
    // wants its key gets it in the password dialog.
    void PickLevel(int Level, bool WithKey) {
        auto* item = Control<QRadioButton>(("SLevelItem" + std::to_string(Level)).c_str());
        QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(item->height() / 2, item->height() / 2));
        if (!WithKey) return;
        auto* dialog = Control<QDialog>("KRVPassword");
        ASSERT_TRUE(PumpUntil([&] { return dialog->isVisible(); }));
        QTest::keyClicks(Control<QLineEdit>("PassEdit1"), QString::number(SimSecurityKey, 16));
        QTest::mouseClick(Control<QPushButton>("PassBt"), Qt::LeftButton);
    }
    // The level the controller reports, once the monitor has read it.
    void AwaitState(int State) {
        ASSERT_TRUE(PumpUntil([&] { return state.SecurityState[0] == State && !state.SecurityWrite; }));
    }

    // What the controller answers an independent master: taken (its own
    // function back) or refused with the exception.
    void ExpectAnswers(const std::vector<Pdu>& Taken, const std::vector<Pdu>& Refused) {
        Master master(path);
        for (const Pdu& p : Taken) {
            const auto answer = master.Ask(p);
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->Function, p.Function) << testing::PrintToString(p.Data);
        }
        for (const Pdu& p : Refused)
            EXPECT_EQ(master.Ask(p), ExceptionPdu(p.Function, modbus_error::IllegalValue))
                << testing::PrintToString(p.Data);
    }
};
}  // namespace

TEST_F(SecurityOnTcsim, ALevelPickedLocksWhatItLocksAndTheKeyUnlocksIt) {
    // Unlocked, with its three keys on.
    Serve('C', {"--reg", "4751=47"});
    const Pdu readPvSv = Master::Read(0x4700, 2), readPage = Master::Read(0x4710, 8), readImage = Master::Read(0x474C);
    const Pdu writeSv = Master::Write(SetValue, 412), writePb = Master::Write(PBand, 300);
    const Pdu writeWord = Master::Write(SecurityWord, 0x47);

    Connect();
    PickLevel(AllLock, false);
    AwaitState(1);
    Close();
    ExpectAnswers({readPvSv}, {readPage, readImage, writeSv, writePb, writeWord});

    Connect();
    PickLevel(PvSv, true);
    AwaitState(2);
    Close();
    ExpectAnswers({readPvSv, Master::Write(SetValue, 333)}, {readPage, writePb, writeWord});

    Connect();
    PickLevel(UnlockAll, true);
    AwaitState(8);
    ASSERT_TRUE(PumpUntil([&] { return PageRead(state); }));
    Enter("SV", "41.2");
    Close();
    const auto now = Master(path).ReadAll({{SetValue, 1}, {SecurityWord, 1}});
    EXPECT_EQ(now.at(SetValue), 412);
    EXPECT_EQ(now.at(SecurityWord), 0x47);
    ExpectAnswers({readPage, readImage, writePb}, {writeWord});
}
