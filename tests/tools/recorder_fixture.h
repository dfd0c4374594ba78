#pragma once
// The recorder window over the main window's second port, with COM1 on a
// simulated line, on the offscreen platform. The sample time is long, so
// each next sweep is started by calling Timer1Timer, as its tick would;
// tests of the sweep timer itself let it run.
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/tools/modal_answer.h"
#include "tests/tools/second_port_rig.h"
#include "tools/recorder/recorder_form.h"
#include "ui_recorder_form.h"

// COM1 at 2400 baud, 8N1, RTU.
inline constexpr int32_t Com1Rtu2400 = 0x182;

class RecorderTest : public SecondPortRig {
protected:
    RecorderTest() {
        UseSettings(Com1Rtu9600);
        form = MakeForm();
    }

    std::unique_ptr<TPRecord> MakeForm() {
        auto f = std::make_unique<TPRecord>(Links(), *rec, main.get());
        f->Controls().SampleTime->setValue(99);
        return f;
    }

    FrameMode Framing() const {
        return state.Settings.CommMode == CommMode::Rtu ? FrameMode::Rtu : FrameMode::Ascii;
    }

    // A station on the line in the framing and at the bit rate in force,
    // its PV at Pv tenths.
    void AddStation(uint8_t Address, uint16_t Pv, const FaultSet& Faults = {}) {
        StationOptions options;
        options.Address = Address;
        options.Format.Mode = Framing();
        options.Format.Baud = static_cast<uint32_t>(state.Settings.BaudRate);
        options.Registers = {{0x4700, Pv}};
        options.Faults = Faults;
        bus.AddStation(MakeStation(options));
        bus.Start();
    }

    // The address boxes of devices 1-10.
    void Addresses(std::initializer_list<int> Stations) {
        int d = 0;
        for (const int a : Stations) form->findChild<QSpinBox*>(QStringLiteral("ComAddr%1").arg(d++))->setValue(a);
    }

    // Chooses the file to record into as the user does.
    void ChooseSaveFile(const char* Name) {
        FileDialogAnswer answer(dir.filePath(QString::fromLatin1(Name)));
        form->Controls().SaveBt->setChecked(true);
        form->SaveBtClick();
        ASSERT_EQ(answer.Answered, 1);
        ASSERT_TRUE(rec->RecSaveOn);
    }

    void RecordInto(const std::string& Name) {
        rec->RecFilePath = dir.filePath(QString::fromStdString(Name)).toStdString();
        rec->RecSaveOn = true;
        rec->RecFileWritten = false;
    }

    // The exchanges that were started have ended: a sweep completed or a
    // device failed (no reply awaited, no RTU gap before the next request).
    bool Settled() {
        return PumpUntil([&] { return !form->SweepRunning(); });
    }
    bool Start() {
        form->StartBtClick();
        return Settled();
    }
    bool Tick() {
        form->Timer1Timer();
        return Settled();
    }

    // The stations asked, in order.
    std::vector<int> Asked() const {
        std::vector<int> stations;
        for (const RequestRecord& r : bus.Log().Records()) stations.push_back(r.Station);
        return stations;
    }

    std::string FileBytes(const std::string& Name) const {
        std::ifstream in(dir.filePath(QString::fromStdString(Name)).toStdString(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::unique_ptr<RecorderState> rec = std::make_unique<RecorderState>();
    std::unique_ptr<TPRecord> form;
};

// The stations asked go round in order, none asked twice in a row: every
// request was answered where it was meant to be.
inline void ExpectRounds(const std::vector<int>& Asked, int Stations, size_t LeastRequests) {
    ASSERT_GE(Asked.size(), LeastRequests);
    for (size_t i = 0; i < Asked.size(); ++i) ASSERT_EQ(Asked[i], static_cast<int>(i) % Stations + 1) << "request " << i;
}
