/*
 * Tests TcpServer directly, with a Client as the peer. The cases cover binding and rebinding, one
 * execute call per read of the arrived bytes, large transfers and the connection limit. They also
 * cover stopping, how exceptions from handlers, resets, thread starts and accepts are reported,
 * which addresses the server listens on, and whether finished connection threads are cleaned up.
 * Events are recorded as plain strings such as "connect" and "exception:<what>", so a test can
 * check their order. Gate holds a handler at a chosen point, so bytes can arrive or a stop can
 * happen while it is busy.
 */
#include "ServerTestSupport.h"
#include "command/CommandService.h"
#include "platform/TcpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <ifaddrs.h>
#include <memory>
#include <linux/sockios.h>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace ServerTestSupport;
using namespace std::chrono_literals;

// A handler that must not go on until the test lets it.
class Gate final {
public:
    void open() { m_promise.set_value(); }
    // Returns false once WaitLimit passes without open, so a test that never opens the gate cannot
    // hold a server thread forever.
    bool wait() { return m_future.wait_for(WaitLimit) == std::future_status::ready; }

private:
    std::promise<void> m_promise;
    // A shared future lets wait be called more than once.
    std::shared_future<void> m_future = m_promise.get_future().share();
};

void echo(TcpConnection& connection)
{
    const size_t n = connection.inputSize();
    // An execute with no input writes nothing.
    if (n == 0)
        return;
    // Reads every byte that has arrived and sends it all back in one flush.
    connection.write(connection.read(n));
    connection.flush();
}

// Every event recorded under a plain name; the execute handler is the test's.
TcpServer::Events recordedEvents(Recorder& recorder,
                                 std::function<void(TcpConnection&)> execute = echo)
{
    TcpServer::Events events;
    events.onConnect = [&recorder](TcpConnection&) { recorder.add("connect"); };
    events.onDisconnect = [&recorder](TcpConnection&) { recorder.add("disconnect"); };
    events.onExecute = std::move(execute);
    events.onException = [&recorder](TcpConnection&, const std::exception& e) {
        recorder.add(std::string("exception:") + e.what());
    };
    // Failures of the listening side, rather than of one connection, get a "listen:" prefix.
    events.onListenException = [&recorder](const std::string& message) {
        recorder.add("listen:" + message);
    };
    return events;
}

size_t stopAsTheWindowsDo(TcpServer& server)
{
    // The list size is read before the drop, so the caller learns how many connections the stop
    // closed.
    const size_t dropped = listSize(server);
    command::dropConnections(server);
    server.setActive(false);
    return dropped;
}

TEST(TcpServer, BindingATakenPortThrowsAndLeavesTheServerInactive)
{
    auto other = std::make_unique<ForeignListener>(0);
    const uint16_t port = other->port();
    TcpServer server({});
    server.setBinding(Loopback, port);
    // The count is taken after the foreign listener exists, so the failed start must leave no
    // descriptor open.
    const size_t fdsBefore = openFds();
    try {
        server.setActive(true);
        FAIL() << "bound a port that another socket listens on";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::address_in_use);
    }
    EXPECT_FALSE(server.isActive());
    // A failed start reports port 0.
    EXPECT_EQ(server.boundPort(), 0);
    EXPECT_EQ(openFds(), fdsBefore);

    // Once the port is free the same server starts there, and then holds it
    // against a second server.
    other.reset();
    // The binding set above is kept, so the same server tries the same port again.
    server.setActive(true);
    EXPECT_TRUE(server.isActive());
    EXPECT_EQ(server.boundPort(), port);
    TcpServer second({});
    second.setBinding(Loopback, port);
    EXPECT_THROW(second.setActive(true), std::system_error);
    EXPECT_FALSE(second.isActive());
}

