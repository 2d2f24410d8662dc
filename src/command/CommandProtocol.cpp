/*
 * Decides one request's outcome in a fixed order. A request whose GBK text, once trimmed, is the
 * policy request gets PolicyReply and a close; any other request is read as UTF-16LE, split into
 * fields and dispatched on the first field and the server's role. "check" answers with the
 * connection count on either server, "jumpto" navigates only on the launcher and "showTip" shows a
 * balloon only on the game window. Every other name, including those two on the wrong server, is
 * echoed back GBK-encoded behind EchoPrefix. Too few fields, a bad balloon kind or a one-byte
 * request throw RequestError.
 */
#include "command/CommandProtocol.h"

#include "platform/TextCodec.h"

#include <utility>
#include <vector>

namespace command {
namespace {

constexpr std::u16string_view PolicyRequest = u"<policy-file-request/>";
// "服务器：" in GBK.
constexpr std::string_view EchoPrefix = "\xB7\xFE\xCE\xF1\xC6\xF7\xA3\xBA";
// Length of the hand-off prefix "client://loadgame|" that "jumpto" addresses carry.
constexpr size_t JumpPrefixLength = 18;

bool isTrimmed(char16_t c)
{
    return c <= 0x20;
}

void requireFields(const std::vector<std::u16string>& fields, size_t count)
{
    if (fields.size() < count)
        throw RequestError("List index out of bounds (" + std::to_string(fields.size()) + ")");
}

Outcome reply(std::string bytes)
{
    Outcome outcome;
    outcome.reply = std::move(bytes);
    return outcome;
}

Outcome navigate(const std::vector<std::u16string>& fields)
{
    requireFields(fields, 2);
    Outcome outcome;
    outcome.action = Outcome::Action::Navigate;
    if (fields[1].size() > JumpPrefixLength)
        outcome.address = fields[1].substr(JumpPrefixLength);
    return outcome;
}

Outcome showBalloon(const std::vector<std::u16string>& fields)
{
    requireFields(fields, 4);
    Outcome outcome;
    outcome.action = Outcome::Action::ShowBalloon;
    outcome.balloon = {fields[1], fields[2], readInteger(fields[3])};
    return outcome;
}

}

std::u16string policyView(std::string_view request)
{
    std::u16string text = TextCodec::decodeAnsi(request);
    size_t end = text.size();
    while (end > 0 && isTrimmed(text[end - 1]))
        --end;
    size_t begin = 0;
    while (begin < end && isTrimmed(text[begin]))
        ++begin;
    return text.substr(begin, end - begin);
}

Outcome handleRequest(std::string_view request, ServerRole role, const std::function<int()>& connectionCount)
{
    if (policyView(request) == PolicyRequest) {
        Outcome outcome = reply(std::string(PolicyReply));
        outcome.action = Outcome::Action::PolicyReplyAndClose;
        return outcome;
    }
    const std::u16string text = decodeCommandText(request);
    const std::vector<std::u16string> fields = splitFields(text);
    // A text of nothing but blanks has no field and throws here.
    requireFields(fields, 1);
    const std::u16string& name = fields[0];
    if (name == u"check")
        return reply("count:" + std::to_string(connectionCount()));
    if (name == u"jumpto" && role == ServerRole::Launcher)
        return navigate(fields);
    if (name == u"showTip" && role == ServerRole::Game)
        return showBalloon(fields);
    // Anything else comes back whole, NUL and all, behind the server's prefix.
    return reply(std::string(EchoPrefix) + TextCodec::encodeAnsi(text));
}

}
