// A message about a transfer while the editors are open: the program's
// windows, the monitor's engine on the real serial layer, and a simulated
// controller whose echo never matches, so that a program write fails.
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/message_strings.h"
#include "monitor/monitor_form.h"
#include "platform/port_catalog.h"
#include "platform/qt_ui_runner.h"
#include "sim/controller_models.h"
#include "sim/sim_bus.h"
#include "tests/app/modal_watch.h"
#include "tests/support/event_loop.h"
#include "tests/support/modal_script.h"
#include "tests/tools/editor_fixture.h"
#include "tests/tools/ramp_fixture.h"
#include "tools/menu/level_and_hide_form.h"
#include "tools/ramp_soak/ramp_file.h"
#include "tools/ramp_soak/ramp_soak_form.h"
#include "ui_ramp_soak_form.h"

using namespace std::chrono_literals;

namespace {
template <class T>
T* TopLevel() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w)) return t;
    return nullptr;
}

class TransferMessages : public testing::Test {
protected:
    TransferMessages() {
        bus.AddStation(MakeController(1, LineFormat{}, ControllerModel::G));
        bus.Start();
        setenv("TCCOMM_PORTS", ("1=" + bus.SlavePath()).c_str(), 1);
        app = std::make_unique<AppContext>(
            PortCatalog(std::string("1=") + bus.SlavePath(), "/nonexistent", "/dev", PortCatalog::MaxNumber),
            temp.path().toStdString());
        app->State.Settings.ProtocolCode = 0x124;  // COM1, 9600 7E1 ASCII
        DecodeProtocolCode(app->State.Settings);
    }
    ~TransferMessages() override {
        app.reset();
        bus.Stop();
        unsetenv("TCCOMM_PORTS");
    }

    QAction& Entry(const char* Name) { return *app->PMonitor().findChild<QAction*>(QString::fromLatin1(Name)); }

    QtUiRunner runner;
    QTemporaryDir temp;
    SimBus bus;
    std::unique_ptr<AppContext> app;
};
}  // namespace

TEST_F(TransferMessages, AFailedTransfersMessageStandsOnTopOverTheEditorInUse) {
    // The monitor polls the controller; both editors are opened from it.
    TPMonitor& monitor = app->PMonitor();
    monitor.show();
    monitor.findChild<QPushButton*>(QStringLiteral("RunBt0"))->click();
    ASSERT_TRUE(PumpUntil([&] { return Entry("RampSoakprogram1").isEnabled() && Entry("MenuLevelHide").isEnabled(); }));
    Entry("RampSoakprogram1").trigger();
    Entry("MenuLevelHide").trigger();
    TRampSoak* ramp = TopLevel<TRampSoak>();
    TLevelAndHide* menu = TopLevel<TLevelAndHide>();
    ASSERT_TRUE(ramp && menu && ramp->isVisible() && menu->isVisible());
    // A program to write, from a file.
    const auto file = std::filesystem::path(temp.path().toStdString()) / "plant.r$s";
    const auto bytes = BuildRampFile(SampleProgram(RampKind::Large), RampKind::Large);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    {
        ModalWatch watch({ModalWatch::Choose(file)});
        ramp->ReadFBtClick();
    }
    ASSERT_TRUE(ramp->Controls().WrBt->isEnabled());
    bus.Edit(1, [](Station& s) { s.Faults().AlteredEcho = true; });

    const struct {
        const char* working;  // the window the user works in
        QWidget* active;
        std::vector<QWidget*> owners;  // the windows the message may stand over
    } cases[] = {
        {"the ramp/soak editor", ramp, {ramp}},
        {"the menu editor", menu, {menu}},
        {"the monitor", &monitor, {ramp, menu}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.working);
        ASSERT_TRUE(Activate(*c.active));
        // The box runs its own loop: it is looked at from there, then closed.
        ModalScript script({[&](QDialog& D) {
            auto* found = qobject_cast<QMessageBox*>(&D);
            ASSERT_NE(found, nullptr);
            QMessageBox& box = *found;
            EXPECT_EQ(box.text().toStdString(),
                      "Writing the ramp/soak programs stopped at step 1 of 563 (register 0x4767): the controller "
                      "answered \"Writing data compare fail !!!\". What was written before stays written: the "
                      "controller holds part of the programs.");
            // Over a window that stays on top, and on top itself: above
            // every window of the program, and the one the keys go to.
            EXPECT_THAT(c.owners, testing::Contains(box.parentWidget()));
            EXPECT_TRUE(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            EXPECT_TRUE(PumpUntil([&] { return box.isActiveWindow(); }));
            box.button(QMessageBox::Ok)->click();
        }});
        ramp->WrBtClick();
        ASSERT_TRUE(PumpUntil([&] { return script.Done() && !QApplication::activeModalWidget(); }, 30s));
        ASSERT_EQ(script.Windows.size(), 1u);
        EXPECT_TRUE(ramp->Controls().WrBt->isEnabled());
    }
}
