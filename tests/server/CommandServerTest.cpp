#include "ServerTestSupport.h"
#include "command/CommandService.h"
#include "command/CommandText.h"
#include "platform/DebugOutput.h"
#include "platform/TcpServer.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace ServerTestSupport;

std::string Command(std::u16string_view text)
{
    return TextCodec::EncodeUtf16Le(text);
}

// A port P of no one's, with P + 1 free too, both then taken by other programs.
std::pair<std::unique_ptr<ForeignListener>, std::unique_ptr<ForeignListener>> TwoTakenPorts()
{
    for (;;) {
        auto first = std::make_unique<ForeignListener>(0);
        if (first->Port() == 65535)
            continue;
        try {
            auto second = std::make_unique<ForeignListener>(static_cast<uint16_t>(first->Port() + 1));
            return {std::move(first), std::move(second)};
        } catch (const std::system_error&) {
        }
    }
}

// A command server wired as a window wires its own, with the lines it writes
// captured and the window's commands recorded.
class CommandServer final {
public:
    explicit CommandServer(command::ServerRole role, int maxConnections = 0)
        : m_role(role)
    {
        DebugOutput::SetSink([this](std::string_view line) { lines.Add(std::string(line)); });
        TcpServer::Events events;
        events.onConnect = [this](TcpConnection&) { lines.Add("connect"); };
        events.onDisconnect = [](TcpConnection&) { command::WriteTimeLine("TCP Disconnected："); };
        events.onException = [](TcpConnection&, const std::exception& e) {
            command::WriteErrorLine("TCPServer异常：", e.what());
        };
        events.onExecute = [this](TcpConnection& connection) {
            command::ExecuteRequest(*server, connection, m_role, {
                .navigate = [this](const std::u16string& address) { commands.Add(TextCodec::EncodeUtf8(address)); },
                .showBalloon = [this](const command::Balloon& b) {
                    commands.Add("balloon " + std::to_string(b.kind));
                },
            });
        };
        server = std::make_unique<TcpServer>(events);
        server->SetMaxConnections(maxConnections);
        port = 40000;
        EXPECT_TRUE(command::StartOnLoopback(*server, port));
    }
    ~CommandServer()
    {
        server.reset();
        DebugOutput::SetSink({});
    }

    void Stop()
    {
        command::DropConnections(*server);
        server->SetActive(false);
    }

    Recorder lines;
    Recorder commands;
    std::unique_ptr<TcpServer> server;
    uint16_t port = 0;

private:
    command::ServerRole m_role;
};

TEST(CommandServer, StartSkipsPortsTakenByOthersAndASecondCopyTakesTheNext)
{
    auto [first, second] = TwoTakenPorts();
    const uint16_t base = first->Port();

    TcpServer launcher({});
    uint16_t launcherPort = base;
    ASSERT_TRUE(command::StartOnLoopback(launcher, launcherPort));
    EXPECT_GE(launcherPort, base + 2);
    EXPECT_EQ(launcher.BoundPort(), launcherPort);

    // A second copy of the program counts from the same first port.
    TcpServer otherCopy({});
    uint16_t otherPort = base;
    ASSERT_TRUE(command::StartOnLoopback(otherCopy, otherPort));
    EXPECT_GT(otherPort, launcherPort);

    // Loopback only: the same port on any other address is closed.
    EXPECT_LT(ConnectTo("127.0.0.2", launcherPort), 0);
    const int fd = ConnectTo(kLoopback, launcherPort);
    EXPECT_GE(fd, 0);
    ::close(fd);

    // A stopped server starts again from the port its counter reached.
    launcher.SetActive(false);
    ASSERT_TRUE(command::StartOnLoopback(launcher, launcherPort));
    EXPECT_EQ(launcher.BoundPort(), launcherPort);
}

TEST(CommandServer, AnExhaustedSearchLeavesTheServerInactiveAtTheLastPort)
{
    std::optional<ForeignListener> last;
    try {
        last.emplace(65535);
    } catch (const std::system_error&) {
        // Someone else holds it already, which is just as good.
    }
    TcpServer server({});
    uint16_t port = 65535;
    EXPECT_FALSE(command::StartOnLoopback(server, port));
    EXPECT_EQ(port, 65535);
    EXPECT_FALSE(server.Active());
}

