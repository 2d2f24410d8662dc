/*
 * Owns a TcpServer whose handlers are set up once in the constructor. executeRequest runs each
 * request with this server's role and commands, exceptions and listen errors go to the debugger
 * output, and connect or disconnect lines are written only when their prefix is set. start
 * advances m_port through startOnLoopback; stop runs the test check shared by every instance,
 * drops the connections, then stops listening.
 */
#include "command/CommandServer.h"

#include "platform/TcpServer.h"

namespace command {

namespace {
CommandServer::StopCheck stopCheck;
}

CommandServer::CommandServer(const Settings& settings, WindowCommands commands)
    : m_settings(settings)
    , m_commands(std::move(commands))
    , m_port(settings.firstPort)
{
    TcpServer::Events events{
        .onExecute = [this](TcpConnection& connection) {
            executeRequest(*m_server, connection, m_settings.role, m_commands);
        },
        .onException = [](TcpConnection&, const std::exception& error) {
            writeErrorLine("TCPServer异常：", error.what());
        },
        .onListenException = [](const std::string& message) { writeErrorLine("TCPServer侦听异常：", message); },
    };
    if (!settings.connectedLine.empty())
        events.onConnect = [line = settings.connectedLine](TcpConnection&) { writeTimeLine(line); };
    if (!settings.disconnectedLine.empty())
        events.onDisconnect = [line = settings.disconnectedLine](TcpConnection&) { writeTimeLine(line); };
    m_server = std::make_unique<TcpServer>(std::move(events));
    m_server->setMaxConnections(settings.maxConnections);
}

CommandServer::~CommandServer()
{
    // Resets the server, whose handlers use this object's settings and commands, while those
    // members still exist.
    m_server.reset();
}

bool CommandServer::start()
{
    return startOnLoopback(*m_server, m_port);
}

void CommandServer::stop()
{
    if (stopCheck)
        stopCheck();
    dropConnections(*m_server);
    if (m_server->isActive())
        m_server->setActive(false);
}

bool CommandServer::isActive() const
{
    return m_server->isActive();
}

void CommandServer::setStopCheck(StopCheck check)
{
    stopCheck = std::move(check);
}

}
