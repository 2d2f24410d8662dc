#pragma once

#include "command/CommandProtocol.h"

#include "platform/TcpServer.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

// The parts of a window's command server that do not depend on the window:
// running one request on a connection, the port search of a start, dropping
// every connection at a stop, and the text of the event lines.
namespace command {

// What the window does for its own command. Both are called on the
// connection's thread and must hand the work to the GUI thread without
// waiting for it, in the order they are called.
struct WindowCommands {
    std::function<void(const std::u16string& address)> navigate{};
    std::function<void(const Balloon& balloon)> showBalloon{};
};

// The execute handler: takes the bytes pending on the connection, if any, and
// answers or hands the window its command. A failed request throws, which
// ends the connection.
void executeRequest(TcpServer& server, TcpConnection& connection, ServerRole role, const WindowCommands& commands);

// Any local program can reach a loopback port, so "jumpto" may only open web
// pages and the blank page, directly or in the hand-off form; never a script,
// a local file or inline data.
bool isOpenableAddress(std::u16string_view address);

// Binds 127.0.0.1 from the counter's port on, one port up per failed attempt,
// up to 65535. The counter keeps the port in use. False when every port failed.
bool startOnLoopback(TcpServer& server, std::uint16_t& portCounter);

// Drops every connection of the list: pending output and input discarded,
// I/O closed, disconnected if still connected. The list is unlocked even when
// a step throws.
void dropConnections(TcpServer& server);

// The current local date and time in the user's formats: short date, a blank
// and the long time, or the date alone at exactly midnight.
std::string dateTimeText(std::time_t when);
std::string dateTimeText();

// Event lines of the servers on the debugger output: a prefix ending in the
// full-width colon, then the date-time text or the error's message.
void writeTimeLine(std::string_view prefix);
void writeErrorLine(std::string_view prefix, std::string_view message);

}
