#pragma once
// What the editors' window tests share: the monitor's state and hooks that
// an editor plugs into, the shared file dialogs it is given, a temporary
// folder for its files, and a user's mouse and keys on its grid.
#include <QApplication>
#include <QFileDialog>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "monitor/monitor_hooks.h"
#include "monitor/monitor_state.h"
#include "tests/support/activate.h"
#include "tests/support/event_loop.h"
#include "tools/table_file.h"

// A click on a cell of a grid whose row 0 and column 0 are its headers.
inline void ClickGridCell(QTableWidget& Table, int Column, int Row) {
    QTableWidgetItem* item = Table.item(Row - 1, Column - 1);
    Table.scrollToItem(item);
    QTest::mouseClick(Table.viewport(), Qt::LeftButton, {}, Table.visualItemRect(item).center());
}

// Keys pressed where the focus is, one after the other.
inline void PressKeys(std::initializer_list<Qt::Key> Keys) {
    for (Qt::Key key : Keys) QTest::keyClick(QApplication::focusWidget(), key);
}

struct EditorParts {
    EditorParts() {
        for (QFileDialog* d : {&openDialog, &saveDialog}) d->setOption(QFileDialog::DontUseNativeDialog);
        openDialog.setAcceptMode(QFileDialog::AcceptOpen);
        openDialog.setFileMode(QFileDialog::ExistingFile);
        saveDialog.setAcceptMode(QFileDialog::AcceptSave);
    }

    TableFileDialogs Dialogs() {
        return {[this]() -> QFileDialog& { return openDialog; }, [this]() -> QFileDialog& { return saveDialog; }};
    }
    // The device of slot 0 runs and is selected.
    void Connect() {
        state.SlotRunning[0] = true;
        state.RunningCount = 1;
        state.SelectedSlot = 0;
    }
    std::filesystem::path Path(const std::string& Name) const {
        return std::filesystem::path(temp.path().toStdString()) / Name;
    }
    std::vector<uint8_t> Bytes(const std::filesystem::path& File) const {
        std::ifstream in(File, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void Write(const std::filesystem::path& File, const std::vector<uint8_t>& Bytes) const {
        std::ofstream(File, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
    }

    QTemporaryDir temp;
    MonitorState state;
    MonitorHooks hooks;
    QFileDialog openDialog, saveDialog;
};
