#pragma once

#include <QString>

#include <functional>

// Opens an address in the user's default browser.
namespace DesktopLinks {

// The result is not examined: a link that cannot be opened is not reported.
void open(const QString& address);

// Tests watch what would be opened instead of starting a browser.
using Opener = std::function<void(const QString& address)>;
void setOpener(Opener opener);

}
