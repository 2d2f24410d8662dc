#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace SessionRules {

// The window system the program asks Qt for: X11 (through XWayland on a
// Wayland session), because it places its windows at screen positions,
// which Wayland does not allow; unless the user chose one.
std::optional<std::string> displayPlatformFor(std::string_view userChoice, std::string_view sessionType,
                                              std::string_view waylandDisplay);

}
