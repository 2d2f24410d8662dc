#pragma once

#include <cstdint>

// The game window's two sizes of its own: normal (nine tenths of the work
// area, centred in it) and full (the work area, at its corner). The windows set each value on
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

// Where a window of the given length starts when centred in the work area
// along one axis: half the room left, truncated toward zero, from the work
// area's own start, so that a panel at the top or left is never covered.
std::int32_t centredStart(std::int32_t workAreaStart, std::int32_t workAreaLength, std::int32_t windowLength);

}
