// Feeds arbitrary bytes to the command service as one request, on both
// servers. A RequestError is a normal answer to bad input; any other
// exception, a crash, a sanitizer report or a broken invariant is a finding.
#include "command/CommandProtocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

constexpr std::string_view EchoPrefix = "\xB7\xFE\xCE\xF1\xC6\xF7\xA3\xBA";
constexpr int ConnectionCount = 3;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void checkOutcome(const command::Outcome& outcome, command::ServerRole role)
{
    using Action = command::Outcome::Action;
    switch (outcome.action) {
    case Action::Reply:
        require(outcome.reply == "count:3" || outcome.reply.starts_with(EchoPrefix));
        break;
    case Action::PolicyReplyAndClose:
        require(outcome.reply == command::PolicyReply);
        break;
    case Action::Navigate:
        require(role == command::ServerRole::Launcher && outcome.reply.empty());
        break;
    case Action::ShowBalloon:
        require(role == command::ServerRole::Game && outcome.reply.empty());
        break;
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The server never hands over an empty request.
    if (size == 0)
        return 0;
    const std::string_view request(reinterpret_cast<const char*>(data), size);
    for (const auto role : {command::ServerRole::Launcher, command::ServerRole::Game}) {
        try {
            checkOutcome(command::handleRequest(request, role, [] { return ConnectionCount; }), role);
        } catch (const command::RequestError&) {
        }
    }
    return 0;
}
