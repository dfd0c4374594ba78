// The parameter buffer against tcsim, the program a person runs: what an
// upload reads is what the controller holds, so that writing it straight
// back changes none of its registers, and a buffer changed before the
// download changes exactly the registers the download writes.
#include <QAction>
#include <QPushButton>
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
#include "monitor/download_plan.h"
#include "monitor/monitor_form.h"
#include "monitor/parameter_page.h"
#include "platform/qt_ui_runner.h"
#include "platform/serial_device.h"
#include "sim/modbus_frame.h"
#include "tests/platform/device_io.h"
#include "tests/support/event_loop.h"
#include "tests/support/modal_script.h"
#include "tests/support/tcsim_process.h"

namespace {
using namespace std::chrono_literals;
using Registers = std::map<uint16_t, uint16_t>;

struct Block {
    uint16_t First;
    uint8_t Count;
};

// Station 1's answer to a read of Bytes bytes. An answer that the monitor
// asked for just before it closed the line may come first: it is not this one.
std::optional<Pdu> AnswerOf(SerialDevice& Line, uint8_t Bytes) {
    const auto until = std::chrono::steady_clock::now() + 5s;
    std::string text;
    while (std::chrono::steady_clock::now() < until) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        const std::string byte = ReadDevice(Line, 1, left);
        if (byte.empty()) break;
        text += byte;
        if (byte != "\n") continue;
        const auto frame = DecodeFrame(FrameMode::Ascii, text);
        if (frame && frame->Station == 1 && frame->Body.Function == 0x03 && frame->Body.Data.size() == 1u + Bytes &&
            frame->Body.Data[0] == Bytes)
            return frame->Body;
        text.clear();
    }
    return std::nullopt;
}

// Station 1's registers in the blocks, read over the line as any Modbus
// master reads them.
Registers ReadRegisters(const std::string& Path, const std::vector<Block>& Blocks) {
    Registers words;
    SerialDevice line;
    EXPECT_EQ(line.Open(Path), 0u);
    EXPECT_EQ(line.Apply(SerialLineSettings{}), 0u);
    for (const Block& b : Blocks) {
        const Frame request{1, {0x03, {static_cast<uint8_t>(b.First >> 8), static_cast<uint8_t>(b.First), 0, b.Count}}};
        EXPECT_TRUE(WriteDevice(line, EncodeFrame(FrameMode::Ascii, request)));
        const auto answer = AnswerOf(line, static_cast<uint8_t>(2 * b.Count));
        EXPECT_TRUE(answer) << std::hex << b.First;
        if (!answer) continue;
        for (uint16_t i = 0; i < b.Count; ++i)
            words[static_cast<uint16_t>(b.First + i)] = WordAt(answer->Data, 1 + 2u * i);
    }
    return words;
}

// The registers a download could write, and their neighbours.
std::vector<Block> BlocksOf(char Model) {
    std::vector<Block> blocks{{0x4700, 64}, {0x4740, 64}};
    if (Model == 'G') {
        for (uint16_t first = 0x1000; first < 0x1200; first += 64) blocks.push_back({first, 64});
        return blocks;
    }
    blocks.insert(blocks.end(), {{0x4780, 64}, {0x47C0, 64}, {0x1000, 16}});
    if (Model == 'B') blocks.push_back({0x1017, 1});
    return blocks;
}

// Model 'B' writes image bytes there; the register itself keeps its value.
constexpr uint16_t ImageRegister = 0x474C;

// What the download of Buffer writes last into each register but the image's.
Registers PlannedWrites(const ParameterBytes& Buffer, DownloadTarget Target) {
    Registers writes;
    for (int s = 0; s < DownloadStepCount(Target.Model);) {
        const DownloadStep step = PlanDownloadStep(Buffer, Target, s);
        if (step.What == DownloadStep::Action::End) break;
        Target.Unlocked = step.What == DownloadStep::Action::Unlock;
        if (Target.Unlocked) continue;
        if (step.Register != ImageRegister) writes[step.Register] = step.Value;
        s = step.Step + 1;
    }
    return writes;
}

void ExpectSame(const Registers& Got, const Registers& Expected) {
    ASSERT_EQ(Got.size(), Expected.size());
    for (const auto& [reg, value] : Expected) EXPECT_EQ(Got.at(reg), value) << std::hex << "register " << reg;
}