TEST(TcpServer, RestartsOnItsPortWhileTheLastRunsConnectionsLinger)
{
    TcpServer server({.onExecute = echo});
    const uint16_t port = startOnFreePort(server);
    {
        Client client(port);
        client.send("x");
        ASSERT_EQ(client.receive(1), "x");
        server.setActive(false);
        EXPECT_TRUE(client.closedByServer());
    }
    // The server closed first, so its side of that connection now waits in
    // TIME_WAIT on the port.
    server.setBinding(Loopback, port);
    // Binding must succeed despite the connection waiting in TIME_WAIT.
    ASSERT_NO_THROW(server.setActive(true));
    Client client(port);
    client.send("y");
    EXPECT_EQ(client.receive(1), "y");
}

TEST(TcpServer, ExecuteRunsOnceForEachArrival)
{
    Recorder requests;
    TcpServer server({.onExecute = [&](TcpConnection& connection) {
        const std::string request = connection.read(connection.inputSize());
        requests.add(request);
        connection.write(request);
        connection.flush();
    }});
    Client client(startOnFreePort(server));

    client.send("hel");
    // Each echo is awaited before the next send, so "hel" and "lo" arrive as separate reads and
    // execute runs twice.
    EXPECT_EQ(client.receive(3), "hel");
    client.send("lo");
    EXPECT_EQ(client.receive(2), "lo");
    EXPECT_EQ(requests.entries(), (std::vector<std::string>{"hel", "lo"}));
}

TEST(TcpServer, BytesArrivingWhileTheHandlerRunsFormTheNextRequest)
{
    Recorder requests;
    Gate gate;
    TcpServer server({.onExecute = [&](TcpConnection& connection) {
        const std::string request = connection.read(connection.inputSize());
        requests.add(request);
        // The handler stays in the gate on "a", so "b" and "c" wait in the server's queue.
        if (request == "a")
            gate.wait();
    }});
    Client client(startOnFreePort(server));

    client.send("a");
    ASSERT_TRUE(requests.waitForCount("a", 1));
    client.send("b");
    client.send("c");
    // Both bytes are in the server's queue before the gate opens, so the next execute reads them
    // together as "bc".
    ASSERT_TRUE(client.allSentArrived());
    gate.open();
    ASSERT_TRUE(requests.waitForCount("bc", 1));
    EXPECT_EQ(requests.entries(), (std::vector<std::string>{"a", "bc"}));
}

TEST(TcpServer, LargeRequestsAndRepliesPassWhole)
{
    TcpServer server({.onExecute = echo});
    Client client(startOnFreePort(server));
    // The 4 MiB payload varies with position, so a lost, repeated or reordered chunk changes the
    // echo.
    std::string payload(4 << 20, '\0');
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<char>(i * 7 + i / 251);

    // Sent from a thread of its own: the echo comes back while we still send.
    std::thread sender([&] {
        try {
            client.send(payload);
        } catch (const std::system_error&) {
            // Shows up as a short echo below.
        }
    });
    // This thread reads while the sender writes; with one thread, sending would stall once the
    // echoes filled both ends' buffers and nothing read them.
    const std::string echoed = client.receive(payload.size());
    sender.join();
    // Compared with == so that a failure prints only the two sizes.
    EXPECT_TRUE(echoed == payload) << "echoed " << echoed.size() << " of " << payload.size() << " bytes";
}

TEST(TcpServer, MaxConnectionsClosesTheSurplusWithoutAnyEvent)
{
    Recorder events;
    TcpServer server(recordedEvents(events));
    server.setMaxConnections(1);
    const uint16_t port = startOnFreePort(server);

    auto first = std::make_unique<Client>(port);
    ASSERT_TRUE(events.waitForCount("connect", 1));
    Client second(port);
    // The surplus connection is closed with nothing sent.
    EXPECT_TRUE(second.closedByServer());

    first->send("ping");
    EXPECT_EQ(first->receive(4), "ping");
    EXPECT_EQ(listSize(server), 1u);
    // The refused connection produced no connect, disconnect or exception event.
    EXPECT_EQ(events.entries(), std::vector<std::string>{"connect"});

    // Once the first has left the list, there is room again.
    first.reset();
    // Destroying the client closes it, and the test waits for the server to drop it from the list
    // before connecting again.
    ASSERT_TRUE(waitUntil([&] { return listSize(server) == 0; }));
    Client third(port);
    third.send("pong");
    EXPECT_EQ(third.receive(4), "pong");
    EXPECT_EQ(events.count("connect"), 2u);
}

