#pragma once
// The editors' table files (ramp/soak tables, menu settings) through the
// main window's shared file dialogs: chosen under the editor's filter,
// read whole, saved atomically under the full path chosen.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

class QFileDialog;
class QWidget;

// The main window's shared open and save dialogs.
struct TableFileDialogs {
    std::function<QFileDialog&()> Open;
    std::function<QFileDialog&()> Save;
};

// The bytes of the file chosen (at most MostBytes: a longer file gives no
// bytes, which no table takes). Nothing when the dialog is cancelled, or
// when the file could not be read: the user has been told then.
std::optional<std::vector<uint8_t>> OpenTableFile(QFileDialog& Dialog, std::string_view Filter, size_t MostBytes,
                                                  QWidget* Over);

// Writes Bytes to the file chosen, asking first whether a file that is
// there is to be replaced; a failed save is told. False when nothing was
// written.
bool SaveTableFile(QFileDialog& Dialog, std::string_view Filter, std::span<const uint8_t> Bytes, QWidget* Over);
