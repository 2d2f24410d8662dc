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
    void Open() { promise_.set_value(); }
    bool Wait() { return future_.wait_for(kWait) == std::future_status::ready; }

private:
    std::promise<void> promise_;
    std::shared_future<void> future_ = promise_.get_future().share();
};

void Echo(TcpConnection& connection)
{
    const size_t n = connection.InputSize();
    if (n == 0)
        return;
    connection.Write(connection.Read(n));
    connection.Flush();
}

// Every event recorded under a plain name; the execute handler is the test's.
TcpServer::Events RecordedEvents(Recorder& recorder,
                                 std::function<void(TcpConnection&)> execute = Echo)
{
    TcpServer::Events events;
    events.onConnect = [&recorder](TcpConnection&) { recorder.Add("connect"); };
    events.onDisconnect = [&recorder](TcpConnection&) { recorder.Add("disconnect"); };
    events.onExecute = std::move(execute);
    events.onException = [&recorder](TcpConnection&, const std::exception& e) {
        recorder.Add(std::string("exception:") + e.what());
    };
    events.onListenException = [&recorder](const std::string& message) {
        recorder.Add("listen:" + message);
    };
    return events;
}

size_t StopAsTheWindowsDo(TcpServer& server)
{
    const size_t dropped = ListSize(server);
    command::DropConnections(server);
    server.SetActive(false);
    return dropped;
}

TEST(TcpServer, BindingATakenPortThrowsAndLeavesTheServerInactive)
{
    auto other = std::make_unique<ForeignListener>(0);
    const uint16_t port = other->Port();
    TcpServer server({});
    server.SetBinding(kLoopback, port);
    const size_t fdsBefore = OpenFds();
    try {
        server.SetActive(true);
        FAIL() << "bound a port that another socket listens on";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::address_in_use);
    }
    EXPECT_FALSE(server.Active());
    EXPECT_EQ(server.BoundPort(), 0);
    EXPECT_EQ(OpenFds(), fdsBefore);

    // Once the port is free the same server starts there, and then holds it
    // against a second server.
    other.reset();
    server.SetActive(true);
    EXPECT_TRUE(server.Active());
    EXPECT_EQ(server.BoundPort(), port);
    TcpServer second({});
    second.SetBinding(kLoopback, port);
    EXPECT_THROW(second.SetActive(true), std::system_error);
    EXPECT_FALSE(second.Active());
}

TEST(TcpServer, RestartsOnItsPortWhileTheLastRunsConnectionsLinger)
{
    TcpServer server({.onExecute = Echo});
    const uint16_t port = StartOnFreePort(server);
    {
        Client client(port);
        client.Send("x");
        ASSERT_EQ(client.Receive(1), "x");
        server.SetActive(false);
        EXPECT_TRUE(client.ClosedByServer());
    }
    // The server closed first, so its side of that connection now waits in
    // TIME_WAIT on the port.
    server.SetBinding(kLoopback, port);
    ASSERT_NO_THROW(server.SetActive(true));
    Client client(port);
    client.Send("y");
    EXPECT_EQ(client.Receive(1), "y");
}

TEST(TcpServer, ExecuteRunsOnceForEachArrival)
{
    Recorder requests;
    TcpServer server({.onExecute = [&](TcpConnection& connection) {
        const std::string request = connection.Read(connection.InputSize());
        requests.Add(request);
        connection.Write(request);
        connection.Flush();
    }});
    Client client(StartOnFreePort(server));

    client.Send("hel");
    EXPECT_EQ(client.Receive(3), "hel");
    client.Send("lo");
    EXPECT_EQ(client.Receive(2), "lo");
    EXPECT_EQ(requests.Entries(), (std::vector<std::string>{"hel", "lo"}));
}

TEST(TcpServer, BytesArrivingWhileTheHandlerRunsFormTheNextRequest)
{
    Recorder requests;
    Gate gate;
    TcpServer server({.onExecute = [&](TcpConnection& connection) {
        const std::string request = connection.Read(connection.InputSize());
        requests.Add(request);
        if (request == "a")
            gate.Wait();
    }});
    Client client(StartOnFreePort(server));

    client.Send("a");
    ASSERT_TRUE(requests.WaitForCount("a", 1));
    client.Send("b");
    client.Send("c");
    ASSERT_TRUE(client.AllSentArrived());
    gate.Open();
    ASSERT_TRUE(requests.WaitForCount("bc", 1));
    EXPECT_EQ(requests.Entries(), (std::vector<std::string>{"a", "bc"}));
}

TEST(TcpServer, LargeRequestsAndRepliesPassWhole)
{
    TcpServer server({.onExecute = Echo});
    Client client(StartOnFreePort(server));
    std::string payload(4 << 20, '\0');
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<char>(i * 7 + i / 251);

    // Sent from a thread of its own: the echo comes back while we still send.
    std::thread sender([&] {
        try {
            client.Send(payload);
        } catch (const std::system_error&) {
            // Shows up as a short echo below.
        }
    });
    const std::string echoed = client.Receive(payload.size());
    sender.join();
    EXPECT_TRUE(echoed == payload) << "echoed " << echoed.size() << " of " << payload.size() << " bytes";
}

