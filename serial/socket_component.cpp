// The socket component. Asynchronous events come from socket notifiers of
// the user-interface thread's event loop; each event is raised once and
// waits to be taken (read, write, accept) before it can come again, so a
// socket nobody reads does not keep the loop busy.
#include "serial/socket_component.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <unistd.h>

#include <QObject>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>

#include "platform/exception_display.h"

namespace {
// The cap equals the longest dotted quad: four parts of up to three digits plus three dots, 4 * 3
// + 3 = 15.
constexpr size_t kMaxAddressText = 15;

// A socket counts as listening only when getsockopt succeeds and SO_ACCEPTCONN is set; a failed
// query counts as not listening.
bool Listening(TSocket Socket) {
    int on = 0;
    socklen_t len = sizeof on;
    return getsockopt(Socket, SOL_SOCKET, SO_ACCEPTCONN, &on, &len) == 0 && on != 0;
}

// A socket counts as connected when getpeername succeeds; an unconnected socket, or one whose
// connect is still pending, fails it.
bool Connected(TSocket Socket) {
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    return getpeername(Socket, reinterpret_cast<sockaddr*>(&peer), &len) == 0;
}

// A negative timeout becomes 0, so the check never blocks indefinitely. A timeout, a poll error or
// POLLNVAL (an invalid descriptor) all give false.
bool Ready(TSocket Socket, short Events, int32_t TimeoutMs) {
    pollfd p{Socket, Events, 0};
    const int n = poll(&p, 1, std::max<int32_t>(TimeoutMs, 0));
    return n > 0 && (p.revents & POLLNVAL) == 0;
}
}  // namespace

// The receiver of the notifiers. While it delivers an event, whatever the
// handler releases (a notifier, this window with its component) goes once
// the loop turns.
class TSocketComponent::TNotifyWindow : public QObject {
public:
    explicit TNotifyWindow(TSocketComponent* Owner) : FOwner(Owner) {}

    // Each notifier starts disabled and is a child of this window, so it is destroyed with it;
    // only UpdateNotifiers enables it. The lambda captures the descriptor and the direction, so
    // NotifierFired looks the socket up by number.
    QSocketNotifier* NewNotifier(TSocket Socket, bool Writer) {
        auto* n = new QSocketNotifier(Socket, Writer ? QSocketNotifier::Write : QSocketNotifier::Read, this);
        n->setEnabled(false);
        QObject::connect(n, &QSocketNotifier::activated, this, [this, Socket, Writer] { Fired(Socket, Writer); });
        return n;
    }

    // While FDelivering is above zero, a handler may be running inside the very object being
    // released, so deletion waits for the event loop; otherwise the object is deleted at once.
    void Release(QObject* Object) {
        if (FDelivering > 0)
            Object->deleteLater();
        else
            delete Object;
    }

    void Detach() { FOwner = nullptr; }

private:
    // A detached window ignores activations that arrive after its component is gone. The counter
    // nests, so a nested delivery still defers releases until the outermost one returns.
    void Fired(TSocket Socket, bool Writer) {
        if (!FOwner) return;
        ++FDelivering;
        FOwner->NotifierFired(Socket, Writer);
        --FDelivering;
    }

    TSocketComponent* FOwner;
    int FDelivering = 0;
};

TSocketComponent::TSocketComponent(TComponent* AOwner) : TComponent(AOwner), FWindow(new TNotifyWindow(this)) {}

// Notifiers are disabled before the sockets close, so none of them watches a descriptor number the
// system may reuse. The window is detached before it is released, so a deferred delete cannot call
// back into this object.
TSocketComponent::~TSocketComponent() {
    for (auto& [socket, a] : FAsync) {
        a.Reader->setEnabled(false);
        a.Writer->setEnabled(false);
    }
    for (TSocket s : FOwned) ::close(s);
    FWindow->Detach();
    FWindow->Release(FWindow);
}

QObject* TSocketComponent::GetHandle() const { return FWindow; }

// Any result other than SocketError passes through unchanged. A failure is mapped into FLastError
// and reported through DoError, unless it is a would-block and WouldBlockIsOk is set; that case
// returns silently, and the event follows later.
int TSocketComponent::Result(TSocket Socket, int R, int Err, bool WouldBlockIsOk) {
    if (R != SocketError) return R;
    FLastError = SocketErrorFromErrno(Err);
    if (!(WouldBlockIsOk && FLastError == sockWouldBlock)) DoError(Socket, FLastError);
    return SocketError;
}

// Without an OnError handler the failure is thrown. With one, the handler runs and the caller
// still gets SocketError.
void TSocketComponent::DoError(TSocket Socket, int32_t Code) {
    if (!OnError) throw ESocketException(Code);
    // A copy: the handler may destroy this component.
    const TSocketErrorEvent handler = OnError;
    handler(*this, Socket, Code);
}

