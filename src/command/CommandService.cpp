/*
 * Carries out a request on a connection: executeRequest reads every pending byte and lets
 * handleRequest decide. It then writes, closes, or passes a checked address or a balloon to the
 * window's commands. ListLock keeps the server's connection list locked for a scope, both for the
 * count of "check" and for dropping every connection at a stop. The rest finds a free loopback
 * port, filters jumpto addresses and formats the event lines.
 */
#include "command/CommandService.h"

#include "platform/DebugOutput.h"
#include "platform/TcpConnection.h"
#include "platform/TcpServer.h"

#include <array>
#include <cctype>

namespace command {
namespace {

// Holds the server's connection list for the life of the scope.
class ListLock final {
public:
    explicit ListLock(TcpServer& server)
        : m_server(server)
        , m_list(server.lockList())
    {
    }
    // Unlocking in the destructor unlocks the list again when code inside the scope throws.
    ~ListLock() { m_server.unlockList(); }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

    std::vector<TcpConnection*>& list() { return m_list; }

private:
    TcpServer& m_server;
    std::vector<TcpConnection*>& m_list;
};

std::string format(const char* format, const std::tm& parts)
{
    std::array<char, 128> text{};
    // strftime returns 0 when the text does not fit in 128 bytes, which gives an empty string.
    const size_t length = std::strftime(text.data(), text.size(), format, &parts);
    return std::string(text.data(), length);
}

}

void executeRequest(TcpServer& server, TcpConnection& connection, ServerRole role, const WindowCommands& commands)
{
    const size_t pending = connection.inputSize();
    if (pending == 0)
        return;
    // A stop is under way: the request is not read.
    if (!server.isActive()) {
        connection.disconnect();
        return;
    }
    const std::string request = connection.read(pending);
    // The list is locked only when "check" asks for the count, and only for reading its size.
    const Outcome outcome = handleRequest(request, role, [&server] {
        ListLock lock(server);
        return static_cast<int>(lock.list().size());
    });
    switch (outcome.action) {
    case Outcome::Action::Reply:
        connection.write(outcome.reply);
        connection.flush();
        break;
    case Outcome::Action::PolicyReplyAndClose:
        connection.write(outcome.reply);
        connection.flush();
        connection.close();
        break;
    case Outcome::Action::Navigate:
        // The address filter runs here, after handleRequest, so a refused jumpto throws and, like
        // any failed request, gets no reply.
        if (!isOpenableAddress(outcome.address))
            throw RequestError("jumpto refused: only http, https and about:blank addresses may be opened");
        commands.navigate(outcome.address);
        break;
    case Outcome::Action::ShowBalloon:
        commands.showBalloon(outcome.balloon);
        break;
    }
}

bool isOpenableAddress(std::u16string_view address)
{
    const auto startsWith = [](std::u16string_view text, std::string_view prefix) {
        if (text.size() < prefix.size())
            return false;
        for (size_t i = 0; i < prefix.size(); ++i) {
            const char16_t c = text[i];
            // Case-insensitive for ASCII only, so prefix must be lowercase; any unit above 0x7F
            // fails the match.
            if (c > 0x7F || std::tolower(static_cast<unsigned char>(c)) != prefix[i])
                return false;
        }
        return true;
    };
    const auto isWebOrBlank = [&](std::u16string_view text) {
        return startsWith(text, "http:") || startsWith(text, "https:")
            || (text.size() == 11 && startsWith(text, "about:blank"));
    };
    // An empty address leads nowhere and harms nothing.
    if (address.empty() || isWebOrBlank(address))
        return true;
    constexpr std::u16string_view handOff = u"client://loadgame|";
    return address.substr(0, handOff.size()) == handOff && isWebOrBlank(address.substr(handOff.size()));
}

bool startOnLoopback(TcpServer& server, std::uint16_t& portCounter)
{
    while (!server.isActive()) {
        try {
            server.setBinding("127.0.0.1", portCounter);
            server.setActive(true);
        } catch (...) {
            // A counter at 65535 that fails stays there, and the start reports false.
            if (portCounter == 65535)
                return false;
            ++portCounter;
        }
    }
    return true;
}

void dropConnections(TcpServer& server)
{
    ListLock lock(server);
    for (TcpConnection* connection : lock.list()) {
        connection->clearOutput();
        connection->clearInput();
        connection->close();
        if (connection->isConnected())
            connection->disconnect();
    }
}

std::string dateTimeText(std::time_t when)
{
    std::tm parts{};
    localtime_r(&when, &parts);
    std::string text = format("%x", parts);
    // The time is added unless the clock reads exactly 00:00:00.
    if (parts.tm_hour != 0 || parts.tm_min != 0 || parts.tm_sec != 0)
        text += ' ' + format("%X", parts);
    return text;
}

std::string dateTimeText()
{
    return dateTimeText(std::time(nullptr));
}

void writeTimeLine(std::string_view prefix)
{
    DebugOutput::write(std::string(prefix) + dateTimeText());
}

void writeErrorLine(std::string_view prefix, std::string_view message)
{
    DebugOutput::write(std::string(prefix) + std::string(message));
}

}
