/*
 * Turns a size-mode request into a target and computes the normal size and centred start that the
 * windows set one value at a time.
 */
#include "rules/SizeModeRules.h"

namespace SizeModeRules {

namespace {
constexpr float SizeScale = 0.9f;
}

Target targetOf(std::int32_t mode, bool fullSize)
{
    switch (static_cast<SizeMode>(mode)) {
    case SizeMode::Normal:
        return Target::Normal;
    case SizeMode::Full:
        return Target::Full;
    case SizeMode::Toggle:
        return fullSize ? Target::Normal : Target::Full;
    }
    // Reached for any mode outside 0..2, since the cast value matches no case.
    return Target::Unchanged;
}

std::int32_t scaled(std::int32_t dimension)
{
    // The float factor is just below 0.9; widened, the product is exact.
    return static_cast<std::int32_t>(static_cast<double>(dimension) * static_cast<double>(SizeScale));
}

std::int32_t centredStart(std::int32_t workAreaStart, std::int32_t workAreaLength, std::int32_t windowLength)
{
    // Example: a start of 0, a length of 1080 and a window of 971 give 54, the half of 109 being
    // 54.5, truncated.
    return workAreaStart + static_cast<std::int32_t>((static_cast<double>(workAreaLength) - windowLength) * 0.5);
}

}
