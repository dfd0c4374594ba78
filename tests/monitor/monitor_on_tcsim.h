#pragma once
// The monitor window against tcsim, the program a person runs, on COM1 at
// 9600 7E1 ASCII; and the same line asked by an independent Modbus master
// while the monitor is closed, to see what the controller holds.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/link_arbiter.h"
#include "app/link_state.h"
#include "monitor/monitor_form.h"
#include "monitor/parameter_page.h"
#include "platform/qt_ui_runner.h"
#include "platform/serial_device.h"
#include "sim/modbus_frame.h"
#include "tests/platform/device_io.h"
#include "tests/support/event_loop.h"
#include "tests/support/modal_script.h"
#include "tests/support/tcsim_process.h"

namespace tcsim_line {
using namespace std::chrono_literals;
using Registers = std::map<uint16_t, uint16_t>;

struct Block {
    uint16_t First;
    uint8_t Count;
};

// Station 1's answer to Request. An answer that the monitor asked for just
// before it closed the line may come first: it is not this one.
inline std::optional<Pdu> AnswerOf(SerialDevice& Line, const Pdu& Request) {
    const auto until = std::chrono::steady_clock::now() + 5s;
    std::string text;
    while (std::chrono::steady_clock::now() < until) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        const std::string byte = ReadDevice(Line, 1, left);
        if (byte.empty()) break;
        text += byte;
        if (byte != "\n") continue;
        const auto frame = DecodeFrame(FrameMode::Ascii, text);
        text.clear();
        if (!frame || frame->Station != 1 || (frame->Body.Function & 0x7F) != Request.Function) continue;
        const bool refused = frame->Body.Function != Request.Function;
        const size_t size = Request.Function == 0x03 ? 1u + 2u * WordAt(Request.Data, 2) : Request.Data.size();
        if (refused || frame->Body.Data.size() == size) return frame->Body;
    }
    return std::nullopt;
}

// An independent master on the line: its requests to station 1, and what
// came back.
class Master {
public:
    explicit Master(const std::string& Path) {
        EXPECT_EQ(line_.Open(Path), 0u);
        EXPECT_EQ(line_.Apply(SerialLineSettings{}), 0u);
    }

    std::optional<Pdu> Ask(const Pdu& Request) {
        EXPECT_TRUE(WriteDevice(line_, EncodeFrame(FrameMode::Ascii, Frame{1, Request})));
        return AnswerOf(line_, Request);
    }
    static Pdu Read(uint16_t First, uint16_t Count = 1) {
        return {0x03, {static_cast<uint8_t>(First >> 8), static_cast<uint8_t>(First), static_cast<uint8_t>(Count >> 8),
                       static_cast<uint8_t>(Count)}};
    }
    static Pdu Write(uint16_t Register, uint16_t Value) {
        return {0x06, {static_cast<uint8_t>(Register >> 8), static_cast<uint8_t>(Register),
                       static_cast<uint8_t>(Value >> 8), static_cast<uint8_t>(Value)}};
    }

    // Station 1's registers in the blocks.
    Registers ReadAll(const std::vector<Block>& Blocks) {
        Registers words;
        for (const Block& b : Blocks) {
            const auto answer = Ask(Read(b.First, b.Count));
            EXPECT_TRUE(answer && answer->Function == 0x03) << std::hex << b.First;
            if (!answer || answer->Function != 0x03) continue;
            for (uint16_t i = 0; i < b.Count; ++i)
                words[static_cast<uint16_t>(b.First + i)] = WordAt(answer->Data, 1 + 2u * i);
        }
        return words;
    }

private:
    SerialDevice line_;
};

// Every register of the model's map.
inline std::vector<Block> BlocksOf(char Model) {
    if (Model == 'A') return {{0x4700, 0x34}};
    std::vector<Block> blocks{{0x4700, 64}, {0x4740, 64}};
    if (Model == 'G') {
        for (uint16_t first = 0x1000; first < 0x1200; first += 64) blocks.push_back({first, 64});
        return blocks;
    }
    blocks.insert(blocks.end(), {{0x4780, 64}, {0x47C0, 64}});
    if (Model == 'B') blocks.push_back({0x1017, 1});
    return blocks;
}

