/*
 * Carries out the FILE menu's commands on the shared MonitorState. OPEN reads a .par or .pac file
 * into ParameterBuffer and clears BufferStation. SAVE AS picks a file, writes the buffer in the
 * format its extension names and records that name; SAVE writes to the recorded name again.
 * Writing goes through WriteBuffer, and each success ends in TellDone, which reformats the
 * buffer's version text and shows it ahead of the message. SAVE does nothing until a SAVE AS has
 * set both FileNameKnown and DataFileName.
 */
#include "monitor/parameter_file_menu.h"

#include <system_error>

#include "app/data_file.h"
#include "app/message_strings.h"
#include "monitor/buffer_version.h"
#include "monitor/parameter_files.h"

ParameterFileMenu::ParameterFileMenu(MonitorState& State, MonitorView& View, const CommSettings& Settings)
    : state_(State), view_(View), settings_(Settings) {}

uint8_t ParameterFileMenu::PackageStation() const {
    const MonitorState& s = state_;
    // A buffer read from a controller keeps that controller's address here, while OPEN sets it to
    // 0, so a file's buffer falls back to a slot's address.
    if (s.BufferStation != 0) return static_cast<uint8_t>(s.BufferStation);
    // A buffer from a file is the selected controller's to pass on. None is
    // selected only while no slot runs, when the FILE menu is off.
    return static_cast<uint8_t>(s.SlotAddress[IsSlot(s.SelectedSlot) ? s.SelectedSlot : 0]);
}

bool ParameterFileMenu::WriteBuffer(const std::filesystem::path& File) {
    // A name with neither extension is written as a 260-byte backup rather than refused.
    const ParameterFileFormat format = ParameterFileFormatOf(File).value_or(ParameterFileFormat::Backup);
    const auto bytes =
        EncodeParameterFile(format, state_.ParameterBuffer, PackageLineFormat(settings_.ProtocolCode), PackageStation());
    if (WriteDataFile(File, bytes)) return true;
    view_.TellUser(MsgSaveFileFail);
    return false;
}

void ParameterFileMenu::TellDone(const char* What, const char* Caption) {
    FormatBufferVersion(state_.BufferVersionText, state_.ParameterBuffer);
    view_.TellUser(state_.BufferVersionText + What, Caption);
}

void ParameterFileMenu::SAVEAS1Click(MonitorDialogs& Dialogs) {
    const auto file = Dialogs.ChooseSaveFile(ParameterFileFilter());
    if (!file) return;
    std::error_code error;
    // The error_code form keeps a failed existence check from throwing; it then reads as "no
    // file", so the file is written without asking.
    if (std::filesystem::exists(*file, error) &&
        !Dialogs.AskOkCancel(MsgOverwriteFile + file->filename().string()))
        return;
    if (!WriteBuffer(*file)) return;
    state_.DataFileName = file->string();
    state_.FileNameKnown = true;
    view_.EnableMenu(MonitorMenu::SAVE1, true);
    TellDone(MsgSaveParametersDone, MsgDoneCaption);
}

void ParameterFileMenu::SAVE1Click() {
    if (!state_.FileNameKnown || state_.DataFileName.empty()) return;
    if (WriteBuffer(state_.DataFileName)) TellDone(MsgSaveParametersDone, MsgDoneCaption);
}

void ParameterFileMenu::OPEN1Click(MonitorDialogs& Dialogs) {
    const auto file = Dialogs.ChooseOpenFile(ParameterFileFilter());
    if (!file) return;
    const auto format = ParameterFileFormatOf(*file);
    if (!format) {
        view_.TellUser(MsgFileDataError, MsgFileErrorCaption);
        return;
    }
    const ParameterFileRead read = ReadParameterFile(*file, *format);
    if (read.Result != ParameterFileRead::Outcome::Loaded) {
        const FileRefusal refusal = RefusalOf(read.Result);
        view_.TellUser(refusal.Text, refusal.Caption);
        return;
    }
    state_.ParameterBuffer = read.Buffer;
    state_.BufferStation = 0;
    TellDone(MsgParametersLoaded, MsgDoneCaption);
    // Opening a file does not change the SAVE target: SAVE stays enabled only if a SAVE AS has
    // recorded a name.
    view_.EnableMenu(MonitorMenu::SAVE1, state_.FileNameKnown);
    for (MonitorMenu m : {MonitorMenu::SAVEAS1, MonitorMenu::DOWNLOAD1, MonitorMenu::WRITEALL}) view_.EnableMenu(m, true);
}
