/*
 * Checks command::handleRequest, which turns one raw request into an Outcome: a policy reply
 * followed by a close, a plain reply, an address to navigate to, or a balloon to show. Requests
 * are built as UTF-16LE bytes by utf16Le and passed through handle together with a server role and
 * a connection-count callback. The tests then read the Outcome's action, reply, address and
 * balloon fields. Failures surface as command::RequestError, and the failure helper captures its
 * message. The default callback noCount fails the test when it is read, so only the check cases,
 * which pass their own counter, may consult it.
 */
#include "command/CommandProtocol.h"

#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace std::literals;
using command::Outcome;
using command::ServerRole;

namespace {

// The bytes every echo reply starts with; expectEcho expects this prefix followed directly by the
// echoed bytes.
constexpr std::string_view EchoPrefix = "\xB7\xFE\xCE\xF1\xC6\xF7\xA3\xBA";

// Commands travel as UTF-16LE.
std::string utf16Le(std::u16string_view text)
{
    std::string bytes;
    for (const char16_t unit : text) {
        // The low byte goes first, then the high byte, so U+6863 becomes 0x63 then 0x68. This is
        // why the single-byte "check" in the Echo test decodes as U+6863.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// A connection count that must not be asked for.
int noCount()
{
    // ADD_FAILURE records a non-fatal failure and lets the test go on, so the 0 still reaches the
    // handler.
    ADD_FAILURE() << "connection count read";
    return 0;
}

// Defaults to the launcher role and to noCount, so every case that isn't about check also proves
// that the count is not read.
Outcome handle(std::string_view request, ServerRole role = ServerRole::Launcher,
               std::function<int()> count = noCount)
{
    return command::handleRequest(request, role, count);
}

// The failure message of a request, or nothing when it succeeds.
std::optional<std::string> failure(std::string_view request, ServerRole role)
{
    // Only RequestError is caught; any other exception escapes and fails the test as an error
    // rather than being compared as a message.
    try {
        handle(request, role);
        return std::nullopt;
    } catch (const command::RequestError& e) {
        return std::string(e.what());
    }
}

void expectEcho(const Outcome& outcome, std::string_view echoed)
{
    EXPECT_EQ(outcome.action, Outcome::Action::Reply);
    EXPECT_EQ(outcome.reply, std::string(EchoPrefix) + std::string(echoed));
}

TEST(PolicyRequest, GetsThePolicyAndClose)
{
    // The exact tag is recognised in both roles, with blanks, CR/LF and NULs ignored before and
    // after it.
    for (std::string_view request : {"<policy-file-request/>"sv, "<policy-file-request/>\0"sv,
                                     " \r\n<policy-file-request/>\0\r\n"sv, "\0\t<policy-file-request/>  \0\0"sv}) {
        SCOPED_TRACE(std::string(request));
        for (ServerRole role : {ServerRole::Launcher, ServerRole::Game}) {
            const Outcome outcome = handle(request, role);
            EXPECT_EQ(outcome.action, Outcome::Action::PolicyReplyAndClose);
            EXPECT_EQ(outcome.reply, command::PolicyReply);
        }
    }
}

TEST(PolicyRequest, ReplyIs112BytesWithoutNul)
{
    const Outcome outcome = handle("<policy-file-request/>\0"sv);
    // The size and the absence of any NUL pin command::PolicyReply completely, while only its
    // first and last text is spelled out here.
    EXPECT_EQ(outcome.reply.size(), 112u);
    EXPECT_EQ(outcome.reply.find('\0'), std::string::npos);
    EXPECT_TRUE(outcome.reply.starts_with("<?xml version=\"1.0\" ?> <cross-domain-policy> "));
    EXPECT_TRUE(outcome.reply.ends_with("\"/> </cross-domain-policy>"));
}

TEST(PolicyRequest, OtherTextsAreCommands)
{
    // In capitals, with something inside, or as UTF-16 it is not the policy request.
    for (std::string_view request : {"<POLICY-FILE-REQUEST/>\0"sv, "<policy-file-request/>x"sv,
                                     "<policy file-request/>"sv}) {
        SCOPED_TRACE(std::string(request));
        const Outcome outcome = handle(request);
        EXPECT_EQ(outcome.action, Outcome::Action::Reply);
        EXPECT_TRUE(outcome.reply.starts_with(EchoPrefix));
    }
    // The same tag sent as UTF-16LE decodes to the tag itself and is echoed rather than answered
    // with the policy. The echo re-encodes it to single-byte text.
    const std::string utf16 = utf16Le(u"<policy-file-request/>");
    expectEcho(handle(utf16), "<policy-file-request/>");
}

TEST(PolicyView, DecodesGbkAndTrimsControlsAndBlanks)
{
    // policyView trims characters from 0x00 to 0x20 at both ends only.
    EXPECT_EQ(command::policyView("\0 \t\r\n<a b>\x1F\x20\0"sv), u"<a b>");
    // An inner NUL survives because trimming stops at the first character that isn't a control or
    // blank.
    EXPECT_EQ(command::policyView("\xB7\xFE\0x"sv), u"服\0x"sv);
    EXPECT_EQ(command::policyView(" \0 "sv), u"");
    // 0x7F is above the trimmed range and is kept.
    EXPECT_EQ(command::policyView("\x7F"), u"\x7F");
}

TEST(Check, RepliesWithTheConnectionCount)
{
    // The count is written in decimal after "count:". Extra fields, surrounding blanks, quotes and
    // text after a NUL don't change the reply.
    const struct {
        std::u16string_view text;
        int count;
        std::string_view reply;
    } cases[] = {
        {u"check", 2, "count:2"},
        {u"check", 1, "count:1"},
        {u"check", 12, "count:12"},
        {u"check#x#y", 3, "count:3"},
        {u" check ", 3, "count:3"},
        {u"\"check\"", 3, "count:3"},
        {u"check\0garbage"sv, 3, "count:3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(TextCodec::encodeUtf8(c.text));
        for (ServerRole role : {ServerRole::Launcher, ServerRole::Game}) {
            // asked counts callback calls, and the check below requires exactly one per request.
            int asked = 0;
            const Outcome outcome = handle(utf16Le(c.text), role, [&] {
                ++asked;
                return c.count;
            });
            EXPECT_EQ(outcome.action, Outcome::Action::Reply);
            EXPECT_EQ(outcome.reply, c.reply);
            EXPECT_EQ(asked, 1);
        }
    }
}

TEST(Echo, SendsTheWholeTextBehindThePrefix)
{
    const struct {
        std::u16string_view text;
        std::string_view echoed;
    } cases[] = {
        {u"hello", "hello"},
        {u"Check", "Check"},
        {u"checkcheck", "checkcheck"},
        {u" a #b##\"c d\" ", " a #b##\"c d\" "},
        {u"服务器", "\xB7\xFE\xCE\xF1\xC6\xF7"},
        {u"say\U0001F600\xD800!", "say?" "?!"},
        {u"hi\0check#1"sv, "hi\0check#1"sv},
        {u"#", "#"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(TextCodec::encodeUtf8(c.text));
        for (ServerRole role : {ServerRole::Launcher, ServerRole::Game})
            expectEcho(handle(utf16Le(c.text), role), c.echoed);
    }
}

TEST(Echo, SingleByteCharactersDecodeToOtherCharacters)
{
    // "check" in single bytes is two UTF-16 units (U+6863 U+6365) and a dropped byte.
    expectEcho(handle("check"), "\xB5\xB5\x92\xCC");
}

TEST(Jumpto, LauncherNavigatesToFieldOneWithoutItsPrefix)
{
    const struct {
        std::u16string_view text;
        std::u16string_view address;
    } cases[] = {
        {u"jumpto#client://loadgame|http://127.0.0.1/game.html", u"http://127.0.0.1/game.html"},
        {u"jumpto # \"client://loadgame|http://h/a b\"", u"http://h/a b"},
        {u"jumpto#client://loadgame|x#ignored", u"x"},
        {u"jumpto#123456789012345678", u""},
        {u"jumpto#1234567890123456789", u"9"},
        {u"jumpto#short", u""},
        {u"jumpto#", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(TextCodec::encodeUtf8(c.text));
        const Outcome outcome = handle(utf16Le(c.text), ServerRole::Launcher);
        EXPECT_EQ(outcome.action, Outcome::Action::Navigate);
        EXPECT_EQ(outcome.address, c.address);
        EXPECT_TRUE(outcome.reply.empty());
    }
}

TEST(ShowTip, GameServerShowsABalloon)
{
    // Field 1 is the title, field 2 the text, and field 3 is read by readInteger as the kind.
    // Decimal, '$' and '0x' hex are accepted, so "$1F" gives 31 and "0x10" gives 16. Values such
    // as 9 and -1 pass unchecked, and extra fields are ignored.
    const struct {
        std::u16string_view text;
        command::Balloon balloon;
    } cases[] = {
        {u"showTip#Title#Text#2", {u"Title", u"Text", 2}},
        {u"showTip#Title#Text#0", {u"Title", u"Text", 0}},
        {u"showTip#Title#Text#9", {u"Title", u"Text", 9}},
        {u"showTip#Title#Text#-1", {u"Title", u"Text", -1}},
        {u"showTip#Title#Text#$1F", {u"Title", u"Text", 31}},
        {u"showTip#Title#Text#0x10", {u"Title", u"Text", 16}},
        {u"showTip#\"My Title\"#\"two words\"#1#extra#fields", {u"My Title", u"two words", 1}},
        {u"showTip###3", {u"", u"", 3}},
        {u"showTip#提示#服务器维护#1", {u"提示", u"服务器维护", 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(TextCodec::encodeUtf8(c.text));
        const Outcome outcome = handle(utf16Le(c.text), ServerRole::Game);
        EXPECT_EQ(outcome.action, Outcome::Action::ShowBalloon);
        EXPECT_EQ(outcome.balloon.title, c.balloon.title);
        EXPECT_EQ(outcome.balloon.text, c.balloon.text);
        EXPECT_EQ(outcome.balloon.kind, c.balloon.kind);
        EXPECT_TRUE(outcome.reply.empty());
    }
}

TEST(Roles, WindowCommandsOfTheOtherServerAreEchoed)
{
    // jumpto is a command only for the launcher and showTip only for the game server. Names are
    // case-sensitive, so "JumpTo" and "showtip" are echoed in either role.
    expectEcho(handle(utf16Le(u"jumpto#client://loadgame|http://h/"), ServerRole::Game),
               "jumpto#client://loadgame|http://h/");
    expectEcho(handle(utf16Le(u"showTip#T#X#1"), ServerRole::Launcher), "showTip#T#X#1");
    expectEcho(handle(utf16Le(u"JumpTo#x"), ServerRole::Launcher), "JumpTo#x");
    expectEcho(handle(utf16Le(u"showtip#T#X#1"), ServerRole::Game), "showtip#T#X#1");
}

TEST(Failures, CarryTheMessageOfTheirCause)
{
    // "List index out of bounds (n)" names the first missing field. An empty field list gives (0),
    // including "\0\0", which decodes to a lone NUL. A one-byte request fails in decoding instead.
    // In "jumpto \0#x" the text after the NUL is dropped, so field 1 is missing. The quoted case
    // shows quotes stripped from the message, and 2147483648 is one past the int32 maximum.
    const struct {
        std::string request;
        ServerRole role;
        std::string_view message;
    } cases[] = {
        {"\0\0"s, ServerRole::Launcher, "List index out of bounds (0)"},
        {"\0\0"s, ServerRole::Game, "List index out of bounds (0)"},
        {utf16Le(u"   "), ServerRole::Launcher, "List index out of bounds (0)"},
        {utf16Le(u"\0check"sv), ServerRole::Launcher, "List index out of bounds (0)"},
        {"x", ServerRole::Launcher, "No mapping for the Unicode character exists in the target multi-byte code page"},
        {"\0"s, ServerRole::Game, "No mapping for the Unicode character exists in the target multi-byte code page"},
        {utf16Le(u"jumpto"), ServerRole::Launcher, "List index out of bounds (1)"},
        {utf16Le(u"jumpto \0#x"sv), ServerRole::Launcher, "List index out of bounds (1)"},
        {utf16Le(u"showTip"), ServerRole::Game, "List index out of bounds (1)"},
        {utf16Le(u"showTip#T"), ServerRole::Game, "List index out of bounds (2)"},
        {utf16Le(u"showTip#T#X"), ServerRole::Game, "List index out of bounds (3)"},
        {utf16Le(u"showTip#T#X#word"), ServerRole::Game, "'word' is not a valid integer value"},
        {utf16Le(u"showTip#T#X#"), ServerRole::Game, "'' is not a valid integer value"},
        {utf16Le(u"showTip#T#X#2147483648"), ServerRole::Game, "'2147483648' is not a valid integer value"},
        {utf16Le(u"showTip#T#X#\"警告\""), ServerRole::Game, "'警告' is not a valid integer value"},
        // Unquoted, a title with a blank pushes the text into field 3.
        {utf16Le(u"showTip#My Title#text#2"), ServerRole::Game, "'text' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        // Comparing optionals means a request that succeeds (nullopt) shows as a mismatch instead
        // of passing silently.
        EXPECT_EQ(failure(c.request, c.role), std::optional<std::string>(c.message));
    }
}

}