// The buffer is zeroed, so a failed conversion gives an empty string.
std::string TSocketComponent::NetAddr2String(in_addr Addr) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &Addr, text, sizeof text);
    return text;
}

// Only the success of inet_aton decides the result; any text it rejects is stored as INADDR_NONE.
in_addr TSocketComponent::String2NetAddr(const std::string& S) {
    in_addr addr{};
    if (inet_aton(S.substr(0, kMaxAddressText).c_str(), &addr) == 0) addr.s_addr = INADDR_NONE;
    return addr;
}

// NI_NAMEREQD turns a missing reverse name into a failure instead of numeric text; the failure
// gives an empty string with FLastError set.
std::string TSocketComponent::LookupAddress(in_addr Addr) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr = Addr;
    char host[NI_MAXHOST] = {};
    const int r = getnameinfo(reinterpret_cast<sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0,
                              NI_NAMEREQD);
    if (r != 0) {
        FLastError = SocketErrorFromLookup(r, errno);
        return {};
    }
    return host;
}

// Only IPv4 stream results are requested. On failure the zero address is returned.
in_addr TSocketComponent::LookupName(const std::string& Name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    in_addr addr{};
    const int r = getaddrinfo(Name.c_str(), nullptr, &hints, &found);
    if (r != 0) {
        FLastError = SocketErrorFromLookup(r, errno);
        return addr;
    }
    // Only the first result is used; the rest of the list is freed unread.
    addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return addr;
}

// A null protocol matches an entry of any protocol. The port is converted to network order before
// the lookup. Failure is detected through the null result pointer, not the return value, and is
// always reported as a service error.
std::string TSocketComponent::LookupPort(uint16_t Port) {
    servent entry{};
    servent* found = nullptr;
    char buffer[1024];
    getservbyport_r(htons(Port), nullptr, &entry, buffer, sizeof buffer, &found);
    if (!found) {
        FLastError = SocketErrorFromLookup(EAI_SERVICE, 0);
        return {};
    }
    return found->s_name;
}

// s_port holds the port in network order, so it is converted back to host order.
uint16_t TSocketComponent::LookupService(const std::string& Service) {
    servent entry{};
    servent* found = nullptr;
    char buffer[1024];
    getservbyname_r(Service.c_str(), "tcp", &entry, buffer, sizeof buffer, &found);
    if (!found) {
        FLastError = SocketErrorFromLookup(EAI_SERVICE, 0);
        return 0;
    }
    return ntohs(static_cast<uint16_t>(found->s_port));
}

std::string TSocketComponent::GetLocalHost() {
    char name[256] = {};
    // One byte is held back, so the zeroed array stays terminated even if the name is truncated.
    if (gethostname(name, sizeof name - 1) != 0) {
        FLastError = SocketErrorFromErrno(errno);
        return {};
    }
    return name;
}

std::string TSocketComponent::GetLocalAddress() {
    const std::string host = GetLocalHost();
    if (host.empty()) return {};
    const in_addr addr = LookupName(host);
    // LookupName returns the zero address on failure, so that case gives an empty string rather
    // than the text of the zero address.
    return addr.s_addr == 0 ? std::string() : NetAddr2String(addr);
}

// SOCK_CLOEXEC keeps the socket out of programs started later. Every socket made here goes into
// FOwned, so the destructor closes it.
TSocket TSocketComponent::CreateSocket() {
    const TSocket s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        FLastError = SocketErrorFromErrno(errno);
        throw ESocketException(FLastError);
    }
    FOwned.insert(s);
    return s;
}

TSocket TSocketComponent::AcceptSocket(TSocket Socket, sockaddr_in& Address) {
    socklen_t len = sizeof Address;
    const TSocket s = ::accept4(Socket, reinterpret_cast<sockaddr*>(&Address), &len, SOCK_CLOEXEC);
    // errno is saved before Rearm, whose notifier calls may change it. The listener is re-armed
    // whether or not accept succeeded, so the next pending connection raises a new accept event.
    const int err = errno;
    Rearm(Socket, true, false);
    if (s < 0) {
        Result(Socket, SocketError, err, false);
        return InvalidSocket;
    }
    FOwned.insert(s);
    // An accepted socket raises the events its listener raises.
    if (const TAsync* listener = AsyncOf(Socket)) SetAsyncStyles(s, listener->Mask);
    return s;
}

int TSocketComponent::BindSocket(TSocket Socket, const sockaddr_in& Address) {
    const int r = ::bind(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof Address);
    return Result(Socket, r, errno, false);
}

