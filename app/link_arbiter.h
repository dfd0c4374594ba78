#pragma once
// Which tool holds the serial line. Only one port component can have the
// line open; the holder's id names it, 0 when the line is free.
class TCustomComPort;

enum PortOwnerId {
    OwnerFree = 0,
    OwnerTester = 1,
    OwnerDeviceProtocol = 2,
    OwnerMonitor = 3,
    OwnerRecorder = 4,
    OwnerFirmware = 5,
    OwnerDeviceCopy = 6,
};

// Whether tool Id may go ahead while Owner holds the line: the line is free
// or already its own.
inline bool OwnerAdmits(int Owner, int Id) { return Owner == OwnerFree || Owner == Id; }

class LinkArbiter {
public:
    int PortOwner() const { return owner_; }
    bool Free() const { return owner_ == OwnerFree; }
    bool Admits(int Id) const { return OwnerAdmits(owner_, Id); }

    // Opens Port for tool Id. False, with nothing opened, while another tool
    // holds the line. A failed open raises the layer's exception and the line
    // stays as it was: it is granted only once the port is open.
    bool OpenFor(int Id, TCustomComPort& Port);
    // Closes Port and gives the line back when Id holds it.
    void CloseFor(int Id, TCustomComPort& Port);
    // Gives the line back when Id holds it.
    void Release(int Id);

private:
    int owner_ = OwnerFree;
};
