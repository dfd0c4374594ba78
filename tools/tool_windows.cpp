// The tool windows, made and hooked into the main window's entries and the
// monitor.
#include <QDialog>

#include <memory>

#include "app/tool_links.h"
#include "monitor/monitor_form.h"
#include "tools/device_copy/copy_state.h"
#include "tools/device_copy/para_comm_copy_form.h"
#include "tools/firmware/firmware_state.h"
#include "tools/firmware/fw_update_form.h"
#include "tools/menu/level_and_hide_form.h"
#include "tools/ramp_soak/ramp_soak_form.h"
#include "tools/recorder/recorder_form.h"
#include "tools/recorder/recorder_state.h"

namespace {

class ToolSet : public ToolWindows {
public:
    ToolSet(const ToolLinks& Links, MonitorState& Monitor, QWidget* Parent, const ToolEntries& Entries)
        : links_(Links), parent_(Parent), monitor_(Monitor) {
        Entries.Recorder([this] { RunRecorder(); });
        Entries.FwUpdate([this] { RunFwUpdate(); });
        Entries.DeviceCopy([this] { RunDeviceCopy(); });
    }

    void MonitorMade(TPMonitor& Window) override {
        Window.ShowLevelAndHideWindow = [this, &Window] { ShowEditor(levelAndHide_, Window); };
        Window.ShowRampSoakWindow = [this, &Window] { ShowEditor(rampSoak_, Window); };
    }

private:
    // An editor is made at its first opening, with its hooks into the
    // monitor whose engine it uses.
    template <class Editor>
    void ShowEditor(std::unique_ptr<Editor>& Made, TPMonitor& Monitor) {
        if (!Made) {
            Made = std::make_unique<Editor>(monitor_, Dialogs());
            Made->InstallHooks(Monitor.Hooks);
        }
        ShowModeless(*Made);
    }

    static void ShowModeless(QDialog& Window) {
        Window.show();
        Window.raise();
        Window.activateWindow();
    }

    TableFileDialogs Dialogs() const { return {links_.OpenDialog, links_.SaveDialog}; }

    void RunRecorder() {
        TPRecord recorder(links_, recorder_, parent_);
        recorder.exec();
    }

    void RunFwUpdate() {
        TFWUpdate update(links_, firmware_, parent_);
        update.exec();
    }

    void RunDeviceCopy() {
        TParaCommCopy copy(links_, copy_, parent_);
        copy.exec();
    }

    ToolLinks links_;
    QWidget* parent_;
    MonitorState& monitor_;
    // The modal tools' state outlives their windows.
    RecorderState recorder_;
    FirmwareState firmware_;
    CopyState copy_;
    // Modeless, alive from their first opening to the end of the run; they
    // take their hooks back when they go.
    std::unique_ptr<TLevelAndHide> levelAndHide_;
    std::unique_ptr<TRampSoak> rampSoak_;
};

}  // namespace

std::unique_ptr<ToolWindows> MakeToolWindows(const ToolLinks& Links, MonitorState& Monitor, QWidget* Parent,
                                             const ToolEntries& Entries) {
    return std::make_unique<ToolSet>(Links, Monitor, Parent, Entries);
}