TEST(TcpServer, MaxConnectionsClosesTheSurplusWithoutAnyEvent)
{
    Recorder events;
    TcpServer server(RecordedEvents(events));
    server.SetMaxConnections(1);
    const uint16_t port = StartOnFreePort(server);

    auto first = std::make_unique<Client>(port);
    ASSERT_TRUE(events.WaitForCount("connect", 1));
    Client second(port);
    EXPECT_TRUE(second.ClosedByServer());

    first->Send("ping");
    EXPECT_EQ(first->Receive(4), "ping");
    EXPECT_EQ(ListSize(server), 1u);
    EXPECT_EQ(events.Entries(), std::vector<std::string>{"connect"});

    // Once the first has left the list, there is room again.
    first.reset();
    ASSERT_TRUE(WaitUntil([&] { return ListSize(server) == 0; }));
    Client third(port);
    third.Send("pong");
    EXPECT_EQ(third.Receive(4), "pong");
    EXPECT_EQ(events.Count("connect"), 2u);
}

TEST(TcpServer, StopClosesEveryConnectionOnceAndLeavesNoThreadOrSocket)
{
    const size_t fdsBefore = OpenFds();
    const size_t threadsBefore = Threads();
    Recorder events;
    TcpServer server(RecordedEvents(events));
    const uint16_t port = StartOnFreePort(server);
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 3; ++i)
        clients.push_back(std::make_unique<Client>(port));
    ASSERT_TRUE(events.WaitForCount("connect", 3));

    EXPECT_EQ(StopAsTheWindowsDo(server), 3u);
    EXPECT_FALSE(server.Active());
    EXPECT_EQ(ListSize(server), 0u);
    EXPECT_EQ(events.Count("disconnect"), 3u);
    for (auto& client : clients)
        EXPECT_TRUE(client->ClosedByServer());

    clients.clear();
    EXPECT_EQ(Threads(), threadsBefore);
    EXPECT_EQ(OpenFds(), fdsBefore);
}

TEST(TcpServer, StopEndsAHandlerBlockedSendingToAPeerThatDoesNotRead)
{
    Recorder events;
    TcpServer server(RecordedEvents(events, [](TcpConnection& connection) {
        connection.ClearInput();
        // Far more than the socket buffers of both ends hold.
        connection.Write(std::string(16 << 20, 'x'));
        connection.Flush();
    }));
    Client client(StartOnFreePort(server), 4096);
    client.Send("go");
    ASSERT_TRUE(WaitUntil([&] { return client.Pending() > 0; }));

    StopAsTheWindowsDo(server);
    const auto entries = events.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1], "disconnect");
    EXPECT_EQ(entries[2].rfind("exception:", 0), 0u) << entries[2];
}

TEST(TcpServer, ARequestArrivingDuringAStopIsNotRead)
{
    Recorder requests;
    Gate gate;
    TcpServer server({.onExecute = [&](TcpConnection& connection) {
        requests.Add(connection.Read(connection.InputSize()));
        gate.Wait();
    }});
    Client client(StartOnFreePort(server));
    client.Send("first");
    ASSERT_TRUE(requests.WaitForCount("first", 1));
    client.Send("second");
    ASSERT_TRUE(client.AllSentArrived());

    // The connections are dropped while the handler is still busy with the
    // first request; the second, already on its way, is never read.
    EXPECT_EQ(ListSize(server), 1u);
    command::DropConnections(server);
    gate.Open();
    server.SetActive(false);
    EXPECT_EQ(requests.Entries(), std::vector<std::string>{"first"});
    EXPECT_TRUE(client.ClosedByServer());
}

TEST(TcpServer, AnExceptionFromExecuteIsReportedAfterTheDisconnect)
{
    struct Case {
        const char* name;
        std::function<void()> fail;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"std::exception", [] { throw std::runtime_error("List index out of bounds (0)"); },
         "List index out of bounds (0)"},
        {"anything else", [] { throw 42; }, "Unknown exception"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder events;
        TcpServer* self = nullptr;
        TcpServer::Events handlers = RecordedEvents(events, [&](TcpConnection& connection) {
            if (connection.Read(connection.InputSize()) == "fail")
                c.fail();
            connection.Write("ok");
            connection.Flush();
        });
        handlers.onException = [&](TcpConnection&, const std::exception& e) {
            events.Add(std::string("exception:") + e.what() + " listed:" + std::to_string(ListSize(*self)));
        };
        TcpServer server(std::move(handlers));
        self = &server;
        const uint16_t port = StartOnFreePort(server);

        Client failing(port);
        failing.Send("fail");
        EXPECT_TRUE(failing.ClosedByServer());
        ASSERT_TRUE(events.WaitForCount("exception:" + c.message + " listed:0", 1));
        EXPECT_EQ(events.Entries(), (std::vector<std::string>{"connect", "disconnect",
                                                               "exception:" + c.message + " listed:0"}));

        // The server and its other connections go on.
        Client next(port);
        next.Send("hi");
        EXPECT_EQ(next.Receive(2), "ok");
    }
}

