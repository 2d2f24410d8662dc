#include "platform/TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <string>
#include <system_error>

namespace TextCodec {
namespace {

// Skip rule for an input sequence iconv refused: how many bytes one bad
// character covers at the front of `rest`.
using SkipRule = size_t (*)(std::string_view rest);

size_t oneByte(std::string_view)
{
    return 1;
}

// In UTF-16LE input a refused character is either a surrogate pair the target
// cannot hold (one character, four bytes) or a single code unit.
size_t oneUtf16Character(std::string_view rest)
{
    const std::u16string units = decodeUtf16Le(rest.substr(0, 4));
    const bool pair = units.size() == 2 && units[0] >= 0xD800 && units[0] <= 0xDBFF && units[1] >= 0xDC00
                      && units[1] <= 0xDFFF;
    return pair ? 4 : 2;
}

// One conversion direction. An iconv descriptor carries shift state and must
// not be used by two threads at once, so each thread owns its own.
class Converter final {
public:
    Converter(const char* to, const char* from)
        : m_descriptor(iconv_open(to, from))
    {
        if (m_descriptor == reinterpret_cast<iconv_t>(-1))
            throw std::system_error(errno, std::generic_category(), std::string("iconv_open ") + from + " -> " + to);
    }
    ~Converter() { iconv_close(m_descriptor); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts all of `in`. Every sequence iconv refuses (invalid, not
    // representable, or cut off at the end) is written as `replacement`.
    std::string convert(std::string_view in, std::string_view replacement, SkipRule skip)
    {
        // A previous call may have left early through an exception.
        iconv(m_descriptor, nullptr, nullptr, nullptr, nullptr);
        std::string out(in.size() + 16, '\0');
        size_t used = 0;
        char* inPos = const_cast<char*>(in.data());
        size_t inLeft = in.size();
        while (inLeft > 0) {
            char* outPos = out.data() + used;
            size_t outLeft = out.size() - used;
            const size_t result = iconv(m_descriptor, &inPos, &inLeft, &outPos, &outLeft);
            used = static_cast<size_t>(outPos - out.data());
            if (result != static_cast<size_t>(-1))
                break;
            const int error = errno;
            if (error == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            if (error != EILSEQ && error != EINVAL)
                throw std::system_error(error, std::generic_category(), "iconv");
            const size_t bad = error == EINVAL ? inLeft : std::min(skip({inPos, inLeft}), inLeft);
            if (out.size() - used < replacement.size())
                out.resize(out.size() * 2 + replacement.size());
            out.replace(used, replacement.size(), replacement);
            used += replacement.size();
            inPos += bad;
            inLeft -= bad;
        }
        out.resize(used);
        return out;
    }

private:
    iconv_t m_descriptor;
};

constexpr std::string_view ReplacementCharacterUtf16 = "\xFD\xFF";
constexpr std::string_view ReplacementCharacterUtf8 = "\xEF\xBF\xBD";

// The ANSI code page keeps ASCII (U+0000..U+007F) byte for byte, and most
// commands hold nothing else: such text need not go through iconv.
bool isAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isAscii(std::u16string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

}

std::u16string decodeAnsi(std::string_view bytes)
{
    if (isAscii(bytes))
        return std::u16string(bytes.begin(), bytes.end());
    thread_local Converter converter("UTF-16LE", "CP936");
    return decodeUtf16Le(converter.convert(bytes, ReplacementCharacterUtf16, oneByte));
}

std::string encodeAnsi(std::u16string_view text)
{
    if (isAscii(text))
        return std::string(text.begin(), text.end());
    thread_local Converter converter("CP936", "UTF-16LE");
    return converter.convert(encodeUtf16Le(text), "?", oneUtf16Character);
}

std::u16string decodeUtf8(std::string_view utf8)
{
    thread_local Converter converter("UTF-16LE", "UTF-8");
    return decodeUtf16Le(converter.convert(utf8, ReplacementCharacterUtf16, oneByte));
}

std::string encodeUtf8(std::u16string_view text)
{
    thread_local Converter converter("UTF-8", "UTF-16LE");
    return converter.convert(encodeUtf16Le(text), ReplacementCharacterUtf8, oneUtf16Character);
}

std::u16string decodeUtf16Le(std::string_view bytes)
{
    std::u16string text(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i])
                                        | static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    return text;
}

std::string encodeUtf16Le(std::u16string_view text)
{
    std::string bytes(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    return bytes;
}

}
