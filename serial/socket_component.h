#pragma once
// A thin component over BSD sockets: stream sockets of the Internet family,
// address, name and service look-ups, and asynchronous socket events raised
// on the user-interface thread. A failed operation goes to OnError when it
// is set, else it raises ESocketException with the code and its text.
// It lives on the user-interface thread: its events come from the Qt event
// loop (library serial_ui).
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "serial/component.h"
#include "serial/socket_errors.h"

class QObject;
class QSocketNotifier;

using TSocket = int;
constexpr TSocket InvalidSocket = -1;
constexpr int SocketError = -1;

// Event bits of SetAsyncStyles.
constexpr uint16_t FdRead = 0x01;
constexpr uint16_t FdWrite = 0x02;
constexpr uint16_t FdOob = 0x04;
constexpr uint16_t FdAccept = 0x08;
constexpr uint16_t FdConnect = 0x10;
constexpr uint16_t FdClose = 0x20;

// The notification of an asynchronous socket event: the socket in the first
// parameter, the event and its error code packed in the second.
constexpr uint32_t SocketSelectMsg = 2833;
constexpr int32_t wsaMakeSelectReply(uint16_t Event, uint16_t Error) {
    return static_cast<int32_t>(static_cast<uint32_t>(Error) << 16 | Event);
}
constexpr uint16_t wsaGetSelectEvent(int32_t lParam) { return static_cast<uint16_t>(lParam & 0xFFFF); }
constexpr uint16_t wsaGetSelectError(int32_t lParam) {
    return static_cast<uint16_t>(static_cast<uint32_t>(lParam) >> 16);
}

class TSocketComponent;
using TSocketNotifyEvent = std::function<void(TSocketComponent& Sender, TSocket Socket)>;
using TSocketErrorEvent = std::function<void(TSocketComponent& Sender, TSocket Socket, int32_t ErrorCode)>;

class TSocketComponent : public TComponent {
public:
    explicit TSocketComponent(TComponent* AOwner = nullptr);
    // Closes every socket created or accepted here.
    ~TSocketComponent() override;

    TSocketNotifyEvent OnAccept, OnConnect, OnDisconnect, OnRead, OnWrite;
    TSocketErrorEvent OnError;

    // Addresses and look-ups; a failed look-up gives the empty answer and
    // leaves its code in GetLastError.
    std::string NetAddr2String(in_addr Addr);
    // At most the first 15 characters; INADDR_NONE when they are no address.
    in_addr String2NetAddr(const std::string& S);
    std::string LookupAddress(in_addr Addr);
    in_addr LookupName(const std::string& Name);  // the first address, or 0
    std::string LookupPort(uint16_t Port);
    uint16_t LookupService(const std::string& Service);  // for "tcp"
    std::string GetLocalHost();
    std::string GetLocalAddress();
    int32_t GetLastError() const { return FLastError; }
    // The object that receives the asynchronous events.
    QObject* GetHandle() const;
    std::string GetDescription() const { return "BSD sockets"; }
    std::string GetSystemStatus() const { return "Running"; }

    // Socket operations: the call's result, SocketError on a failure (once
    // OnError has been told). "Would block" is no failure for listen, read,
    // write, shutdown and connect: the event follows when the socket is ready.
    TSocket CreateSocket();  // raises when the system gives no socket
    TSocket AcceptSocket(TSocket Socket, sockaddr_in& Address);
    int BindSocket(TSocket Socket, const sockaddr_in& Address);
    int ConnectSocket(TSocket Socket, const sockaddr_in& Address);
    int ListenSocket(TSocket Socket, int Backlog);
    int ReadSocket(TSocket Socket, void* Buf, int Len, int Flags);
    int WriteSocket(TSocket Socket, const void* Buf, int Len, int Flags);
    int ShutdownSocket(TSocket Socket, int How);
    int CloseSocket(TSocket Socket);
    // Makes the socket non-blocking and raises the events of Mask for it
    // (0: none any more).
    int SetAsyncStyles(TSocket Socket, uint16_t Mask);
    int SetSocketOptions(TSocket Socket, int Level, int Option, const void* Value, socklen_t Length);
    bool CanReadSocket(TSocket Socket, int32_t TimeoutMs);
    bool CanWriteSocket(TSocket Socket, int32_t TimeoutMs);

    // The notification procedure: SocketSelectMsg raises the event.
    void WindowProc(uint32_t Msg, TSocket Socket, int32_t lParam);

private:
    class TNotifyWindow;
    // A socket whose events are asked for. An event is raised once and then
    // waits until the call that takes it (read, write, accept) re-arms it.
    struct TAsync {
        uint16_t Mask = 0;
        QSocketNotifier* Reader = nullptr;
        QSocketNotifier* Writer = nullptr;
        bool ReadArmed = false;
        bool WriteArmed = false;
        bool Connecting = false;
        bool Closed = false;
    };

    int Result(TSocket Socket, int R, int Err, bool WouldBlockIsOk);
    void DoError(TSocket Socket, int32_t Code);
    void NotifierFired(TSocket Socket, bool Writable);
    uint16_t ReadEvent(TSocket Socket, TAsync& A, int32_t& Error);
    uint16_t WriteEvent(TSocket Socket, TAsync& A, int32_t& Error);
    TAsync* AsyncOf(TSocket Socket);
    void Rearm(TSocket Socket, bool Read, bool Write);
    void UpdateNotifiers(TAsync& A);
    void DropAsync(TSocket Socket);

    int32_t FLastError = 0;
    TNotifyWindow* FWindow;
    std::map<TSocket, TAsync> FAsync;
    std::set<TSocket> FOwned;
};