int TSocketComponent::ConnectSocket(TSocket Socket, const sockaddr_in& Address) {
    const int r = ::connect(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof Address);
    const int err = errno;
    // On a non-blocking socket, EINPROGRESS means the connect is under way, not that it failed.
    if (r != 0 && err != EINPROGRESS) return Result(Socket, r, err, false);
    // Under way: the connect event tells how it ended.
    if (TAsync* a = AsyncOf(Socket)) {
        // Connecting keeps the writer notifier enabled whatever the mask; WriteEvent then reads
        // the outcome and reports FdConnect.
        a->Connecting = true;
        UpdateNotifiers(*a);
    }
    // A pending connect returns SocketError with FLastError set to would-block, without calling
    // OnError.
    if (r == 0) return 0;
    FLastError = sockWouldBlock;
    return SocketError;
}

int TSocketComponent::ListenSocket(TSocket Socket, int Backlog) {
    const int r = ::listen(Socket, Backlog);
    const int err = errno;
    // Only a successful listen arms the reader for accept events. Rearm does nothing for a socket
    // without async styles.
    if (r == 0) Rearm(Socket, true, false);
    return Result(Socket, r, err, true);
}

int TSocketComponent::ReadSocket(TSocket Socket, void* Buf, int Len, int Flags) {
    const auto n = static_cast<int>(::recv(Socket, Buf, static_cast<size_t>(std::max(Len, 0)), Flags));
    const int err = errno;
    // Every read re-arms the read event, even a failed or would-block one, so the next data or the
    // close is raised again.
    Rearm(Socket, true, false);
    return Result(Socket, n, err, true);
}

int TSocketComponent::WriteSocket(TSocket Socket, const void* Buf, int Len, int Flags) {
    // A peer that has gone is an error code, never a signal that ends the program.
    const auto n = static_cast<int>(
        ::send(Socket, Buf, static_cast<size_t>(std::max(Len, 0)), Flags | MSG_NOSIGNAL));
    const int err = errno;
    // Only a write that found the send buffer full re-arms FdWrite, so the next write event means
    // room has come back.
    if (n < 0 && (err == EAGAIN || err == EWOULDBLOCK)) Rearm(Socket, false, true);
    return Result(Socket, n, err, true);
}

int TSocketComponent::ShutdownSocket(TSocket Socket, int How) {
    const int r = ::shutdown(Socket, How);
    return Result(Socket, r, errno, true);
}

int TSocketComponent::CloseSocket(TSocket Socket) {
    // The notifiers go before the close, so neither one watches a descriptor number that may be
    // reused.
    DropAsync(Socket);
    FOwned.erase(Socket);
    const int r = ::close(Socket);
    return Result(Socket, r, errno, false);
}

int TSocketComponent::SetAsyncStyles(TSocket Socket, uint16_t Mask) {
    const int flags = fcntl(Socket, F_GETFL);
    // The socket becomes non-blocking even when Mask is 0.
    if (flags < 0 || fcntl(Socket, F_SETFL, flags | O_NONBLOCK) < 0) return Result(Socket, SocketError, errno, false);
    if (Mask == 0) {
        DropAsync(Socket);
        return 0;
    }
    // operator[] creates the entry on first use. Its two notifiers are made once and kept through
    // later mask changes.
    TAsync& a = FAsync[Socket];
    if (!a.Reader) {
        a.Reader = FWindow->NewNotifier(Socket, false);
        a.Writer = FWindow->NewNotifier(Socket, true);
    }
    a.Mask = Mask;
    // What can come now: connections on a listening socket; data, the
    // close and room for writing on a connected one.
    const bool listening = Listening(Socket), connected = !listening && Connected(Socket);
    // Example: a fresh, unconnected socket given FdRead | FdWrite arms neither direction; both are
    // armed when its connect completes in WriteEvent. A socket that has already reported its close
    // stays disarmed for reading.
    a.ReadArmed = !a.Closed && (listening || connected) && (Mask & (FdRead | FdClose | FdAccept));
    a.WriteArmed = connected && (Mask & FdWrite);
    UpdateNotifiers(a);
    return 0;
}

int TSocketComponent::SetSocketOptions(TSocket Socket, int Level, int Option, const void* Value, socklen_t Length) {
    const int r = setsockopt(Socket, Level, Option, Value, Length);
    return Result(Socket, r, errno, false);
}

bool TSocketComponent::CanReadSocket(TSocket Socket, int32_t TimeoutMs) { return Ready(Socket, POLLIN, TimeoutMs); }

bool TSocketComponent::CanWriteSocket(TSocket Socket, int32_t TimeoutMs) {
    return Ready(Socket, POLLOUT, TimeoutMs);
}

TSocketComponent::TAsync* TSocketComponent::AsyncOf(TSocket Socket) {
    auto it = FAsync.find(Socket);
    return it == FAsync.end() ? nullptr : &it->second;
}

