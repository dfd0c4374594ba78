// The monitor window's PARAMETER and FILE menus for the parameter buffer.
#include <QAction>
#include <QLabel>

#include <utility>

#include "monitor/monitor_form_buffer.h"
#include "ui_monitor_form.h"

void TPMonitor::ConnectBufferMenus(const CommSettings& Settings) {
    // buffer_ exists only from here on, so SetFileDialogs and the buffer handlers depend on the
    // constructor having run this; the transfer also plugs into Hooks.
    buffer_ = std::make_unique<BufferParts>(*this, state_, Settings);
    buffer_->Transfer.InstallHooks(Hooks);
    connect(ui_->UPLOAD1, &QAction::triggered, this, &TPMonitor::UPLOAD1Click);
    // DOWNLOAD1 and WRITEALL share one handler, and the action passed in tells them apart.
    for (QAction* item : {ui_->DOWNLOAD1, ui_->WRITEALL})
        connect(item, &QAction::triggered, this, [this, item] { DOWNLOAD1Click(item); });
    connect(ui_->OPEN1, &QAction::triggered, this, &TPMonitor::OPEN1Click);
    connect(ui_->SAVE1, &QAction::triggered, this, &TPMonitor::SAVE1Click);
    connect(ui_->SAVEAS1, &QAction::triggered, this, &TPMonitor::SAVEAS1Click);
}

void TPMonitor::SetFileDialogs(std::function<QFileDialog&()> Open, std::function<QFileDialog&()> Save) {
    buffer_->Dialogs.SetFileDialogs(std::move(Open), std::move(Save));
}

void TPMonitor::UPLOAD1Click() {
    // The progress label takes the menu item's text only when the transfer reports that it
    // started.
    if (buffer_->Transfer.UPLOAD1Click()) ui_->ProgressLb->setText(ui_->UPLOAD1->text());
}

void TPMonitor::DOWNLOAD1Click(QAction* Sender) {
    // Only WRITEALL makes the download a broadcast.
    const bool broadcast = Sender == ui_->WRITEALL;
    if (buffer_->Transfer.DOWNLOAD1Click(broadcast, buffer_->Dialogs)) ui_->ProgressLb->setText(Sender->text());
}

void TPMonitor::OPEN1Click() { buffer_->Files.OPEN1Click(buffer_->Dialogs); }

void TPMonitor::SAVE1Click() { buffer_->Files.SAVE1Click(); }

void TPMonitor::SAVEAS1Click() { buffer_->Files.SAVEAS1Click(buffer_->Dialogs); }
