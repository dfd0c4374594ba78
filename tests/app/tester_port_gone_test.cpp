// The tester when the device behind its port goes away (the simulator ends,
// as an adapter pulled out) in the middle of a request or of Repeat.
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <string>
#include <vector>

#include "app/com_list.h"
#include "app/message_strings.h"
#include "tests/app/tester_fixture.h"
#include "tests/support/open_files.h"
#include "tests/support/vanishing_line.h"

using namespace std::chrono_literals;

namespace {
class TesterPortGone : public TesterTest {
protected:
    TesterPortGone() {
        PointCom1At(line.Path());
        FillComList(state, PortCatalog("1=" + line.Path(), "/nonexistent", "/dev"));
    }

    // A controller that hears every request and keeps quiet, so one is
    // always out when the device goes.
    static void Quiet(SimBus& Bus) {
        FaultSet silent;
        silent.Silent = true;
        Bus.AddStation(MakeStation(FrameMode::Ascii, silent));
    }

    VanishingLine line{dir.path().toStdString(), Quiet};
};
}  // namespace

TEST_F(TesterPortGone, TheUserIsToldOnceThePortClosesAndSendWorksOnceTheDeviceIsBack) {
    const std::string told = "COM1 (" + line.Path() + "): " + MsgDeviceGone;
    ComposeRead();
    for (QPushButton* button : {form->Tester().SendBt, form->Tester().RSendBt}) {
        SCOPED_TRACE(button->objectName().toStdString());
        Exceptions().clear();
        button->click();
        ASSERT_TRUE(line.Bus().Log().WaitFor(1, 5s));
        const std::string device = line.Device();
        line.Pull();

        ASSERT_TRUE(LineFree());
        EXPECT_FALSE(state.TerminalAwaiting);
        EXPECT_FALSE(state.TerminalRepeat);
        EXPECT_FALSE(form->Timer1->isActive());
        EXPECT_EQ(form->Tester().RSendBt->text(), "Repeat");
        EXPECT_TRUE(form->Tester().SendBt->isEnabled());
        EXPECT_EQ(FilesOpenOn(device), 0);
        // Past a reply time-out and a repeat: nothing more is sent or said.
        PumpFor(2000ms);
        EXPECT_EQ(Exceptions(), std::vector<std::string>{told});
        EXPECT_TRUE(form->Tester().RcvEdit->text().isEmpty());

        line.Plug();
        line.Bus().Edit(1, [](Station& s) { s.Faults() = {}; });
        form->Tester().SendBt->click();
        EXPECT_TRUE(Shows(AsciiAnswer));
        EXPECT_TRUE(LineFree());
        EXPECT_EQ(line.Bus().Log().Records().size(), 1u);
        line.Bus().Edit(1, [](Station& s) { s.Faults().Silent = true; });
    }
}
