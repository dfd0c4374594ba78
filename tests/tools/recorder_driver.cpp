// The recorder window on its own, for tests that end it from outside as a
// crash or a power cut would: it records the stations given on COM1
// (TCCOMM_PORTS) into the file given, every half second, until it is killed.
//
//   recorder_driver SETTINGS-WORD FILE STATION...
#include <QApplication>
#include <QSpinBox>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/comm_settings.h"
#include "app/link_arbiter.h"
#include "app/link_state.h"
#include "app/main_form.h"
#include "app/tool_links.h"
#include "platform/port_catalog.h"
#include "platform/qt_ui_runner.h"
#include "tools/recorder/recorder_form.h"
#include "ui_recorder_form.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (argc < 4 || argc > 3 + RecDevices) {
        std::fputs("recorder_driver SETTINGS-WORD FILE STATION...\n", stderr);
        return 2;
    }
    QtUiRunner runner;
    LinkState state;
    state.Settings.ProtocolCode = std::atoi(argv[1]);
    DecodeProtocolCode(state.Settings);
    LinkArbiter arbiter;
    QTemporaryDir settingsDir;
    TMainForm main(state, arbiter, PortCatalog::FromSystem(), settingsDir.path().toStdString());
    const ToolLinks links{state, arbiter, main.ComPort1, main.Port1(), main.Gate1(),
                          [&]() -> QFileDialog& { return main.OpenDialog1(); },
                          [&]() -> QFileDialog& { return main.SaveDialog1(); }};
    RecorderState recorder;
    TPRecord window(links, recorder, &main);
    for (int d = 0; d + 3 < argc; ++d)
        window.findChild<QSpinBox*>(QStringLiteral("ComAddr%1").arg(d))->setValue(std::atoi(argv[d + 3]));
    window.Controls().SampleTime->setValue(0);
    recorder.RecFilePath = argv[2];
    recorder.RecSaveOn = true;
    window.StartBtClick();
    if (!recorder.RecRecording) return 1;
    return app.exec();
}
