#pragma once

#include "command/CommandService.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

class TcpServer;

namespace command {

// One window's command server: the loopback TCP server with the window's port
// counter, its event lines on the debugger output, and the window's own
// command. The window starts and stops it; everything else runs on the
// server's threads.
class CommandServer final {
public:
    struct Settings {
        ServerRole role = ServerRole::Launcher;
        // Where the port search starts; the counter keeps the port it reached.
        std::uint16_t firstPort = 0;
        // 0 means no limit.
        int maxConnections = 0;
        // Written with the date and time when a client connects or
        // disconnects; an empty prefix writes no line.
        std::string_view connectedLine{};
        std::string_view disconnectedLine{};
    };

    CommandServer(const Settings& settings, WindowCommands commands);
    // Ends every connection thread before the window's commands go.
    ~CommandServer();
    CommandServer(const CommandServer&) = delete;
    CommandServer& operator=(const CommandServer&) = delete;

    // Listens on 127.0.0.1 from the port counter on. False when no port was free.
    bool start();
    // Drops every connection and stops listening. Errors reach the caller.
    void stop();
    bool isActive() const;

    // Lets tests make stops fail: the check runs at the start of every stop
    // of every command server and may throw. An empty check removes it.
    using StopCheck = std::function<void()>;
    static void setStopCheck(StopCheck check);
    // The port listened on, or the first one the next start tries.
    std::uint16_t port() const { return m_port; }

private:
    const Settings m_settings;
    const WindowCommands m_commands;
    std::uint16_t m_port;
    std::unique_ptr<TcpServer> m_server;
};

}