TEST(TcpServer, StopClosesEveryConnectionOnceAndLeavesNoThreadOrSocket)
{
    // Counted before the server exists, so any thread or socket it keeps shows up below.
    const size_t fdsBefore = openFds();
    const size_t threadsBefore = threads();
    Recorder events;
    TcpServer server(recordedEvents(events));
    const uint16_t port = startOnFreePort(server);
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 3; ++i)
        clients.push_back(std::make_unique<Client>(port));
    ASSERT_TRUE(events.waitForCount("connect", 3));

    EXPECT_EQ(stopAsTheWindowsDo(server), 3u);
    EXPECT_FALSE(server.isActive());
    EXPECT_EQ(listSize(server), 0u);
    EXPECT_EQ(events.count("disconnect"), 3u);
    for (auto& client : clients)
        EXPECT_TRUE(client->closedByServer());

    // The clients' own sockets close first, so only the server's could make the counts differ.
    clients.clear();
    EXPECT_EQ(threads(), threadsBefore);
    EXPECT_EQ(openFds(), fdsBefore);
}

TEST(TcpServer, StopEndsAHandlerBlockedSendingToAPeerThatDoesNotRead)
{
    Recorder events;
    TcpServer server(recordedEvents(events, [](TcpConnection& connection) {
        connection.clearInput();
        // Far more than the socket buffers of both ends hold.
        connection.write(std::string(16 << 20, 'x'));
        connection.flush();
    }));
    // The client's receive buffer is fixed at 4096 bytes, far below the 16 MiB the handler writes,
    // so the handler blocks in flush.
    Client client(startOnFreePort(server), 4096);
    client.send("go");
    // Bytes arriving show that the handler has begun its write.
    ASSERT_TRUE(waitUntil([&] { return client.pending() > 0; }));

    stopAsTheWindowsDo(server);
    const auto entries = events.entries();
    // The expected order is connect, then the disconnect from the stop, then the exception from
    // the write the stop cut short.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1], "disconnect");
    EXPECT_EQ(entries[2].rfind("exception:", 0), 0u) << entries[2];
}

TEST(TcpServer, ARequestArrivingDuringAStopIsNotRead)
{
    Recorder requests;
    Gate gate;
    TcpServer server({.onExecute = [&](TcpConnection& connection) {
        requests.add(connection.read(connection.inputSize()));
        gate.wait();
    }});
    Client client(startOnFreePort(server));
    client.send("first");
    ASSERT_TRUE(requests.waitForCount("first", 1));
    client.send("second");
    ASSERT_TRUE(client.allSentArrived());

    // The connections are dropped while the handler is still busy with the
    // first request; the second, already on its way, is never read.
    EXPECT_EQ(listSize(server), 1u);
    // The connections are dropped while the handler is still in the gate, and the gate opens only
    // afterwards.
    command::dropConnections(server);
    gate.open();
    server.setActive(false);
    EXPECT_EQ(requests.entries(), std::vector<std::string>{"first"});
    EXPECT_TRUE(client.closedByServer());
}

