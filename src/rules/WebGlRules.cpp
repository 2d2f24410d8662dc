#include "rules/WebGlRules.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace WebGlRules {
namespace {

// Qt WebEngine's own switch: it ignores the GPU blocklist and keeps page
// rasterisation off the GPU, and only while the engine draws with OpenGL at all.
constexpr std::string_view SoftwareWebGlSwitch = "--enable-webgl-software-rendering";

bool containsIgnoringCase(std::string_view text, std::string_view part)
{
    const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [&](char a, char b) { return lower(a) == lower(b); })
        != text.end();
}

// Mesa's llvmpipe (also under zink on lavapipe), softpipe and old swrast, and
// Google's SwiftShader.
bool isSoftwareRenderer(std::string_view renderer)
{
    constexpr std::array<std::string_view, 4> softwareNames{"llvmpipe", "softpipe", "Software Rasterizer",
                                                            "SwiftShader"};
    return std::any_of(softwareNames.begin(), softwareNames.end(),
                       [&](std::string_view name) { return containsIgnoringCase(renderer, name); });
}

// The engine splits its flags at spaces.
bool hasSwitch(std::string_view flags, std::string_view wanted)
{
    while (!flags.empty()) {
        const std::size_t end = std::min(flags.find(' '), flags.size());
        if (flags.substr(0, end) == wanted)
            return true;
        flags.remove_prefix(std::min(end + 1, flags.size()));
    }
    return false;
}

}

bool needsSoftwareWebGl(std::string_view platform, std::string_view renderer)
{
    return platform != "offscreen" && isSoftwareRenderer(renderer);
}

std::string withSoftwareWebGl(std::string_view flags)
{
    if (hasSwitch(flags, SoftwareWebGlSwitch))
        return std::string(flags);
    if (flags.find_first_not_of(' ') == std::string_view::npos)
        return std::string(SoftwareWebGlSwitch);
    return std::string(flags) + ' ' + std::string(SoftwareWebGlSwitch);
}

}
