/*
 * Checks displayPlatformFor, which picks a display platform from the user's own choice, the
 * session type and the Wayland display name.
 */
#include "rules/SessionRules.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayPlatform, X11OnWaylandSessionsUnlessTheUserChose)
{
    struct Row {
        const char* userChoice;
        const char* sessionType;
        const char* waylandDisplay;
        std::optional<std::string> chosen;
    };
    // Any user choice gives nothing. Otherwise, a "wayland" session type or a non-empty display
    // name gives "xcb", and anything else gives nothing.
    const Row rows[] = {
        {"", "wayland", "wayland-0", "xcb"},
        {"", "", "wayland-0", "xcb"},
        {"", "wayland", "", "xcb"},
        {"", "x11", "", std::nullopt},
        {"", "", "", std::nullopt},
        {"wayland", "wayland", "wayland-0", std::nullopt},
        {"offscreen", "x11", "", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.userChoice << " | " << row.sessionType << " | " << row.waylandDisplay);
        EXPECT_EQ(SessionRules::displayPlatformFor(row.userChoice, row.sessionType, row.waylandDisplay), row.chosen);
    }
}

}
