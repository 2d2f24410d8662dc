/*
 * Picks the Qt platform name to request, forcing xcb on a Wayland session unless the user already
 * chose one.
 */
#include "rules/SessionRules.h"

namespace SessionRules {

std::optional<std::string> displayPlatformFor(std::string_view userChoice, std::string_view sessionType,
                                              std::string_view waylandDisplay)
{
    // Any user choice, xcb or another, wins.
    if (!userChoice.empty())
        return std::nullopt;
    if (sessionType == "wayland" || !waylandDisplay.empty())
        return "xcb";
    return std::nullopt;
}

}
