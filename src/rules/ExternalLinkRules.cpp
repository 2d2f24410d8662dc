#include "rules/ExternalLinkRules.h"

#include <algorithm>
#include <cctype>

namespace ExternalLinkRules {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size()
        && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

}

bool opensInDesktopBrowser(std::string_view address)
{
    // A host is needed too: "http:" alone names nothing to open.
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")})
        if (startsWithNoCase(address, scheme) && address.size() > scheme.size())
            return address.find_first_of(" \t\r\n") == std::string_view::npos;
    return false;
}

}
