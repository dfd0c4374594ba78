// The socket component on the loopback interface: its asynchronous events
// reach the user-interface thread's event loop.
#include "serial/socket_component.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/exception_display.h"
#include "tests/support/event_loop.h"

namespace {
// Builds an IPv4 loopback address; port 0 lets bind pick a free port.
sockaddr_in Loopback(uint16_t Port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(Port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Asks the system which port S is bound to, used after binding to port 0.
uint16_t PortOf(TSocket S) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(S, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

// Every event a component raises, in order, as "Name:socket".
struct Recorder {
    std::vector<std::string> events;
    std::vector<int32_t> errors;

    // Each On handler appends its name and socket number, such as "read:7", while OnError records
    // only the code.
    explicit Recorder(TSocketComponent& C) {
        auto note = [this](const char* Name) {
            return [this, Name](TSocketComponent&, TSocket S) { events.push_back(Name + (":" + std::to_string(S))); };
        };
        C.OnAccept = note("accept");
        C.OnConnect = note("connect");
        C.OnRead = note("read");
        C.OnWrite = note("write");
        C.OnDisconnect = note("close");
        C.OnError = [this](TSocketComponent&, TSocket, int32_t Code) { errors.push_back(Code); };
    }
    bool Saw(const std::string& E) const { return std::find(events.begin(), events.end(), E) != events.end(); }
    std::string Event(const char* Name, TSocket S) const { return Name + (":" + std::to_string(S)); }
};

std::string gShown;

// A client connected (blocking) to a listening server; the server has not
// accepted yet.
struct Pair {
    // Members are built in declaration order: server and client, then cli registers on client,
    // then the sockets are created before the constructor body binds, listens and connects.
    TSocketComponent server, client;
    Recorder cli{client};
    TSocket listener = server.CreateSocket();
    TSocket c = client.CreateSocket();
    Pair() {
        server.BindSocket(listener, Loopback(0));
        server.ListenSocket(listener, 1);
        // No async styles are set yet, so this connect blocks and must return 0; the listen
        // backlog holds it before any accept.
        EXPECT_EQ(client.ConnectSocket(c, Loopback(PortOf(listener))), 0);
    }
};

std::string Read(TSocketComponent& C, TSocket S) {
    char buf[64];
    const int n = C.ReadSocket(S, buf, sizeof buf, 0);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}
}  // namespace

TEST(SocketComponent, LoopbackConnectReadWriteAndCloseEvents) {
    TSocketComponent server, client;
    Recorder srv(server), cli(client);

    const TSocket listener = server.CreateSocket();
    // Async events are chosen before bind and listen, so the accept event can be delivered.
    server.SetAsyncStyles(listener, FdAccept | FdRead | FdClose);
    ASSERT_EQ(server.BindSocket(listener, Loopback(0)), 0);
    ASSERT_EQ(server.ListenSocket(listener, 4), 0);

    const TSocket c = client.CreateSocket();
    client.SetAsyncStyles(c, FdConnect | FdRead | FdWrite | FdClose);
    const int r = client.ConnectSocket(c, Loopback(PortOf(listener)));
    // With async styles the connect may finish later, reporting sockWouldBlock rather than
    // success.
    EXPECT_TRUE(r == 0 || client.GetLastError() == sockWouldBlock);
    EXPECT_TRUE(cli.errors.empty());  // a connect under way is no failure

    // PumpUntil runs the event loop until the predicate holds.
    ASSERT_TRUE(PumpUntil([&] { return srv.Saw(srv.Event("accept", listener)); }));
    sockaddr_in peer{};
    const TSocket accepted = server.AcceptSocket(listener, peer);
    ASSERT_NE(accepted, InvalidSocket);
    EXPECT_EQ(peer.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    ASSERT_TRUE(PumpUntil([&] { return cli.Saw(cli.Event("write", c)); }));
    EXPECT_EQ(cli.events.front(), cli.Event("connect", c));  // connected, then room to write

    ASSERT_EQ(client.WriteSocket(c, "hello", 5, 0), 5);
    ASSERT_TRUE(PumpUntil([&] { return srv.Saw(srv.Event("read", accepted)); }));
    EXPECT_EQ(Read(server, accepted), "hello");
    ASSERT_EQ(server.WriteSocket(accepted, "back", 4, 0), 4);
    ASSERT_TRUE(PumpUntil([&] { return cli.Saw(cli.Event("read", c)); }));
    EXPECT_EQ(Read(client, c), "back");

    // A read event comes once until the data is taken.
    PumpFor(std::chrono::milliseconds(50));
    // After 50 ms of extra pumping, the server's read event has still been counted only once.
    EXPECT_EQ(std::count(srv.events.begin(), srv.events.end(), srv.Event("read", accepted)), 1);

    EXPECT_EQ(client.CloseSocket(c), 0);
    EXPECT_TRUE(PumpUntil([&] { return srv.Saw(srv.Event("close", accepted)); }));
    EXPECT_TRUE(srv.errors.empty());
    EXPECT_TRUE(cli.errors.empty());
}

TEST(SocketComponent, AHandlerMayCloseItsSocketOrDestroyTheComponent) {
    TSocketComponent server;
    auto* client = new TSocketComponent;
    const TSocket listener = server.CreateSocket();
    server.SetAsyncStyles(listener, FdAccept | FdClose);
    server.BindSocket(listener, Loopback(0));
    server.ListenSocket(listener, 1);
    int closes = 0;
    // Accepting inside the event gives the server the connected socket, whose close it will later
    // see.
    server.OnAccept = [](TSocketComponent& s, TSocket l) {
        sockaddr_in peer{};
        s.AcceptSocket(l, peer);
    };
    server.OnDisconnect = [&](TSocketComponent& s, TSocket a) {
        ++closes;
        // Closing inside the close handler must not raise a second close event, as checked at the
        // end.
        s.CloseSocket(a);
    };
    bool gone = false;
    client->OnConnect = [&](TSocketComponent& c, TSocket) {
        // Deletes the component from within its own handler, so the loop must not touch it
        // afterwards.
        delete &c;
        gone = true;
    };
    const TSocket c = client->CreateSocket();
    client->SetAsyncStyles(c, FdConnect);
    client->ConnectSocket(c, Loopback(PortOf(listener)));
    ASSERT_TRUE(PumpUntil([&] { return gone; }));
    PumpFor(std::chrono::milliseconds(20));  // what the handlers released goes now

    // The client's socket went with its component: the server sees it close.
    ASSERT_TRUE(PumpUntil([&] { return closes == 1; }));
    PumpFor(std::chrono::milliseconds(20));
    EXPECT_EQ(closes, 1);
}

TEST(SocketComponent, ARefusedConnectionReachesTheErrorEvent) {
    TSocketComponent probe;
    const TSocket unused = probe.CreateSocket();
    probe.BindSocket(unused, Loopback(0));
    const uint16_t port = PortOf(unused);  // bound, never listening: nobody answers there

    TSocketComponent client;
    Recorder cli(client);
    const TSocket c = client.CreateSocket();
    client.SetAsyncStyles(c, FdConnect | FdRead | FdClose);
    client.ConnectSocket(c, Loopback(port));
    ASSERT_TRUE(PumpUntil([&] { return !cli.errors.empty(); }));
    // 10061 is the code for a refused connection.
    EXPECT_EQ(cli.errors.front(), 10061);
    EXPECT_FALSE(cli.Saw(cli.Event("connect", c)));
}

TEST(SocketComponent, WithoutAnErrorEventAFailureRaisesItsText) {
    TSocketComponent sockets;
    const TSocket s = sockets.CreateSocket();
    sockets.BindSocket(s, Loopback(0));
    const TSocket other = sockets.CreateSocket();
    try {
        // No OnError is set, so binding a second socket to the port in use throws
        // ESocketException.
        sockets.BindSocket(other, Loopback(PortOf(s)));
        FAIL() << "bound twice";
    } catch (const ESocketException& e) {
        EXPECT_EQ(e.ErrorCode, 10048);
        EXPECT_STREQ(e.what(), "Address already in use");
    }
    EXPECT_EQ(sockets.GetLastError(), 10048);

    // An event that brings an error and no handler is shown, never thrown
    // into the event loop.
    SetExceptionDisplay([](const std::exception& e) { gShown = e.what(); });
    // WindowProc is called directly with a select reply that carries FdConnect and error 10061.
    sockets.WindowProc(SocketSelectMsg, s, wsaMakeSelectReply(FdConnect, 10061));
    SetExceptionDisplay(nullptr);
    EXPECT_EQ(gShown, "Connection refused");
}

TEST(SocketComponent, AnEmptyNonBlockingReadIsNoFailure) {
    Pair p;
    TSocketComponent& client = p.client;
    const TSocket c = p.c;
    client.SetAsyncStyles(c, FdRead);
    char b;
    // Nothing was sent, so a non-blocking read fails with would-block, which is not passed to
    // OnError.
    EXPECT_EQ(client.ReadSocket(c, &b, 1, 0), SocketError);
    EXPECT_EQ(client.GetLastError(), sockWouldBlock);
    EXPECT_TRUE(p.cli.errors.empty());
    // CanReadSocket and CanWriteSocket wait up to the given limit for readiness.
    EXPECT_FALSE(client.CanReadSocket(c, 10));
    EXPECT_TRUE(client.CanWriteSocket(c, 10));
}

TEST(SocketComponent, WritingToAPeerThatHasGoneIsAnErrorCode) {
    Pair p;
    TSocketComponent& client = p.client;
    const TSocket c = p.c;
    sockaddr_in peer{};
    // The accepted socket is closed straight away, so the client's peer is gone.
    p.server.CloseSocket(p.server.AcceptSocket(p.listener, peer));
    ASSERT_TRUE(client.CanReadSocket(c, 5000));  // the peer's close has arrived
    client.WriteSocket(c, "x", 1, 0);            // answered by a reset
    ASSERT_TRUE(client.CanReadSocket(c, 5000));
    // Never a signal that ends the program.
    EXPECT_EQ(client.WriteSocket(c, "y", 1, 0), SocketError);
    ASSERT_EQ(p.cli.errors.size(), 1u);
    // Depending on timing the failure is a reset (10054) or a write after shutdown (10058).
    EXPECT_TRUE(p.cli.errors[0] == 10054 || p.cli.errors[0] == 10058) << p.cli.errors[0];
}

TEST(SocketComponent, AddressTexts) {
    TSocketComponent sockets;
    struct Case {
        const char* text;
        const char* back;  // what the address reads as, "" for none
    } cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"10.1.2.3", "10.1.2.3"},
        {"192.168.100.200:502", "192.168.100.200"},  // only the first 15 characters count
        {"not an address", ""},
    };
    for (const Case& c : cases) {
        const in_addr a = sockets.String2NetAddr(c.text);
        // INADDR_NONE marks a text that does not parse as an address.
        EXPECT_EQ(a.s_addr == INADDR_NONE ? std::string() : sockets.NetAddr2String(a), c.back) << c.text;
    }
    EXPECT_EQ(sockets.LookupName("127.0.0.1").s_addr, htonl(INADDR_LOOPBACK));
    // An unknown service name gives 0 and sets the last error to 11004.
    EXPECT_EQ(sockets.LookupService("no-such-service-here"), 0);
    EXPECT_EQ(sockets.GetLastError(), 11004);
}
