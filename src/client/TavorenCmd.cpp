// tavoren-cmd: sends one command to a running Tavoren's loopback command
// service and prints the reply, for page and plug-in developers.

#include "command/CommandText.h"
#include "platform/TextCodec.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Printed to stdout for --help, to stderr when no command is given, and after the messages fail()
// gets for a wrong command or argument count.
constexpr const char* Usage = R"(usage: tavoren-cmd [--port PORT] [--wait MS] COMMAND [ARGUMENTS]

Sends COMMAND to 127.0.0.1:PORT (default 3581: the launcher; the game window
listens from 10803) and prints the reply.

  check                       count the server's connections
  jumpto FIELD                the launcher opens FIELD without its first 18
                              characters: send client://loadgame|ADDRESS
  showTip TITLE TEXT KIND     the game window's tray balloon; KIND 0 none,
                              1 information, 2 warning, 3 error
  policy                      the socket policy request of browser plug-ins
  raw TEXT                    TEXT as it stands (fields joined by '#')

Fields are joined by '#' and quoted where they hold a blank, '#' or '"'.
Replies are decoded from GBK. Commands that get no reply print nothing once
--wait milliseconds (default 1000) have passed.

Exit status: 0 when the command was sent; 1 when it could not be; 3 when the
server closed the connection without a reply: a failed request, or a server
that stopped (the launcher's stops when a "jumpto" starts a game).
)";

// Status 1 for every error, wrong arguments included.
[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "tavoren-cmd: %s\n", message.c_str());
    std::exit(1);
}

std::u16string utf16(const char* argument)
{
    return TextCodec::decodeUtf8(argument);
}

// The request bytes for the command line's command.
std::string buildRequest(const std::vector<std::string>& words)
{
    const std::string& name = words[0];
    // count excludes the command name, so showTip needs four words in all.
    const auto expect = [&](size_t count) {
        if (words.size() != count + 1)
            fail(name + " takes " + std::to_string(count) + " argument(s)\n" + Usage);
    };
    if (name == "policy") {
        expect(0);
        // Sent as single-byte text with a trailing NUL rather than as UTF-16; the server decodes
        // it as GBK and trims U+0000..U+0020 before comparing, so the NUL does not spoil the
        // match.
        return std::string("<policy-file-request/>") + '\0';
    }
    if (name == "raw") {
        expect(1);
        // Neither split nor quoted here: a '#' or blank in TEXT separates fields on the server.
        return TextCodec::encodeUtf16Le(utf16(words[1].c_str()));
    }
    std::vector<std::u16string> fields;
    if (name == "check")
        expect(0);
    else if (name == "jumpto")
        expect(1);
    else if (name == "showTip")
        expect(3);
    else
        fail("unknown command '" + name + "'\n" + Usage);
    // The command name is field 0: showTip Hi "two words" 1 becomes showTip#Hi#"two words"#1
    // before the UTF-16LE encoding.
    for (const std::string& word : words)
        fields.push_back(utf16(word.c_str()));
    return TextCodec::encodeUtf16Le(command::joinFields(fields));
}

int connect(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        fail(std::string("socket: ") + std::strerror(errno));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        fail("cannot connect to 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno));
    return fd;
}

void sendAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE; send may
        // take only part of the bytes, hence the loop.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(std::string("send: ") + std::strerror(errno));
        sent += static_cast<size_t>(n);
    }
}

// The reply has no framing: take what arrives until the server closes, the
// line goes quiet, or nothing comes at all.
std::string receiveReply(int fd, int waitMs, bool& closedByServer)
{
    // After the first bytes, 200 ms of silence ends the reply.
    constexpr int QuietMs = 200;
    std::string reply;
    closedByServer = false;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // With the default --wait of 1000, a server silent for a second leaves reply empty and
        // closedByServer false, which main treats as success.
        const int ready = ::poll(&p, 1, reply.empty() ? waitMs : QuietMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return reply;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is an orderly close; other receive errors count as a close too.
        if (n <= 0) {
            closedByServer = true;
            return reply;
        }
        reply.append(buffer, static_cast<size_t>(n));
    }
}

int parseNumber(const char* text, const char* option, int low, int high)
{
    char* end = nullptr;
    // strtol skips leading blanks and takes a sign, so " 80" and "+80" pass; an out-of-range long
    // comes back clamped and fails the range test.
    const long value = std::strtol(text, &end, 10);
    // Rejects an empty value, trailing characters as in "80x", and anything outside low..high.
    if (*text == '\0' || *end != '\0' || value < low || value > high)
        fail(std::string("bad value for ") + option + ": " + text);
    return static_cast<int>(value);
}

}

int main(int argc, char** argv)
{
    int port = 3581;
    int waitMs = 1000;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // An option with nothing after it becomes a command word, and options may also follow the
        // command.
        if ((argument == "--port" || argument == "--wait") && i + 1 < argc) {
            if (argument == "--port")
                port = parseNumber(argv[++i], "--port", 1, 65535);
            else
                waitMs = parseNumber(argv[++i], "--wait", 0, 600000);
        } else if (argument == "--help" || argument == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        } else {
            words.emplace_back(argument);
        }
    }
    // Status 2 only here; other usage errors exit with 1 through fail().
    if (words.empty()) {
        std::fputs(Usage, stderr);
        return 2;
    }

    // Built before connecting, so bad arguments fail without reaching the server.
    const std::string request = buildRequest(words);
    const int fd = connect(port);
    sendAll(fd, request);
    bool closedByServer = false;
    const std::string reply = receiveReply(fd, waitMs, closedByServer);
    ::close(fd);

    if (!reply.empty())
        std::printf("%s\n", TextCodec::encodeUtf8(TextCodec::decodeAnsi(reply)).c_str());
    // Status 3 needs both nothing received and a close; bytes followed by a close still exit 0.
    if (reply.empty() && closedByServer) {
        std::fputs("tavoren-cmd: the server closed the connection without a reply\n", stderr);
        return 3;
    }
    return 0;
}