inline void ExpectSame(const Registers& Got, const Registers& Expected) {
    ASSERT_EQ(Got.size(), Expected.size());
    for (const auto& [reg, value] : Expected) EXPECT_EQ(Got.at(reg), value) << std::hex << "register " << reg;
}
}  // namespace tcsim_line

class MonitorOnTcsim : public testing::Test {
protected:
    ~MonitorOnTcsim() override {
        form.reset();
        unsetenv("TCCOMM_PORTS");
    }

    // tcsim serving a controller of the model, with more arguments.
    void Serve(char Model, std::vector<std::string> More = {}) {
        model = Model;
        More.insert(More.begin(), {"--model", std::string(1, Model)});
        sim = std::make_unique<Tcsim>(More);
        ASSERT_TRUE(sim->Started());
        path = sim->ServedPath(std::chrono::seconds(10));
        ASSERT_FALSE(path.empty());
        setenv("TCCOMM_PORTS", ("1=" + path).c_str(), 1);
        link.Settings.ProtocolCode = 0x124;  // COM1, 9600 7E1 ASCII
        DecodeProtocolCode(link.Settings);
    }

    // Every register of the model, read by an independent master.
    tcsim_line::Registers Read() const { return tcsim_line::Master(path).ReadAll(tcsim_line::BlocksOf(model)); }

    // The monitor opened and DEVICE 1 connected, its firmware version known
    // and, unless it is a locked model 'C', its page read.
    void Connect() {
        form = std::make_unique<TPMonitor>(state, link, arbiter);
        form->show();
        form->findChild<QPushButton*>(QStringLiteral("RunBt0"))->click();
        ASSERT_TRUE(PumpUntil([&] {
            return state.SlotRunning[0] && !state.SlotNeedsIdent[0] && state.PollStage >= 2 && PageRead(state) &&
                   (LockedC(state, 0) || (state.FirmwareVersion[0] != 0 && Item("UPLOAD1")->isEnabled()));
        }));
    }
    // The monitor closed: the line is free for another master.
    void Close() {
        form->close();
        form.reset();
        ASSERT_EQ(arbiter.PortOwner(), 0);
    }

    template <class T>
    T* Control(const char* Name) {
        T* control = form->findChild<T*>(QString::fromLatin1(Name));
        EXPECT_NE(control, nullptr) << Name;
        return control;
    }
    QAction* Item(const char* Name) { return Control<QAction>(Name); }

    // Text typed into an edit of the page, and Enter; once the controller
    // has taken or refused it, the page is read again.
    void Enter(const char* Edit, const char* Text) {
        auto* edit = Control<QLineEdit>(Edit);
        ASSERT_TRUE(edit->isVisible() && edit->isEnabled()) << Edit;
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(Text));
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_TRUE(state.WritePending) << Edit;
        ASSERT_TRUE(PumpUntil([&] { return !state.WritePending && !state.UnlockPending; }));
        ASSERT_TRUE(PumpUntil([&] { return PageRead(state); }));
    }

    void Upload() {
        ModalScript script({ModalScript::Press(QMessageBox::Ok)});
        Item("UPLOAD1")->trigger();
        ASSERT_TRUE(PumpUntil([&] { return script.Done(); }));
        EXPECT_TRUE(script.Windows[0].Text.endsWith(QStringLiteral(" parameters successful upload into buffer")))
            << script.Windows[0].Text.toStdString();
        EXPECT_EQ(state.ParameterBuffer[256], model);
    }

    // WRITE TO SELECTED DEVICE, to its end: nothing to tell the user.
    void Download() {
        ModalScript script({});
        ASSERT_TRUE(PumpUntil([&] { return PageRead(state); }));
        Item("DOWNLOAD1")->trigger();
        ASSERT_TRUE(state.DownloadActive);
        ASSERT_TRUE(PumpUntil([&] { return !state.DownloadActive; }));
        EXPECT_TRUE(script.Windows.empty()) << script.Windows[0].Text.toStdString();
        // Still there, at its address.
        ASSERT_TRUE(PumpUntil([&] { return PageRead(state); }));
    }

    char model = 0;
    std::unique_ptr<Tcsim> sim;
    std::string path;
    QtUiRunner runner;
    LinkState link;
    LinkArbiter arbiter;
    MonitorState state;
    std::unique_ptr<TPMonitor> form;
};
