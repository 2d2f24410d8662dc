/*
 * Tests the command server on loopback. The cases cover its port search, which skips ports held by
 * other programs and by other copies, and the game role's connection limit. They also cover its
 * stop, the order of the lines it writes, and how jumpto and showTip requests reach the window.
 * RecordedServer wires a bare TcpServer to the command functions and records the lines written and
 * the window commands. The last test builds a CommandServer as the game window does.
 */
#include "ServerTestSupport.h"
#include "command/CommandServer.h"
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

// Requests travel as UTF-16LE, so every command the tests send is encoded here.
std::string command(std::u16string_view text)
{
    return TextCodec::encodeUtf16Le(text);
}

// A port P of no one's, with P + 1 free too, both then taken by other programs.
std::pair<std::unique_ptr<ForeignListener>, std::unique_ptr<ForeignListener>> twoTakenPorts()
{
    // The first listener binds port 0 and is given a free port by the system; if P + 1 turns out
    // to be taken, both are released at the end of the iteration and the search starts over.
    for (;;) {
        auto first = std::make_unique<ForeignListener>(0);
        // P + 1 would not fit in 16 bits.
        if (first->port() == 65535)
            continue;
        try {
            auto second = std::make_unique<ForeignListener>(static_cast<uint16_t>(first->port() + 1));
            return {std::move(first), std::move(second)};
        } catch (const std::system_error&) {
        }
    }
}

// A command server built from the service's parts, with the lines it writes
// captured, its connects and the window's commands recorded.
class RecordedServer final {
public:
    explicit RecordedServer(command::ServerRole role, int maxConnections = 0)
        : m_role(role)
    {
        // The sink captures this object, so the destructor clears it again.
        DebugOutput::setSink([this](std::string_view line) { lines.add(std::string(line)); });
        TcpServer::Events events;
        // A connect is recorded as a bare word, while disconnects and exceptions go through the
        // command module's line writers and reach lines by way of the sink.
        events.onConnect = [this](TcpConnection&) { lines.add("connect"); };
        events.onDisconnect = [](TcpConnection&) { command::writeTimeLine("TCP Disconnected："); };
        events.onException = [](TcpConnection&, const std::exception& e) {
            command::writeErrorLine("TCPServer异常：", e.what());
        };
        // The handler reads server only when it runs, which is after the assignment below.
        events.onExecute = [this](TcpConnection& connection) {
            command::executeRequest(*server, connection, m_role, {
                .navigate = [this](const std::u16string& address) { commands.add(TextCodec::encodeUtf8(address)); },
                .showBalloon = [this](const command::Balloon& b) {
                    commands.add("balloon " + std::to_string(b.kind));
                },
            });
        };
        server = std::make_unique<TcpServer>(events);
        server->setMaxConnections(maxConnections);
        // startOnLoopback takes the first port to try and leaves the port it bound in this
        // variable.
        port = 40000;
        EXPECT_TRUE(command::startOnLoopback(*server, port));
    }
    ~RecordedServer()
    {
        // The server goes before the sink is cleared, so lines written while its connections close
        // still land in lines.
        server.reset();
        DebugOutput::setSink({});
    }

    void stop()
    {
        command::dropConnections(*server);
        server->setActive(false);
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
    auto [first, second] = twoTakenPorts();
    const uint16_t base = first->port();

    TcpServer launcher({});
    uint16_t launcherPort = base;
    ASSERT_TRUE(command::startOnLoopback(launcher, launcherPort));
    // base and base + 1 are held by foreign listeners, so the launcher lands at base + 2 or above.
    EXPECT_GE(launcherPort, base + 2);
    EXPECT_EQ(launcher.boundPort(), launcherPort);

    // A second copy of the program counts from the same first port.
    TcpServer otherCopy({});
    uint16_t otherPort = base;
    ASSERT_TRUE(command::startOnLoopback(otherCopy, otherPort));
    // The second copy starts at base too and must also pass over the launcher's port.
    EXPECT_GT(otherPort, launcherPort);

    // Loopback only: the same port on any other address is closed.
    EXPECT_LT(connectTo("127.0.0.2", launcherPort), 0);
    const int fd = connectTo(Loopback, launcherPort);
    EXPECT_GE(fd, 0);
    ::close(fd);

    // A stopped server starts again from the port its counter reached.
    launcher.setActive(false);
    // launcherPort still holds the bound port, so the restart lands on it again.
    ASSERT_TRUE(command::startOnLoopback(launcher, launcherPort));
    EXPECT_EQ(launcher.boundPort(), launcherPort);
}

TEST(CommandServer, AnExhaustedSearchLeavesTheServerInactiveAtTheLastPort)
{
    // Port 65535 is held for the whole test, so a search that starts there has nowhere to go.
    std::optional<ForeignListener> last;
    try {
        last.emplace(65535);
    } catch (const std::system_error&) {
        // Someone else holds it already, which is just as good.
    }
    TcpServer server({});
    uint16_t port = 65535;
    EXPECT_FALSE(command::startOnLoopback(server, port));
    // The failed search leaves the port variable where it started.
    EXPECT_EQ(port, 65535);
    EXPECT_FALSE(server.isActive());
}

TEST(CommandServer, TheGameServerRefusesASecondConnectionSilently)
{
    // The limit is 1; "check" is answered with seven bytes, here "count:1".
    RecordedServer game(command::ServerRole::Game, 1);
    Client first(game.port);
    first.send(command(u"check"));
    EXPECT_EQ(first.receive(7), "count:1");

    // The refused client sees a close with nothing sent, the first connection still answers, and
    // only one connect is recorded.
    Client second(game.port);
    EXPECT_TRUE(second.closedByServer());
    first.send(command(u"check"));
    EXPECT_EQ(first.receive(7), "count:1");
    EXPECT_EQ(game.lines.count("connect"), 1u);
}

TEST(CommandServer, AStopClosesEveryConnectionOnce)
{
    RecordedServer launcher(command::ServerRole::Launcher);
    // The list must hold all three clients before "check" can report count:3.
    Client a(launcher.port), b(launcher.port), c(launcher.port);
    ASSERT_TRUE(waitUntil([&] { return listSize(*launcher.server) == 3; }));
    c.send(command(u"check"));
    EXPECT_EQ(c.receive(7), "count:3");

    launcher.stop();
    for (Client* client : {&a, &b, &c})
        EXPECT_TRUE(client->closedByServer());
    EXPECT_FALSE(launcher.server->isActive());
    const auto lines = launcher.lines.entries();
    // Each dropped connection writes exactly one disconnect line.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("TCP Disconnected：", 0) == 0; }),
              3);
    // After the stop nothing listens on the port.
    EXPECT_LT(connectTo(Loopback, launcher.port), 0);
}

