/*
 * Pins down the parsing steps of a request. decodeCommandText turns raw bytes into UTF-16 text,
 * splitFields breaks that text into fields, and readInteger reads a numeric field. Errors throw
 * command::RequestError with fixed message texts, which the tests compare word for word.
 */
#include "command/CommandText.h"

#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::literals;

namespace {

using Fields = std::vector<std::u16string>;

TEST(SplitFields, FollowsTheSplittingRules)
{
    // '#' and blanks both delimit fields. Control characters such as 0x01 and 0x1F count as
    // blanks, and the ideographic space U+3000 does not.
    const struct {
        std::u16string_view text;
        Fields fields;
    } cases[] = {
        {u"check", {u"check"}},
        {u"check#x#y", {u"check", u"x", u"y"}},
        {u"  check \r\n", {u"check"}},
        // Blanks separate fields like '#', and vanish around it.
        {u"a b", {u"a", u"b"}},
        {u"a  #\t b", {u"a", u"b"}},
        {u"\x01" "a\x1F#\x20" "b", {u"a", u"b"}},
        {u"a\u3000b", {u"a\u3000b"}},
        // Empty fields between, before and after delimiters.
        {u"a##b", {u"a", u"", u"b"}},
        {u"#a", {u"", u"a"}},
        {u"a#", {u"a", u""}},
        {u"#", {u"", u""}},
        {u"##", {u"", u"", u""}},
        // A '#' is the last character only when nothing, not even a blank, follows it.
        {u"a# ", {u"a"}},
        // Quoted fields.
        {u"\"a b\"#c", {u"a b", u"c"}},
        {u"\"a#b\"", {u"a#b"}},
        {u"\"say \"\"hi\"\"\"", {u"say \"hi\""}},
        {u"\"\"", {u""}},
        {u"\"\"#x", {u"", u"x"}},
        {u"\"a\" # \"b\"", {u"a", u"b"}},
        {u"\"never closed# x", {u"never closed# x"}},
        {u"\"a\"\"", {u"a\""}},
        {u"\"ab\"cd", {u"ab", u"cd"}},
        {u"a\"b\"", {u"a\"b\""}},
        // Only the text before the first U+0000 is split.
        {u"check\0#x#y"sv, {u"check"}},
        {u"a#\0b"sv, {u"a", u""}},
        {u"\"a\0b\""sv, {u"a"}},
        // No fields at all.
        {u"", {}},
        {u" \t\r\n", {}},
        {u"\0check"sv, {}},
        // An unquoted title with a blank becomes two fields.
        {u"showTip#My Title#text#2", {u"showTip", u"My", u"Title", u"text", u"2"}},
        {u"showTip#\"My Title\"#text#2", {u"showTip", u"My Title", u"text", u"2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(TextCodec::encodeUtf8(c.text));
        EXPECT_EQ(command::splitFields(c.text), c.fields);
    }
}

TEST(DecodeCommandText, ReadsUtf16LittleEndian)
{
    // Bytes are read in little-endian pairs, and a trailing odd byte is dropped once at least two
    // bytes exist. "\0\0" yields one NUL character. Surrogates, even a lone one, pass through
    // unchecked.
    const struct {
        std::string_view request;
        std::u16string_view text;
    } cases[] = {
        {"", u""},
        {"\0\0"sv, u"\0"sv},
        {"c\0h\0"sv, u"ch"},
        {"c\0h\0e"sv, u"ch"},
        {"check", u"\u6863\u6365"},
        {"\x0D\x67\x3D\xD8\x00\xDE"sv, u"服\U0001F600"},
        {"\x00\xD8"sv, u"\xD800"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.request));
        EXPECT_EQ(command::decodeCommandText(c.request), c.text);
    }
}

TEST(DecodeCommandText, OneByteCannotBeDecoded)
{
    // A single byte, even a NUL, throws, whereas three bytes simply lose the last one.
    for (std::string_view request : {"c"sv, "\0"sv}) {
        try {
            command::decodeCommandText(request);
            ADD_FAILURE() << "no error";
        } catch (const command::RequestError& e) {
            EXPECT_STREQ(e.what(), "No mapping for the Unicode character exists in the target multi-byte code page");
        }
    }
}

TEST(ReadInteger, ReadsDecimalAndHexadecimal)
{
    // readInteger accepts an optional sign, decimal or '$'/'0x' hex in either case, and any number
    // of leading zeros. The full int32 range is allowed. Its minimum is written -2147483647 - 1
    // because the literal 2147483648 does not fit in int.
    const struct {
        std::u16string_view field;
        int value;
    } cases[] = {
        {u"0", 0},
        {u"2", 2},
        {u"9", 9},
        {u"-1", -1},
        {u"+7", 7},
        {u"-0", 0},
        {u"007", 7},
        {u"$1F", 31},
        {u"$1f", 31},
        {u"0x10", 16},
        {u"0X10", 16},
        {u"-$10", -16},
        {u"+0x10", 16},
        {u"2147483647", 2147483647},
        {u"-2147483648", -2147483647 - 1},
        {u"$7FFFFFFF", 2147483647},
        {u"-0x80000000", -2147483647 - 1},
        {u"00000000000000000000042", 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(TextCodec::encodeUtf8(c.field));
        EXPECT_EQ(command::readInteger(c.field), c.value);
    }
}

TEST(ReadInteger, RejectsWhatIsNotAnInt32)
{
    // Rejected inputs include empty fields, a sign or prefix alone, blanks, a sign after a prefix,
    // double signs, full-width digits and anything outside int32. For example, $80000000 is
    // +2147483648 and is refused, while -0x80000000 is accepted.
    const std::u16string_view fields[] = {
        u"", u"+", u"-", u"$", u"0x", u"-$", u"word", u"1.5", u"1e3", u" 2", u"2 ", u"--1", u"+-1",
        u"$-1", u"0x-1", u"$0x1", u"x10", u"0x1G", u"１２", u"2147483648", u"-2147483649", u"$80000000",
        u"-$80000001", u"0x100000000", u"99999999999999999999999",
    };
    for (const auto field : fields) {
        const std::string utf8 = TextCodec::encodeUtf8(field);
        SCOPED_TRACE(utf8);
        try {
            command::readInteger(field);
            ADD_FAILURE() << "accepted";
        } catch (const command::RequestError& e) {
            // The message quotes the field as UTF-8, so the expected text is built from the same
            // encodeUtf8 output.
            EXPECT_EQ(e.what(), "'" + utf8 + "' is not a valid integer value");
        }
    }
}

}