TEST(CommandServer, TheGameServerRefusesASecondConnectionSilently)
{
    CommandServer game(command::ServerRole::Game, 1);
    Client first(game.port);
    first.Send(Command(u"check"));
    EXPECT_EQ(first.Receive(7), "count:1");

    Client second(game.port);
    EXPECT_TRUE(second.ClosedByServer());
    first.Send(Command(u"check"));
    EXPECT_EQ(first.Receive(7), "count:1");
    EXPECT_EQ(game.lines.Count("connect"), 1u);
}

TEST(CommandServer, AStopClosesEveryConnectionOnce)
{
    CommandServer launcher(command::ServerRole::Launcher);
    Client a(launcher.port), b(launcher.port), c(launcher.port);
    ASSERT_TRUE(WaitUntil([&] { return ListSize(*launcher.server) == 3; }));
    c.Send(Command(u"check"));
    EXPECT_EQ(c.Receive(7), "count:3");

    launcher.Stop();
    for (Client* client : {&a, &b, &c})
        EXPECT_TRUE(client->ClosedByServer());
    EXPECT_FALSE(launcher.server->Active());
    const auto lines = launcher.lines.Entries();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("TCP Disconnected：", 0) == 0; }),
              3);
    EXPECT_LT(ConnectTo(kLoopback, launcher.port), 0);
}

TEST(CommandServer, AFailedRequestWritesTheDisconnectLineBeforeTheExceptionLine)
{
    CommandServer launcher(command::ServerRole::Launcher);
    Client client(launcher.port);
    client.Send("x");
    EXPECT_TRUE(client.ClosedByServer());
    ASSERT_TRUE(WaitUntil([&] { return launcher.lines.Entries().size() >= 3; }));
    const auto lines = launcher.lines.Entries();
    EXPECT_EQ(lines[0], "connect");
    EXPECT_EQ(lines[1].rfind("TCP Disconnected：", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "TCPServer异常：No mapping for the Unicode character exists in the target multi-byte code page");
}

TEST(CommandServer, JumpToHandsTheWindowOnlyWebAddresses)
{
    struct Case {
        std::u16string field;
        std::optional<std::string> navigatesTo;
    };
    const std::vector<Case> cases = {
        {u"client://loadgame|client://loadgame|http://127.0.0.1:8631/playgame_1.html",
         "client://loadgame|http://127.0.0.1:8631/playgame_1.html"},
        {u"client://loadgame|https://example.com/", "https://example.com/"},
        {u"client://loadgame|about:blank", "about:blank"},
        {u"short", ""},
        {u"client://loadgame|javascript:alert(1)", std::nullopt},
        {u"client://loadgame|file:///etc/passwd", std::nullopt},
        {u"client://loadgame|data:text/html,<b>x</b>", std::nullopt},
        {u"client://loadgame| http://example.com/", std::nullopt},
    };
    for (const Case& c : cases) {
        CommandServer launcher(command::ServerRole::Launcher);
        Client client(launcher.port);
        client.Send(Command(command::JoinFields({u"jumpto", c.field})));
        if (c.navigatesTo) {
            ASSERT_TRUE(launcher.commands.WaitForCount(*c.navigatesTo, 1)) << *c.navigatesTo;
        } else {
            EXPECT_TRUE(client.ClosedByServer());
            ASSERT_TRUE(WaitUntil([&] { return launcher.lines.Entries().size() >= 3; }));
            EXPECT_EQ(launcher.lines.Entries()[2].rfind("TCPServer异常：jumpto refused", 0), 0u);
            EXPECT_TRUE(launcher.commands.Entries().empty());
        }
    }
}

TEST(CommandServer, ShowTipReachesTheGameWindowAndKeepsTheConnection)
{
    CommandServer game(command::ServerRole::Game, 1);
    Client client(game.port);
    client.Send(Command(u"showTip#\"Two words\"#text#2"));
    ASSERT_TRUE(game.commands.WaitForCount("balloon 2", 1));
    client.Send(Command(u"check"));
    EXPECT_EQ(client.Receive(7), "count:1");
}

}
