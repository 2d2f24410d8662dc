// The launcher's command server without its window: the program's own TCP
// server and request handler, with window commands that do nothing and no
// event lines, so that a load client measures the service alone.
//
//   bench-command-server PORT     (0 lets the system choose)
//
// Prints "listening on 127.0.0.1:<port>" once it accepts connections and runs
// until SIGINT or SIGTERM, then stops the server, joining every thread.

#include "command/CommandService.h"
#include "platform/TcpServer.h"

#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <system_error>

namespace {

bool parsePort(const char* text, std::uint16_t& port)
{
    const char* end = text + std::strlen(text);
    const auto [last, error] = std::from_chars(text, end, port);
    return error == std::errc{} && last == end && last != text;
}

}

int main(int argc, char** argv)
{
    std::uint16_t port = 0;
    if (argc != 2 || !parsePort(argv[1], port)) {
        std::fprintf(stderr, "usage: %s PORT\n", argv[0]);
        return 2;
    }

    // Blocked before any thread starts, so every thread inherits the mask and
    // the signals wait for sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const command::WindowCommands commands{
        .navigate = [](const std::u16string&) {},
        .showBalloon = [](const command::Balloon&) {},
    };
    // The handler needs its own server (for the count); it can only run once
    // the server is active, by which time the pointer is set.
    TcpServer* self = nullptr;
    TcpServer server({.onExecute = [&self, &commands](TcpConnection& connection) {
        command::executeRequest(*self, connection, command::ServerRole::Launcher, commands);
    }});
    self = &server;
    server.setBinding("127.0.0.1", port);
    try {
        server.setActive(true);
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("listening on 127.0.0.1:%u\n", static_cast<unsigned>(server.boundPort()));
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    server.setActive(false);
    return 0;
}
