#pragma once
// A wake-up that poll() can wait on together with a device.
class EventFd {
public:
    EventFd();
    ~EventFd();
    EventFd(const EventFd&) = delete;
    EventFd& operator=(const EventFd&) = delete;

    bool Valid() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    void Signal();
    // Clears pending signals.
    void Drain();

private:
    int fd_;
};
