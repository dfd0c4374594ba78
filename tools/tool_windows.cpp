// The tool windows of the main window's second port, made and hooked into
// the main window's entries.
#include <QDialog>

#include "app/tool_links.h"
#include "tools/recorder/recorder_form.h"
#include "tools/recorder/recorder_state.h"

namespace {

class SecondPortTools : public ToolWindows {
public:
    SecondPortTools(const ToolLinks& Links, QWidget* Parent, const ToolEntries& Entries)
        : links_(Links), parent_(Parent) {
        Entries.Recorder([this] { RunRecorder(); });
    }

private:
    // The recorder is modal: its state outlives the window.
    void RunRecorder() {
        TPRecord recorder(links_, recorder_, parent_);
        recorder.exec();
    }

    ToolLinks links_;
    QWidget* parent_;
    RecorderState recorder_;
};

}  // namespace

std::unique_ptr<ToolWindows> MakeToolWindows(const ToolLinks& Links, QWidget* Parent, const ToolEntries& Entries) {
    return std::make_unique<SecondPortTools>(Links, Parent, Entries);
}
