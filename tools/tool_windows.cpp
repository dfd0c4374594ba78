// The tool windows, made and hooked into the main window's entries and the
// monitor.
#include <QDialog>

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
    ToolSet(const ToolLinks& Links, const MonitorLinks& Monitor, QWidget* Parent, const ToolEntries& Entries)
        : links_(Links),
          parent_(Parent),
          levelAndHide_(Monitor.State, {Links.OpenDialog, Links.SaveDialog}),
          rampSoak_(Monitor.State, {Links.OpenDialog, Links.SaveDialog}) {
        Entries.Recorder([this] { RunRecorder(); });
        Entries.FwUpdate([this] { RunFwUpdate(); });
        Entries.DeviceCopy([this] { RunDeviceCopy(); });
        levelAndHide_.InstallHooks(Monitor.Window.Hooks);
        Monitor.Window.ShowLevelAndHideWindow = [this] { ShowModeless(levelAndHide_); };
        rampSoak_.InstallHooks(Monitor.Window.Hooks);
        Monitor.Window.ShowRampSoakWindow = [this] { ShowModeless(rampSoak_); };
    }

private:
    static void ShowModeless(QDialog& Window) {
        Window.show();
        Window.raise();
        Window.activateWindow();
    }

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
    // The modal tools' state outlives their windows.
    RecorderState recorder_;
    FirmwareState firmware_;
    CopyState copy_;
    // Modeless, alive for the whole run; they take their hooks back when
    // they go.
    TLevelAndHide levelAndHide_;
    TRampSoak rampSoak_;
};

}  // namespace

std::unique_ptr<ToolWindows> MakeToolWindows(const ToolLinks& Links, const MonitorLinks& Monitor, QWidget* Parent,
                                             const ToolEntries& Entries) {
    return std::make_unique<ToolSet>(Links, Monitor, Parent, Entries);
}
