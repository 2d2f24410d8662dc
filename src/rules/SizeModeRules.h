#pragma once

#include <cstdint>

// The game window's two sizes of its own: normal (nine tenths of the work
// area, centred in it) and full (the work area). The windows set each value on
// its own, in the order width, height, left, top; these give the values.
namespace SizeModeRules {

enum class SizeMode : std::int32_t { Normal = 0, Full = 1, Toggle = 2 };

// The mode to take: a toggle becomes the other mode, Normal and Full stay, and
// any other value changes nothing.
enum class Target { Normal, Full, Unchanged };
Target targetOf(std::int32_t mode, bool fullSize);

// Nine tenths as the single-precision 0.9 gives it, widened and truncated:
// 1920 gives 1727, not 1728.
std::int32_t scaled(std::int32_t dimension);

// Half the room left around the window, truncated toward zero.
std::int32_t centringOffset(std::int32_t workAreaDimension, std::int32_t windowDimension);

}