TEST(CommandServer, AFailedRequestWritesTheDisconnectLineBeforeTheExceptionLine)
{
    RecordedServer launcher(command::ServerRole::Launcher);
    Client client(launcher.port);
    // One byte is not a whole UTF-16 code unit, so the request fails; the server closes the
    // connection, writes the disconnect line, and then writes the exception line.
    client.send("x");
    EXPECT_TRUE(client.closedByServer());
    ASSERT_TRUE(waitUntil([&] { return launcher.lines.entries().size() >= 3; }));
    const auto lines = launcher.lines.entries();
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
        // A fresh server per case means the third line read below belongs to this case.
        RecordedServer launcher(command::ServerRole::Launcher);
        Client client(launcher.port);
        client.send(command(command::joinFields({u"jumpto", c.field})));
        if (c.navigatesTo) {
            ASSERT_TRUE(launcher.commands.waitForCount(*c.navigatesTo, 1)) << *c.navigatesTo;
        } else {
            EXPECT_TRUE(client.closedByServer());
            // A refusal writes connect, disconnect and exception lines, with the third naming
            // jumpto, and hands the window nothing.
            ASSERT_TRUE(waitUntil([&] { return launcher.lines.entries().size() >= 3; }));
            EXPECT_EQ(launcher.lines.entries()[2].rfind("TCPServer异常：jumpto refused", 0), 0u);
            EXPECT_TRUE(launcher.commands.entries().empty());
        }
    }
}

TEST(CommandServer, ShowTipReachesTheGameWindowAndKeepsTheConnection)
{
    RecordedServer game(command::ServerRole::Game, 1);
    Client client(game.port);
    // The last field gives the balloon's kind, recorded as "balloon 2"; after that the connection
    // still answers check.
    client.send(command(u"showTip#\"Two words\"#text#2"));
    ASSERT_TRUE(game.commands.waitForCount("balloon 2", 1));
    client.send(command(u"check"));
    EXPECT_EQ(client.receive(7), "count:1");
}

// The game window's server as the window builds it: its own lines, one
// client at a time, and a port counter that outlives a stop.
TEST(WindowCommandServer, WritesItsLinesAndKeepsItsPortAcrossAStop)
{
    Recorder lines;
    DebugOutput::setSink([&lines](std::string_view line) { lines.add(std::string(line)); });
    auto [first, second] = twoTakenPorts();
    Recorder balloons;
    // A game server starting on the first of two taken ports, with its own connect and disconnect
    // line prefixes and room for one client.
    command::CommandServer game(
        {
            .role = command::ServerRole::Game,
            .firstPort = first->port(),
            .maxConnections = 1,
            .connectedLine = "TCP连接成功：",
            .disconnectedLine = "TCP断开连接：",
        },
        {.showBalloon = [&balloons](const command::Balloon& b) { balloons.add(TextCodec::encodeUtf8(b.title)); }});
    ASSERT_TRUE(game.start());
    const uint16_t port = game.port();
    EXPECT_GE(port, first->port() + 2);

    Client client(port);
    client.send(command(u"showTip#Title#text#1"));
    EXPECT_TRUE(balloons.waitForCount("Title", 1));
    // The surplus client writes no line, so only the first client's connect and disconnect are
    // expected below.
    Client refused(port);
    EXPECT_TRUE(refused.closedByServer());

    game.stop();
    EXPECT_FALSE(game.isActive());
    EXPECT_TRUE(client.closedByServer());
    // The sink is cleared before the lines are read, so nothing more can be added.
    DebugOutput::setSink({});
    const auto written = lines.entries();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].rfind("TCP连接成功：", 0), 0u) << written[0];
    EXPECT_EQ(written[1].rfind("TCP断开连接：", 0), 0u) << written[1];

    // After the stop the server starts again on the port it held before.
    ASSERT_TRUE(game.start());
    EXPECT_EQ(game.port(), port);
}

}
