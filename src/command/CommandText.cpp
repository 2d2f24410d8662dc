/*
 * Turns a request's bytes into UTF-16 text and cuts that text into fields. splitFields walks the
 * text once, reading quoted fields with readQuoted and others with readPlain, and skips blanks and
 * at most one '#' after each field. joinFields writes the inverse form, quoting only the fields
 * that need it, and readInteger parses a field as a 32-bit integer in decimal or hexadecimal.
 */
#include "command/CommandText.h"

#include "platform/TextCodec.h"

#include <cstdint>

namespace command {
namespace {

constexpr char16_t Delimiter = u'#';
constexpr char16_t Quote = u'"';

bool isBlank(char16_t c)
{
    // U+0000 is not a blank: splitFields cuts the text at it first.
    return c >= 0x01 && c <= 0x20;
}

// A quoted field starts at the opening quote; `pos` ends up after the closing
// one, or at the end of the text when the quote is never closed.
std::u16string readQuoted(std::u16string_view text, size_t& pos)
{
    std::u16string field;
    ++pos;
    while (pos < text.size()) {
        const char16_t c = text[pos++];
        if (c != Quote) {
            field += c;
        } else if (pos < text.size() && text[pos] == Quote) {
            field += Quote;
            ++pos;
        } else {
            break;
        }
    }
    return field;
}

std::u16string_view readPlain(std::u16string_view text, size_t& pos)
{
    const size_t start = pos;
    // Stops at a blank or '#', and yields an empty field when it starts on '#'.
    while (pos < text.size() && !isBlank(text[pos]) && text[pos] != Delimiter)
        ++pos;
    return text.substr(start, pos - start);
}

void skipBlanks(std::u16string_view text, size_t& pos)
{
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
}

int digitValue(char16_t c, int base)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (base == 16 && c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (base == 16 && c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

}

std::u16string decodeCommandText(std::string_view request)
{
    if (request.size() == 1)
        throw RequestError("No mapping for the Unicode character exists in the target multi-byte code page");
    return TextCodec::decodeUtf16Le(request);
}

std::vector<std::u16string> splitFields(std::u16string_view text)
{
    text = text.substr(0, text.find(u'\0'));
    std::vector<std::u16string> fields;
    size_t pos = 0;
    skipBlanks(text, pos);
    // Two delimiters in a row give an empty field, since readPlain returns nothing at '#': "a##b"
    // gives a, "" and b. A blank also separates, so "a b" gives a and b.
    while (pos < text.size()) {
        if (text[pos] == Quote)
            fields.push_back(readQuoted(text, pos));
        else
            fields.emplace_back(readPlain(text, pos));
        skipBlanks(text, pos);
        if (pos < text.size() && text[pos] == Delimiter) {
            // A delimiter that ends the text still closes an empty last field.
            if (pos + 1 == text.size())
                fields.emplace_back();
            ++pos;
            skipBlanks(text, pos);
        }
    }
    return fields;
}

int readInteger(std::u16string_view field)
{
    const auto invalid = [field] {
        return RequestError("'" + TextCodec::encodeUtf8(field) + "' is not a valid integer value");
    };
    size_t pos = 0;
    bool negative = false;
    if (pos < field.size() && (field[pos] == u'+' || field[pos] == u'-')) {
        negative = field[pos] == u'-';
        ++pos;
    }
    int base = 10;
    if (pos < field.size() && field[pos] == u'$') {
        base = 16;
        pos += 1;
    } else if (field.size() - pos >= 2 && field[pos] == u'0' && (field[pos + 1] == u'x' || field[pos + 1] == u'X')) {
        base = 16;
        pos += 2;
    }
    // A sign or prefix with no digits after it, or an empty field, is invalid.
    if (pos == field.size())
        throw invalid();
    // The negative side gets one more so that -2147483648 fits: "-$80000000" gives INT32_MIN while
    // "$80000000" throws.
    const std::int64_t limit = negative ? std::int64_t{INT32_MAX} + 1 : INT32_MAX;
    std::int64_t value = 0;
    for (; pos < field.size(); ++pos) {
        const int digit = digitValue(field[pos], base);
        if (digit < 0)
            throw invalid();
        value = value * base + digit;
        // Checking after every digit keeps value far below the int64 range.
        if (value > limit)
            throw invalid();
    }
    return static_cast<int>(negative ? -value : value);
}

std::u16string joinFields(const std::vector<std::u16string>& fields)
{
    std::u16string text;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text += Delimiter;
        const std::u16string& field = fields[i];
        bool needsQuotes = false;
        for (char16_t c : field)
            needsQuotes = needsQuotes || isBlank(c) || c == Delimiter || c == Quote;
        if (!needsQuotes) {
            text += field;
            continue;
        }
        text += Quote;
        for (char16_t c : field) {
            text += c;
            // Each quote is doubled, as readQuoted expects.
            if (c == Quote)
                text += Quote;
        }
        text += Quote;
    }
    return text;
}

}
