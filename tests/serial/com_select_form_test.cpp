// The port chooser: which ports it offers, and the port component asking
// through it when a port is opened without a number.
#include "serial/com_select_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/qt_ui_runner.h"
#include "serial/com_port.h"
#include "serial/error_codes.h"
#include "serial/exceptions.h"
#include "sim/pty_line.h"

namespace {
class ComSelectTest : public testing::Test {
protected:
    void TearDown() override {
        SetPortPrompt(nullptr);
        unsetenv("TCCOMM_PORTS");
    }
    static void Ports(const std::string& List) { setenv("TCCOMM_PORTS", List.c_str(), 1); }

    static QStringList Names(const TComSelectForm& Form) {
        QStringList names;
        for (int i = 0; i < Form.PortsComboBox->count(); ++i) names << Form.PortsComboBox->itemData(i).toString();
        return names;
    }

    // Runs Act on the chooser once its modal loop shows it; gives up quietly
    // when no chooser appears within the limit.
    static void OnChooserShown(std::function<void(TComSelectForm&)> Act) {
        auto* poll = new QTimer;
        auto* clock = new QElapsedTimer;
        clock->start();
        QObject::connect(poll, &QTimer::timeout, [poll, clock, Act] {
            auto* form = qobject_cast<TComSelectForm*>(QApplication::activeModalWidget());
            if (!form && clock->elapsed() < 10000) return;
            poll->stop();
            poll->deleteLater();
            delete clock;
            if (form) Act(*form);
        });
        poll->start(10);
    }

    QtUiRunner runner;
    PtyLine free2, held12, free50, beyond51;
};
}  // namespace

TEST_F(ComSelectTest, ListsExistingPortsUpToCom50InOrder) {
    Ports("51=" + beyond51.SlavePath() + ",12=" + held12.SlavePath() + ",50=" + free50.SlavePath() +
          ",3=/dev/tccomm-missing,7=/dev/null,2=" + free2.SlavePath());
    TComPort holder;
    holder.SetComNumber(12);
    holder.SetOpen(true);

    TComSelectForm form;
    EXPECT_EQ(Names(form), (QStringList{"COM2", "COM12", "COM50"}));
    EXPECT_EQ(form.PortsComboBox->itemText(1), "COM12  (" + QString::fromStdString(held12.SlavePath()) + ")");
    EXPECT_EQ(form.SelectedCom(), "COM2");
    EXPECT_EQ(form.SelectedComNum(), 2);
    EXPECT_TRUE(form.OkBtn->isEnabled());
    form.PortsComboBox->setCurrentIndex(1);
    EXPECT_EQ(form.SelectedCom(), "COM12");
    EXPECT_EQ(form.SelectedComNum(), 12);

    // The probes let go of the ports they opened, and left the held one held.
    EXPECT_TRUE(holder.Open());
    for (uint16_t n : {2, 50}) {
        TComPort port;
        port.SetComNumber(n);
        EXPECT_NO_THROW(port.SetOpen(true)) << "COM" << n;
    }
}

TEST_F(ComSelectTest, AvailabilityOfSinglePorts) {
    Ports("2=" + free2.SlavePath() + ",12=" + held12.SlavePath() + ",3=/dev/tccomm-missing,7=/dev/null");
    TComPort holder;
    holder.SetComNumber(12);
    holder.SetOpen(true);
    const struct {
        uint32_t n;
        bool available;
    } cases[] = {
        {0, false},   // no port
        {2, true},    // free
        {12, true},   // held by another component
        {3, false},   // the catalog names a device that is not there
        {7, false},   // a device that is no serial line
        {9, false},   // a number the catalog does not have
    };
    for (const auto& c : cases) EXPECT_EQ(IsPortAvailable(c.n), c.available) << "COM" << c.n;
}

TEST_F(ComSelectTest, NoPortsLeavesOnlyCancel) {
    Ports("3=/dev/tccomm-missing");
    TComSelectForm form;
    form.show();
    EXPECT_EQ(form.PortsComboBox->count(), 0);
    EXPECT_FALSE(form.OkBtn->isEnabled());
    EXPECT_EQ(form.SelectedCom(), "");
    EXPECT_EQ(form.SelectedComNum(), 0);
    QTest::keyClick(&form, Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());  // the default button does not fire while disabled
    form.AbortBtn->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(ComSelectTest, PortOpenedWithoutNumberAsksThroughTheChooser) {
    Ports("2=" + free2.SlavePath() + ",12=" + held12.SlavePath());
    InstallPortChooser();
    TComPort port;
    OnChooserShown([](TComSelectForm& form) {
        form.PortsComboBox->setCurrentIndex(form.PortsComboBox->findData("COM12"));
        form.OkBtn->click();
    });
    port.SetOpen(true);
    EXPECT_TRUE(port.Open());
    EXPECT_EQ(port.ComNumber(), 12);
}

TEST_F(ComSelectTest, CancellingTheChooserMeansNoPortSelected) {
    for (const std::string& list : {"2=" + free2.SlavePath(), std::string("3=/dev/tccomm-missing")}) {
        Ports(list);
        InstallPortChooser();
        TComPort port;
        bool shown = false;
        OnChooserShown([&shown](TComSelectForm& form) {
            shown = true;
            form.AbortBtn->click();
        });
        try {
            port.SetOpen(true);
            ADD_FAILURE() << "opened with " << list;
        } catch (const ENoPortSelected& e) {
            EXPECT_EQ(e.ErrorCode, secNoPortSelected);
        }
        EXPECT_TRUE(shown) << list;
        EXPECT_FALSE(port.Open());
        EXPECT_EQ(port.ComNumber(), 0);
    }
}
