#pragma once
// A serial line on a POSIX terminal device: non-blocking, raw, and held
// exclusively. Every failure is a system error number (sys_errors.h), 0 is
// success.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

struct SerialLineSettings {
    uint32_t BaudRate = 9600;   // plain bit rate
    uint8_t DataBits = 8;       // 5..8
    uint8_t Parity = 0;         // 0 none, 1 odd, 2 even, 3 mark, 4 space
    uint8_t StopBits = 0;       // 0 one, 1 one and a half, 2 two
    bool RtsCtsFlow = false;    // output waits for CTS, RTS follows the input
    bool XonXoffOutput = false; // output obeys received XON/XOFF
    bool XonXoffInput = false;  // the driver sends XON/XOFF for the input
    uint8_t XonChar = 17, XoffChar = 19;
};

// The driver's running counts since it started; a caller diffs them.
struct LineErrorCounts {
    uint32_t Overrun = 0, Parity = 0, Framing = 0, Break = 0, BufferOverrun = 0;
};

// Reads the line settings of any terminal descriptor as the driver reports
// them (a pseudo-terminal master reports its slave's).
uint32_t ReadLineSettings(int fd, SerialLineSettings& settings);

// One open device. Open and Close belong to one thread while no other thread
// uses the device; the other operations may be called from several threads.
class SerialDevice {
public:
    SerialDevice() = default;
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;
    ~SerialDevice();

    // Opens the terminal at path in raw mode (the line settings stay as the
    // driver has them), exclusively: a device held by anyone, this process
    // included, gives AccessDenied; a path that is no terminal InvalidFunction.
    uint32_t Open(const std::string& path);
    // Gives up the exclusive hold and closes; harmless when closed.
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }

    // A rate the driver has no setting for, or a value out of range, gives
    // InvalidParameter and leaves the line as it was. A pseudo-terminal
    // carries whole bytes only: there the data bits and parity asked for
    // are kept and reported back, not applied.
    uint32_t Apply(const SerialLineSettings& settings);
    uint32_t Query(SerialLineSettings& settings) const;

    // Both return the bytes moved, 0 meaning "nothing now", or -1 with *err
    // set. When the far side is gone (the device hung up) they return -1 with
    // GenFailure and HungUp() is true from then on; poll() on Fd() then keeps
    // reporting POLLHUP, so the caller stops waiting on it.
    long Read(void* buf, size_t n, uint32_t* err);
    long Write(const void* buf, size_t n, uint32_t* err);
    bool HungUp() const { return hungUp_; }

    // Controls a driver may lack (modem lines, error counts, the output
    // queue) answer 0 without error there; once a driver has said it has
    // none, it is not asked again until the next open.
    uint32_t InputQueued() const;   // bytes the driver holds for reading
    uint32_t OutputQueued() const;  // bytes the driver holds that have not left yet
    // Current lines: 0x10 CTS, 0x20 DSR, 0x40 RI, 0x80 DCD; 0 where the
    // device has none.
    uint8_t ModemLines() const;
    uint32_t SetDtr(bool on);
    uint32_t SetRts(bool on);
    uint32_t SetBreak(bool on);
    uint32_t PurgeInput();
    uint32_t PurgeOutput();
    // All zero, without error, where the device keeps no counts.
    uint32_t ErrorCounts(LineErrorCounts& counts) const;

private:
    uint32_t SetModemLine(int line, bool on);
    long Failed(int errnum, uint32_t* err);
    // An ioctl on a control the driver may lack; false when it failed, with
    // missing set when the driver has no such control.
    bool Ask(unsigned long request, void* arg, std::atomic<bool>& missing) const;

    int fd_ = -1;
    std::atomic<bool> hungUp_{false};
    mutable std::atomic<bool> linesMissing_{false};
    mutable std::atomic<bool> controlMissing_{false};
    mutable std::atomic<bool> countsMissing_{false};
    mutable std::atomic<bool> outQueueMissing_{false};
    bool pseudo_ = false;
    // The frame last applied; what a pseudo-terminal reports for it.
    uint8_t frameBits_ = 8;
    uint8_t frameParity_ = 0;
};