class BufferOnTcsim : public testing::Test {
protected:
    ~BufferOnTcsim() override {
        form.reset();
        unsetenv("TCCOMM_PORTS");
    }

    void Serve(char Model) {
        model = Model;
        sim = std::make_unique<Tcsim>(std::vector<std::string>{"--model", std::string(1, Model)});
        ASSERT_TRUE(sim->Started());
        path = sim->ServedPath(10s);
        ASSERT_FALSE(path.empty());
        setenv("TCCOMM_PORTS", ("1=" + path).c_str(), 1);
        link.Settings.ProtocolCode = 0x124;  // COM1, 9600 7E1 ASCII
        DecodeProtocolCode(link.Settings);
    }

    Registers Read() const { return ReadRegisters(path, BlocksOf(model)); }

    // The monitor opened and DEVICE 1 connected, its firmware version known
    // and its page read.
    void Connect() {
        form = std::make_unique<TPMonitor>(state, link, arbiter);
        form->show();
        form->findChild<QPushButton*>(QStringLiteral("RunBt0"))->click();
        ASSERT_TRUE(PumpUntil(
            [&] { return state.FirmwareVersion[0] != 0 && PageRead(state) && Item("UPLOAD1")->isEnabled(); }));
    }
    // The monitor closed: the line is free for another master.
    void Close() {
        form->close();
        form.reset();
        ASSERT_EQ(arbiter.PortOwner(), 0);
    }

    QAction* Item(const char* Name) { return form->findChild<QAction*>(QString::fromLatin1(Name)); }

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

    DownloadTarget Target() const {
        return {static_cast<uint8_t>(model), state.FirmwareVersion[0], state.ModelGOptions[0], false};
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

void SetWord(ParameterBytes& B, int At, uint16_t Value) {
    B[static_cast<size_t>(At)] = static_cast<uint8_t>(Value >> 8);
    B[static_cast<size_t>(At) + 1] = static_cast<uint8_t>(Value);
}
// Model 'G' word K, low byte first.
void SetWordG(ParameterBytes& B, int K, uint16_t Value) {
    B[static_cast<size_t>(2 * K)] = static_cast<uint8_t>(Value);
    B[static_cast<size_t>(2 * K) + 1] = static_cast<uint8_t>(Value >> 8);
}
}  // namespace

TEST_F(BufferOnTcsim, AnUploadWrittenBackChangesNothingAndAChangedBufferExactlyWhatItsDownloadWrites) {
    const struct {
        char model;
        const char* change;
        void (*Change)(ParameterBytes&);
    } cases[] = {
        {'A', "SV 41.2, hysteresis 0.7",
         [](ParameterBytes& B) {
             SetWord(B, 0, 412);
             SetWord(B, 26, 7);
         }},
        {'B', "alarm 3 lower limit 300.0 and mode 3, an image byte of its own",
         [](ParameterBytes& B) {
             SetWord(B, 10, 3000);
             B[18] = 3;
             B[130] = 0x5A;
         }},
        {'C', "SV 41.2, alarm 2 upper limit 25.0",
         [](ParameterBytes& B) {
             SetWord(B, 24, 412);
             SetWord(B, 4, 250);
         }},
        {'G', "registers 0x100A and 0x1105",
         [](ParameterBytes& B) {
             SetWordG(B, 9, 77);
             SetWordG(B, 65, 2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.model) + ": " + c.change);
        Serve(c.model);
        const Registers before = Read();

        Connect();
        Upload();
        Download();
        Close();
        ExpectSame(Read(), before);

        // A buffer changed, as a file opened over the upload would change it.
        Connect();
        Upload();
        ParameterBytes changed = state.ParameterBuffer;
        c.Change(changed);
        state.ParameterBuffer = changed;
        Download();
        Registers expected = before;
        for (const auto& [reg, value] : PlannedWrites(changed, Target()))
            if (expected.contains(reg)) expected[reg] = value;
        // The image holds what went into it, the registers' bytes included.
        Upload();
        for (size_t i = 0; i < changed.size(); ++i) EXPECT_EQ(state.ParameterBuffer[i], changed[i]) << "byte " << i;
        Close();
        ExpectSame(Read(), expected);
        sim.reset();
    }
}
