/*
 * Exercises TextCodec's conversions between UTF-16 and UTF-8, and between UTF-16 and code-page
 * bytes through decodeAnsi and encodeAnsi. It covers the replacement rules for what cannot
 * convert, round trips of long text and simultaneous use from several threads. Expected bytes and
 * texts are fixed literals, except in the concurrency test, which computes its expectations on one
 * thread before starting the others.
 */
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace std::literals;

namespace {

TEST(TextCodec, DecodesAnsi)
{
    // Embedded NULs are kept as characters, and an empty input gives empty text.
    const struct {
        std::string_view bytes;
        std::u16string_view text;
    } cases[] = {
        {"", u""},
        {"policy", u"policy"},
        {"\xB7\xFE\xCE\xF1\xC6\xF7\xA3\xBA", u"服务器："},
        {"a\0b\0"sv, u"a\0b\0"sv},
        // The last ASCII byte is itself; the next is the code page's own.
        {"\x7F", u"\x7F"},
        {"\x80", u"€"},
        // Invalid bytes are replaced one at a time and decoding goes on.
        {"a\xFF" "b", u"a\uFFFDb"},
        {"\x81\x30", u"\uFFFD0"},
        // A lead byte cut off at the end.
        {"ok\x81", u"ok\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bytes));
        EXPECT_EQ(TextCodec::decodeAnsi(c.bytes), c.text);
    }
}

TEST(TextCodec, EncodesAnsi)
{
    const struct {
        std::u16string_view text;
        std::string_view bytes;
    } cases[] = {
        {u"", ""},
        {u"count:3", "count:3"},
        {u"服务器：", "\xB7\xFE\xCE\xF1\xC6\xF7\xA3\xBA"},
        {u"a\0b"sv, "a\0b"sv},
        {u"\x7F", "\x7F"},
        // Characters the code page cannot hold: one '?' each, a surrogate pair included.
        {u"\x80", "?"},
        {u"a\U0001F600b", "a?b"},
        {u"ßé", "?\xA8\xA6"},
        // Lone surrogates, in the middle and at the end.
        {u"a\xD800" "b", "a?b"},
        {u"\xDC00x", "?x"},
        {u"x\xD83D", "x?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(TextCodec::encodeUtf8(c.text));
        EXPECT_EQ(TextCodec::encodeAnsi(c.text), c.bytes);
    }
}

TEST(TextCodec, Utf8BothWays)
{
    const struct {
        std::string_view utf8;
        std::u16string_view text;
    } cases[] = {
        {"", u""},
        {"h\xC3\xA9llo", u"héllo"},
        {"\xE6\x9C\x8D", u"服"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"a\0b"sv, u"a\0b"sv},
    };
    // Each pair is checked in both directions, so the two functions are exact inverses on valid
    // input.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.utf8));
        EXPECT_EQ(TextCodec::decodeUtf8(c.utf8), c.text);
        EXPECT_EQ(TextCodec::encodeUtf8(c.text), c.utf8);
    }
}

TEST(TextCodec, ReplacesWhatUtf8CannotCarry)
{
    // Each invalid byte, and a sequence cut off at the end, becomes one U+FFFD. A lone surrogate
    // is encoded as EF BF BD, the UTF-8 form of U+FFFD.
    EXPECT_EQ(TextCodec::decodeUtf8("a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(TextCodec::decodeUtf8("ok\xE6\x9C"), u"ok\uFFFD");
    EXPECT_EQ(TextCodec::encodeUtf8(u"a\xD800" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(TextCodec::encodeUtf8(u"\xDC00"), "\xEF\xBF\xBD");
}

TEST(TextCodec, LongTextsRoundTrip)
{
    std::u16string text;
    // 5000 repetitions give text in the tens of thousands of units. Every character in it is held
    // by the code page, so both round trips must be exact.
    for (int i = 0; i < 5000; ++i)
        text += u"ascii 服务器 ";
    EXPECT_EQ(TextCodec::decodeAnsi(TextCodec::encodeAnsi(text)), text);
    EXPECT_EQ(TextCodec::decodeUtf8(TextCodec::encodeUtf8(text)), text);
}

// Connection threads convert at the same time; each must get its own results.
TEST(TextCodec, ConcurrentConversionsStayApart)
{
    struct Expected {
        std::u16string text;
        std::string ansi;
        std::u16string fromAnsi;
        std::string utf8;
        std::u16string fromUtf8;
    };
    std::vector<Expected> expected;
    // The third text holds an emoji and a lone surrogate, so the lossy paths are compared as well.
    for (std::u16string text : {u"服务器：check#1"s, u"plain ascii text"s, u"a\U0001F600b\xD800"s}) {
        const std::string ansi = TextCodec::encodeAnsi(text);
        const std::string utf8 = TextCodec::encodeUtf8(text);
        expected.push_back({text, ansi, TextCodec::decodeAnsi(ansi), utf8, TextCodec::decodeUtf8(utf8)});
    }
    // Each thread has its own counter slot, so no two threads write the same element. The counters
    // are read only after every join.
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < failures.size(); ++t) {
        threads.emplace_back([&, t] {
            for (size_t i = 0; i < 2000; ++i) {
                // Using (t + i) % 3 staggers the threads so they convert different texts at the
                // same moment.
                const Expected& e = expected[(t + i) % expected.size()];
                if (TextCodec::encodeAnsi(e.text) != e.ansi || TextCodec::decodeAnsi(e.ansi) != e.fromAnsi
                    || TextCodec::encodeUtf8(e.text) != e.utf8 || TextCodec::decodeUtf8(e.utf8) != e.fromUtf8)
                    ++failures[t];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}
