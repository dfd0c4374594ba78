/*
 * Runs the dialog given and then reads or writes through the data-file helpers, reporting each
 * failure in a message box itself, so callers act only on the result. A cancelled dialog ends
 * either function with no message.
 */
#include "tools/table_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <filesystem>
#include <system_error>

#include "app/data_file.h"
#include "app/file_dialogs.h"
#include "app/message_box.h"
#include "app/message_strings.h"

std::optional<std::vector<uint8_t>> OpenTableFile(QFileDialog& Dialog, std::string_view Filter, size_t MostBytes,
                                                  QWidget* Over) {
    const auto file = RunFileDialog(Dialog, Filter, Over);
    if (!file) return std::nullopt;
    DataFileContents contents = ReadDataFile(*file, MostBytes);
    switch (contents.Status) {
    case DataFileStatus::Read: return std::move(contents.Bytes);
    // An empty vector, not nothing: no error is shown and the caller's size check rejects it.
    case DataFileStatus::TooLong: return std::vector<uint8_t>{};
    // Open and read failures share one message.
    case DataFileStatus::OpenFailed:
    case DataFileStatus::ReadFailed: break;
    }
    ShowFileError(Over, QString::fromLatin1(MsgFileOpenError), QString::fromLatin1(MsgFileErrorCaption));
    return std::nullopt;
}

bool SaveTableFile(QFileDialog& Dialog, std::string_view Filter, std::span<const uint8_t> Bytes, QWidget* Over) {
    const auto file = RunFileDialog(Dialog, Filter, Over);
    if (!file) return false;
    // The error_code overload does not throw; an error there counts as no file, and the write goes
    // ahead without asking.
    std::error_code error;
    if (std::filesystem::exists(*file, error) &&
        !AskOkCancel(Over, QString::fromLatin1(MsgOverwriteFile) + QFile::decodeName(file->filename().c_str()),
                     QCoreApplication::applicationName()))
        return false;
    if (WriteDataFile(*file, Bytes)) return true;
    ShowFileError(Over, QString::fromLatin1(MsgSaveFileFail), QString::fromLatin1(MsgFileErrorCaption));
    return false;
}