TEST(TcpServer, AnExceptionFromExecuteIsReportedAfterTheDisconnect)
{
    struct Case {
        const char* name;
        std::function<void()> fail;
        std::string message;
    };
    // A std::exception is reported with its message; anything else is reported as "Unknown
    // exception".
    const std::vector<Case> cases = {
        {"std::exception", [] { throw std::runtime_error("List index out of bounds (0)"); },
         "List index out of bounds (0)"},
        {"anything else", [] { throw 42; }, "Unknown exception"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder events;
        // Set after construction, because the handlers that need the server are passed to its
        // constructor.
        TcpServer* self = nullptr;
        TcpServer::Events handlers = recordedEvents(events, [&](TcpConnection& connection) {
            if (connection.read(connection.inputSize()) == "fail")
                c.fail();
            connection.write("ok");
            connection.flush();
        });
        // Records the list size at report time; "listed:0" shows the connection was removed before
        // onException ran.
        handlers.onException = [&](TcpConnection&, const std::exception& e) {
            events.add(std::string("exception:") + e.what() + " listed:" + std::to_string(listSize(*self)));
        };
        TcpServer server(std::move(handlers));
        self = &server;
        const uint16_t port = startOnFreePort(server);

        Client failing(port);
        failing.send("fail");
        EXPECT_TRUE(failing.closedByServer());
        ASSERT_TRUE(events.waitForCount("exception:" + c.message + " listed:0", 1));
        EXPECT_EQ(events.entries(), (std::vector<std::string>{"connect", "disconnect",
                                                               "exception:" + c.message + " listed:0"}));

        // The server and its other connections go on.
        Client next(port);
        next.send("hi");
        // The new connection is answered by the same handler.
        EXPECT_EQ(next.receive(2), "ok");
    }
}

TEST(TcpServer, APeerThatResetsIsReportedAndServingGoesOn)
{
    Recorder events;
    TcpServer server(recordedEvents(events));
    const uint16_t port = startOnFreePort(server);
    Client resetting(port);
    resetting.send("hi");
    EXPECT_EQ(resetting.receive(2), "hi");

    // The connection's thread waits for the next request when the reset comes.
    resetting.reset();
    // The report carries the system's text for ECONNRESET.
    const std::string report = "exception:" + std::generic_category().message(ECONNRESET);
    ASSERT_TRUE(events.waitForCount(report, 1));
    EXPECT_EQ(events.entries(), (std::vector<std::string>{"connect", "disconnect", report}));
    EXPECT_EQ(listSize(server), 0u);

    Client next(port);
    next.send("ok");
    EXPECT_EQ(next.receive(2), "ok");
}

TEST(TcpServer, AThreadThatCannotStartClosesItsConnectionAndServingGoesOn)
{
    Recorder events;
    TcpServer server(recordedEvents(events));
    // Atomic, since the starter may run on a thread other than the test's.
    std::atomic<int> starts{0};
    // Only the first start fails, with EAGAIN; later calls start real threads.
    server.setThreadStarter([&starts](std::function<void()> body) {
        if (starts++ == 0)
            throw std::system_error(EAGAIN, std::generic_category());
        return std::thread(std::move(body));
    });
    const uint16_t port = startOnFreePort(server);

    Client refused(port);
    EXPECT_TRUE(refused.closedByServer());
    const std::string report = "listen:" + std::generic_category().message(EAGAIN);
    ASSERT_TRUE(events.waitForCount(report, 1));

    Client served(port);
    served.send("still here");
    EXPECT_EQ(served.receive(10), "still here");
    // The failed start is reported as a listen error with no connect, and only the next connection
    // gets a connect.
    EXPECT_EQ(events.entries(), (std::vector<std::string>{report, "connect"}));
}

// Lowers the descriptor limit so that the process has no descriptor left.
class DescriptorsExhausted final {
public:
    DescriptorsExhausted()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        // Every number below the lowest free one is in use; taking that one
        // too and setting the limit just above it leaves none.
        m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        rlimit lowered = m_saved;
        // For example, with 0 to 5 in use the spare is 6 and the limit 7, so the server's next
        // accept fails with EMFILE.
        lowered.rlim_cur = static_cast<rlim_t>(m_spare + 1);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    // The limit is raised again before the spare is closed.
    ~DescriptorsExhausted()
    {
        ::setrlimit(RLIMIT_NOFILE, &m_saved);
        ::close(m_spare);
    }
    DescriptorsExhausted(const DescriptorsExhausted&) = delete;
    DescriptorsExhausted& operator=(const DescriptorsExhausted&) = delete;

private:
    rlimit m_saved{};
    int m_spare = -1;
};

TEST(TcpServer, AnAcceptFailureIsReportedAndListeningGoesOn)
{
    Recorder events;
    TcpServer server(recordedEvents(events));
    const uint16_t port = startOnFreePort(server);
    // The client's socket exists before the descriptors run out; connecting
    // needs no new one, accepting does.
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, Loopback, &address.sin_addr);
    const std::string report = "listen:" + std::generic_category().message(EMFILE);
    {
        DescriptorsExhausted exhausted;
        // The loopback handshake completes in the kernel before accept, so this connect succeeds
        // although the server cannot accept it.
        ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_TRUE(events.waitForCount(report, 1));
        // The failed accept is reported under "listen:" with EMFILE's text, and no connect is
        // recorded.
        EXPECT_EQ(events.count("connect"), 0u);
    }
    // With descriptors free again, the waiting connection is taken and served.
    ASSERT_TRUE(events.waitForCount("connect", 1));
    ASSERT_EQ(::send(client, "back", 4, MSG_NOSIGNAL), 4);
    char reply[4];
    // MSG_WAITALL waits until all four bytes have come.
    EXPECT_EQ(::recv(client, reply, sizeof reply, MSG_WAITALL), 4);
    EXPECT_EQ(std::string(reply, 4), "back");
    ::close(client);
}

