#pragma once
// What the request engine asks of the poll scheduler after each reply,
// error or time-out.
class MonitorScheduler {
public:
    virtual ~MonitorScheduler() = default;
    // Chooses and sends the next request, or ends polling when no slot runs.
    virtual void SendNextRequest() = 0;
    // Moves the poll stage and the polled slot on.
    virtual void AdvancePollStage() = 0;
    // The decoders of the identify and device-information stages.
    virtual void DecodeModelId() = 0;
    virtual void DecodeDeviceInfo() = 0;
    // The slot stops running because it does not answer: its display, the
    // selection and the menus follow.
    virtual void DropSlot(int Slot) = 0;
};
