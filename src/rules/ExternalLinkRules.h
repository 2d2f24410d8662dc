#pragma once

#include <string_view>

// Where a page's request for a new window (window.open, a link with
// target=_blank) goes: the game host never opens a second browser window of
// its own; a web address goes to the user's default browser, and anything
// else (the hand-off form, scripts, local files, data) goes nowhere.
namespace ExternalLinkRules {

bool opensInDesktopBrowser(std::string_view address);

}