void TSocketComponent::Rearm(TSocket Socket, bool Read, bool Write) {
    TAsync* a = AsyncOf(Socket);
    if (!a) return;
    // Only the directions asked for are re-armed, and only with events of the mask; after a close
    // the read side stays off.
    if (Read && !a->Closed) a->ReadArmed = a->Mask & (FdRead | FdClose | FdAccept);
    if (Write) a->WriteArmed = a->Mask & FdWrite;
    UpdateNotifiers(*a);
}

void TSocketComponent::UpdateNotifiers(TAsync& A) {
    A.Reader->setEnabled(A.ReadArmed);
    // The writer also watches for the end of a pending connect, even when FdWrite is not in the
    // mask.
    A.Writer->setEnabled(A.WriteArmed || A.Connecting);
}

void TSocketComponent::DropAsync(TSocket Socket) {
    auto it = FAsync.find(Socket);
    if (it == FAsync.end()) return;
    // Both notifiers are disabled and released through the window, which defers deletion while a
    // delivery is in progress.
    for (QSocketNotifier* n : {it->second.Reader, it->second.Writer}) {
        n->setEnabled(false);
        FWindow->Release(n);
    }
    FAsync.erase(it);
}

uint16_t TSocketComponent::ReadEvent(TSocket Socket, TAsync& A, int32_t& Error) {
    // The read event is disarmed first, so it fires once until re-armed. A listening socket
    // reports accept without reading data.
    A.ReadArmed = false;
    if (Listening(Socket)) return FdAccept;
    char c;
    // A one-byte peek tells the cases apart without consuming anything: a positive count means
    // data, 0 means the peer's orderly close, and an error means a failed connection.
    const ssize_t n = ::recv(Socket, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) return FdRead;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        A.ReadArmed = true;  // nothing after all
        return 0;
    }
    // The peer closed (0) or the connection failed.
    Error = n < 0 ? SocketErrorFromErrno(errno) : 0;
    // Closed keeps the reader disarmed for good; Rearm and SetAsyncStyles check it.
    A.Closed = true;
    return FdClose;
}

uint16_t TSocketComponent::WriteEvent(TSocket Socket, TAsync& A, int32_t& Error) {
    // With no pending connect, writability means room to write. It stays disarmed until a write
    // hits a full buffer.
    if (!A.Connecting) {
        A.WriteArmed = false;
        return FdWrite;
    }
    A.Connecting = false;
    int err = 0;
    socklen_t len = sizeof err;
    // SO_ERROR holds the outcome of the non-blocking connect. Only a success arms the events of
    // the mask; after a failure the arming is left as it was.
    if (getsockopt(Socket, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    Error = SocketErrorFromErrno(err);
    if (err == 0) {
        A.ReadArmed = !A.Closed && (A.Mask & (FdRead | FdClose));
        A.WriteArmed = A.Mask & FdWrite;
    }
    return FdConnect;
}

void TSocketComponent::NotifierFired(TSocket Socket, bool Writable) {
    TAsync* a = AsyncOf(Socket);
    if (!a) return;
    int32_t error = 0;
    const uint16_t event = Writable ? WriteEvent(Socket, *a, error) : ReadEvent(Socket, *a, error);
    // The notifiers are updated before any handler runs, so the disarmed state holds even if the
    // handler never reads. An event outside the mask is consumed silently; for example, a
    // completed connect on a socket whose mask is only FdRead raises nothing.
    UpdateNotifiers(*a);
    if ((a->Mask & event) == 0) return;
    // The last use of this component here: the handler may destroy it.
    WindowProc(SocketSelectMsg, Socket, wsaMakeSelectReply(event, static_cast<uint16_t>(error)));
}

void TSocketComponent::WindowProc(uint32_t Msg, TSocket Socket, int32_t lParam) {
    if (Msg != SocketSelectMsg) return;
    try {
        // A non-zero error in the upper half goes to OnError instead of the event handler. If no
        // OnError handler is set, the exception is caught below.
        if (const uint16_t error = wsaGetSelectError(lParam)) {
            DoError(Socket, error);
            return;
        }
        const TSocketNotifyEvent* event = nullptr;
        // Any value not listed, FdOob included, selects no handler.
        switch (wsaGetSelectEvent(lParam)) {
        case FdRead:
            event = &OnRead;
            break;
        case FdWrite:
            event = &OnWrite;
            break;
        case FdAccept:
            event = &OnAccept;
            break;
        case FdConnect:
            event = &OnConnect;
            break;
        case FdClose:
            event = &OnDisconnect;
            break;
        }
        if (!event || !*event) return;
        // The handler is copied before the call, so it stays valid even if it reassigns the event
        // or destroys this component.
        const TSocketNotifyEvent handler = *event;
        handler(*this, Socket);
    } catch (const std::exception& e) {
        // Never across the event loop.
        ShowException(e);
    }
}