TEST(TcpServer, ListensOnlyOnItsBindingAddress)
{
    TcpServer server({.onExecute = echo});
    const uint16_t port = startOnFreePort(server);

    // Other loopback addresses, IPv6 loopback, and the host's own addresses
    // on its network interfaces.
    std::vector<std::string> elsewhere = {"127.0.0.2", "::1"};
    ifaddrs* interfaces = nullptr;
    ASSERT_EQ(::getifaddrs(&interfaces), 0);
    // Collects every IPv4 address on a non-loopback interface; entries without an address are
    // skipped.
    for (ifaddrs* i = interfaces; i; i = i->ifa_next) {
        if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK) || i->ifa_addr->sa_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN];
        ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
        elsewhere.push_back(text);
    }
    ::freeifaddrs(interfaces);

    for (const std::string& ip : elsewhere) {
        const int result = connectTo(ip.c_str(), port);
        EXPECT_LT(result, 0) << ip << " accepted a connection";
        if (result >= 0)
            ::close(result);
    }
    const int loopback = connectTo(Loopback, port);
    EXPECT_GE(loopback, 0);
    ::close(loopback);
}

TEST(TcpServer, ManyShortConnectionsLeaveNoFinishedThreadsBehind)
{
    // VmSize is given in kB, so it is multiplied by 1024; the result is 0 when the line is
    // missing.
    auto virtualSize = [] {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmSize:", 0) == 0)
                return std::stoull(line.substr(7)) * 1024;
        return 0ull;
    };
    Recorder events;
    TcpServer server(recordedEvents(events));
    const uint16_t port = startOnFreePort(server);
    constexpr size_t ConnectionCount = 300;
    const auto sizeBefore = virtualSize();

    // Each temporary connects and closes at once.
    for (size_t i = 0; i < ConnectionCount; ++i)
        Client(port).close();
    ASSERT_TRUE(events.waitForCount("disconnect", ConnectionCount));

    // A finished thread that nobody joined keeps its whole stack mapped; the
    // stacks of joined ones are reused.
    const auto stack = [] {
        rlimit limit{};
        ::getrlimit(RLIMIT_STACK, &limit);
        // An unlimited stack limit is counted as 2 MiB.
        return limit.rlim_cur == RLIM_INFINITY ? 2ull << 20 : static_cast<unsigned long long>(limit.rlim_cur);
    }();
    // The bound is 75 stacks for 300 connections: with an 8 MiB limit that is 600 MiB, while 300
    // unjoined threads would keep about 2400 MiB mapped.
    EXPECT_LT(virtualSize() - sizeBefore, ConnectionCount / 4 * stack);
}

}
