// What the request engine tells the user when a transfer stops: which
// transfer, at which step, and what the controller or the buffer holds.
#include <string>

#include "app/message_strings.h"
#include "monitor/comm_errors.h"
#include "monitor/request_engine.h"

// Each transfer's name and the text telling what it left behind. A menu load has no such text.
// None gets two empty texts, and NoAnswerMessage never asks for them because it answers None
// first.
RequestEngine::TransferWording RequestEngine::WordingOf(Transfer T) {
    switch (T) {
    case Transfer::Upload: return {MsgUploadTransfer, MsgBufferKept};
    case Transfer::Download: return {MsgDownloadTransfer, MsgBufferPartlyWritten};
    case Transfer::RampRead: return {MsgRampReadTransfer, MsgProgramsKept};
    case Transfer::RampWrite: return {MsgRampWriteTransfer, MsgProgramsPartlyWritten};
    case Transfer::MenuLoad: return {MsgMenuLoadTransfer, ""};
    case Transfer::MenuReadAll: return {MsgMenuReadAllTransfer, MsgMenuPartlyRead};
    case Transfer::MenuWriteAll: return {MsgMenuWriteAllTransfer, MsgMenuPartlyWritten};
    case Transfer::None: break;
    }
    return {"", ""};
}

std::string RequestEngine::StepOf(Transfer T) const {
    const TransferProgress at = ProgressOf(T);
    // Menu transfers give their place as a menu item; the others give it as a step out of the
    // transfer's step count.
    const bool menu = T == Transfer::MenuLoad || T == Transfer::MenuReadAll || T == Transfer::MenuWriteAll;
    return menu ? MenuItemWhere(at.Step) : StepWhere(at.Step, at.Steps);
}

std::string RequestEngine::NoAnswerMessage(Transfer T, int Slot) const {
    // Slots count from zero but are shown from one, so slot 0 is device 1.
    const std::string device = MsgDevice + std::to_string(Slot + 1);
    if (T == Transfer::None) return device + MsgNoAnswerTransferStopped;
    const TransferWording text = WordingOf(T);
    // The register sent last goes into the text along with the transfer's name, step and what it
    // left.
    return NoAnswerText(device, text.Name, StepOf(T), sentRegister_, text.Left);
}
