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
        , m_list(server.LockList())
    {
    }
    ~ListLock() { m_server.UnlockList(); }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

    std::vector<TcpConnection*>& List() { return m_list; }

private:
    TcpServer& m_server;
    std::vector<TcpConnection*>& m_list;
};

std::string Format(const char* format, const std::tm& parts)
{
    std::array<char, 128> text{};
    const size_t length = std::strftime(text.data(), text.size(), format, &parts);
    return std::string(text.data(), length);
}

}

void ExecuteRequest(TcpServer& server, TcpConnection& connection, ServerRole role, const WindowCommands& commands)
{
    const size_t pending = connection.InputSize();
    if (pending == 0)
        return;
    // A stop is under way: the request is not read.
    if (!server.Active()) {
        connection.Disconnect();
        return;
    }
    const std::string request = connection.Read(pending);
    const Outcome outcome = HandleRequest(request, role, [&server] {
        ListLock lock(server);
        return static_cast<int>(lock.List().size());
    });
    switch (outcome.action) {
    case Outcome::Action::Reply:
        connection.Write(outcome.reply);
        connection.Flush();
        break;
    case Outcome::Action::PolicyReplyAndClose:
        connection.Write(outcome.reply);
        connection.Flush();
        connection.Close();
        break;
    case Outcome::Action::Navigate:
        if (!IsOpenableAddress(outcome.address))
            throw RequestError("jumpto refused: only http, https and about:blank addresses may be opened");
        commands.navigate(outcome.address);
        break;
    case Outcome::Action::ShowBalloon:
        commands.showBalloon(outcome.balloon);
        break;
    }
}

bool IsOpenableAddress(std::u16string_view address)
{
    const auto startsWith = [](std::u16string_view text, std::string_view prefix) {
        if (text.size() < prefix.size())
            return false;
        for (size_t i = 0; i < prefix.size(); ++i) {
            const char16_t c = text[i];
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

bool StartOnLoopback(TcpServer& server, std::uint16_t& portCounter)
{
    while (!server.Active()) {
        try {
            server.SetBinding("127.0.0.1", portCounter);
            server.SetActive(true);
        } catch (...) {
            if (portCounter == 65535)
                return false;
            ++portCounter;
        }
    }
    return true;
}

void DropConnections(TcpServer& server)
{
    ListLock lock(server);
    for (TcpConnection* connection : lock.List()) {
        connection->ClearOutput();
        connection->ClearInput();
        connection->Close();
        if (connection->Connected())
            connection->Disconnect();
    }
}

std::string DateTimeText(std::time_t when)
{
    std::tm parts{};
    localtime_r(&when, &parts);
    std::string text = Format("%x", parts);
    if (parts.tm_hour != 0 || parts.tm_min != 0 || parts.tm_sec != 0)
        text += ' ' + Format("%X", parts);
    return text;
}

std::string DateTimeText()
{
    return DateTimeText(std::time(nullptr));
}

void WriteTimeLine(std::string_view prefix)
{
    DebugOutput::Write(std::string(prefix) + DateTimeText());
}

void WriteErrorLine(std::string_view prefix, std::string_view message)
{
    DebugOutput::Write(std::string(prefix) + std::string(message));
}

}