TEST(TcpServer, AThreadThatCannotStartClosesItsConnectionAndServingGoesOn)
{
    Recorder events;
    TcpServer server(RecordedEvents(events));
    std::atomic<int> starts{0};
    server.SetThreadStarter([&starts](std::function<void()> body) {
        if (starts++ == 0)
            throw std::system_error(EAGAIN, std::generic_category());
        return std::thread(std::move(body));
    });
    const uint16_t port = StartOnFreePort(server);

    Client refused(port);
    EXPECT_TRUE(refused.ClosedByServer());
    const std::string report = "listen:" + std::generic_category().message(EAGAIN);
    ASSERT_TRUE(events.WaitForCount(report, 1));

    Client served(port);
    served.Send("still here");
    EXPECT_EQ(served.Receive(10), "still here");
    EXPECT_EQ(events.Entries(), (std::vector<std::string>{report, "connect"}));
}

// Lowers the descriptor limit so that the process has no descriptor left.
class DescriptorsExhausted final {
public:
    DescriptorsExhausted()
    {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        // Every number below the lowest free one is in use; taking that one
        // too and setting the limit just above it leaves none.
        spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        rlimit lowered = saved_;
        lowered.rlim_cur = static_cast<rlim_t>(spare_ + 1);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorsExhausted()
    {
        ::setrlimit(RLIMIT_NOFILE, &saved_);
        ::close(spare_);
    }
    DescriptorsExhausted(const DescriptorsExhausted&) = delete;
    DescriptorsExhausted& operator=(const DescriptorsExhausted&) = delete;

private:
    rlimit saved_{};
    int spare_ = -1;
};

TEST(TcpServer, AnAcceptFailureIsReportedAndListeningGoesOn)
{
    Recorder events;
    TcpServer server(RecordedEvents(events));
    const uint16_t port = StartOnFreePort(server);
    // The client's socket exists before the descriptors run out; connecting
    // needs no new one, accepting does.
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, kLoopback, &address.sin_addr);
    const std::string report = "listen:" + std::generic_category().message(EMFILE);
    {
        DescriptorsExhausted exhausted;
        ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_TRUE(events.WaitForCount(report, 1));
        EXPECT_EQ(events.Count("connect"), 0u);
    }
    // With descriptors free again, the waiting connection is taken and served.
    ASSERT_TRUE(events.WaitForCount("connect", 1));
    ASSERT_EQ(::send(client, "back", 4, MSG_NOSIGNAL), 4);
    char reply[4];
    EXPECT_EQ(::recv(client, reply, sizeof reply, MSG_WAITALL), 4);
    EXPECT_EQ(std::string(reply, 4), "back");
    ::close(client);
}

TEST(TcpServer, ListensOnlyOnItsBindingAddress)
{
    TcpServer server({.onExecute = Echo});
    const uint16_t port = StartOnFreePort(server);

    // Other loopback addresses, IPv6 loopback, and the host's own addresses
    // on its network interfaces.
    std::vector<std::string> elsewhere = {"127.0.0.2", "::1"};
    ifaddrs* interfaces = nullptr;
    ASSERT_EQ(::getifaddrs(&interfaces), 0);
    for (ifaddrs* i = interfaces; i; i = i->ifa_next) {
        if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK) || i->ifa_addr->sa_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN];
        ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
        elsewhere.push_back(text);
    }
    ::freeifaddrs(interfaces);

    for (const std::string& ip : elsewhere) {
        const int result = ConnectTo(ip.c_str(), port);
        EXPECT_LT(result, 0) << ip << " accepted a connection";
        if (result >= 0)
            ::close(result);
    }
    const int loopback = ConnectTo(kLoopback, port);
    EXPECT_GE(loopback, 0);
    ::close(loopback);
}

TEST(TcpServer, ManyShortConnectionsLeaveNoFinishedThreadsBehind)
{
    auto virtualSize = [] {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmSize:", 0) == 0)
                return std::stoull(line.substr(7)) * 1024;
        return 0ull;
    };
    Recorder events;
    TcpServer server(RecordedEvents(events));
    const uint16_t port = StartOnFreePort(server);
    constexpr size_t kConnections = 300;
    const auto sizeBefore = virtualSize();

    for (size_t i = 0; i < kConnections; ++i)
        Client(port).Close();
    ASSERT_TRUE(events.WaitForCount("disconnect", kConnections));

    // A finished thread that nobody joined keeps its whole stack mapped; the
    // stacks of joined ones are reused.
    const auto stack = [] {
        rlimit limit{};
        ::getrlimit(RLIMIT_STACK, &limit);
        return limit.rlim_cur == RLIM_INFINITY ? 2ull << 20 : static_cast<unsigned long long>(limit.rlim_cur);
    }();
    EXPECT_LT(virtualSize() - sizeBefore, kConnections / 4 * stack);
}

}
