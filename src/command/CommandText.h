#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The text layer of the loopback command service: how a request's bytes become
// a command text and how that text is cut into fields.
namespace command {

// A request that cannot be carried out. It gets no reply and ends its
// connection; what() is the UTF-8 message reported for it.
class RequestError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The request's bytes as UTF-16LE code units, low byte first. An odd last byte
// is dropped, but a request of exactly one byte holds no unit at all and fails.
std::u16string decodeCommandText(std::string_view request);

// Cuts a command text into fields at '#' and at blanks (U+0001..U+0020); a
// field starting with '"' is quoted and may hold blanks, '#' and doubled quotes.
// Only the text before the first U+0000 is split.
std::vector<std::u16string> splitFields(std::u16string_view text);

// Joins fields with '#' so that splitFields gives them back: a field holding a
// blank, '#' or '"' is quoted. (A field cannot carry U+0000.)
std::u16string joinFields(const std::vector<std::u16string>& fields);

// Reads a signed 32-bit integer: an optional sign, then "$", "0x" or "0X" and
// hexadecimal digits, or else decimal digits. Anything else throws RequestError.
int readInteger(std::u16string_view field);

}
