#pragma once

#include <cstdint>

// Constants of the build (CMake cache variables). They are linked into each
// program rather than compiled into the windows, so a debug-channel variant
// of the program shares every other object file.
namespace BuildSettings {
extern const char* const PortalHost;
extern const char* const ResourceHost;
extern const char* const GameHost;
extern const std::int32_t ChannelId;
// The name of the program's desktop entry and icon.
extern const char* const AppId;
}
