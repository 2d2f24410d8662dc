#pragma once

#include <string>
#include <string_view>

// Conversions between the program's UTF-16 text and the byte encodings it
// meets: the ANSI code page (GBK, code page 936) of replies and addresses, and
// UTF-8 for diagnostics. Lengths are explicit, so NUL passes through both ways.
// Every function may be called from any thread at the same time.
namespace TextCodec {

// An invalid or cut-off byte sequence becomes U+FFFD and decoding goes on.
std::u16string decodeAnsi(std::string_view bytes);
// A character the code page cannot hold, or a lone surrogate, becomes one '?'.
std::string encodeAnsi(std::u16string_view text);

// An invalid or cut-off byte sequence becomes U+FFFD and decoding goes on.
std::u16string decodeUtf8(std::string_view utf8);
// A lone surrogate becomes U+FFFD.
std::string encodeUtf8(std::u16string_view text);

// Each pair of bytes is one code unit, low byte first; an odd last byte is
// dropped. Code units are taken as they are, lone surrogates included.
std::u16string decodeUtf16Le(std::string_view bytes);
// Each code unit as two bytes, low byte first.
std::string encodeUtf16Le(std::u16string_view text);

}
