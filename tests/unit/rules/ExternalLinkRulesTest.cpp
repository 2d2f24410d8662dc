/*
 * Checks which addresses opensInDesktopBrowser passes to the desktop browser: only http and https,
 * in any letter case, with something after the slashes.
 */
#include "rules/ExternalLinkRules.h"

#include <gtest/gtest.h>

namespace {

TEST(NewWindowRequests, OnlyWebAddressesGoToTheDesktopBrowser)
{
    struct Row {
        const char* address;
        bool opens;
    };
    // The client hand-off form, every other scheme, a bare scheme, empty text, a space or line
    // break, and a scheme with letters before it are all refused.
    const Row rows[] = {
        {"http://example.com/page", true},
        {"https://example.com/top-up?x=1#y", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"client://loadgame|http://game.example/playgame_1.html", false},
        {"client://loadgame|client://loadgame|https://x", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"data:text/html,<b>x</b>", false},
        {"about:blank", false},
        {"ftp://example.com/", false},
        {"http:", false},
        {"https://", false},
        {"", false},
        {"http://example.com/a b", false},
        {"http://example.com/\nfile:///x", false},
        {"xhttp://example.com/", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.address);
        EXPECT_EQ(ExternalLinkRules::opensInDesktopBrowser(row.address), row.opens);
    }
}

}
