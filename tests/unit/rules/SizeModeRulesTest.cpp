/*
 * Checks the size-mode arithmetic. scaled shrinks a work-area side to the normal window size, and
 * centredStart places that size in the work area. targetOf turns a requested mode and the current
 * full-size flag into the state to reach.
 */
#include "rules/SizeModeRules.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using SizeModeRules::centredStart;
using SizeModeRules::scaled;
using SizeModeRules::Target;
using SizeModeRules::targetOf;

// The defaulted == lets EXPECT_EQ compare whole rectangles.
struct Rect {
    std::int32_t left, top, width, height;
    bool operator==(const Rect&) const = default;
};

// What a window that takes every value as given ends at: width, height, then
// left and top from the size it now has.
Rect normalGeometry(const Rect& workArea)
{
    // Both sides are scaled before either start is worked out, because centring needs the new
    // size.
    const std::int32_t width = scaled(workArea.width);
    const std::int32_t height = scaled(workArea.height);
    return {centredStart(workArea.left, workArea.width, width), centredStart(workArea.top, workArea.height, height),
            width, height};
}

TEST(SizeModeArithmetic, NormalSizeIsNineTenthsTruncatedAndCentred)
{
    struct Row {
        Rect workArea;
        Rect normal;
    };
    // For 1920 by 1040, scaled gives 1727 and 935, and the starts are (1920 - 1727) / 2 = 96 and
    // (1040 - 935) / 2 = 52. A work area at 64 adds its offset: 64 + (1856 - 1670) / 2 = 157.
    const Row rows[] = {
        {{0, 0, 1920, 1040}, {96, 52, 1727, 935}},
        {{0, 0, 1920, 1080}, {96, 54, 1727, 971}},
        {{0, 0, 1366, 728}, {68, 36, 1229, 655}},
        {{0, 0, 1280, 720}, {64, 36, 1151, 647}},
        // A panel at the top or on the left: centred in what is left.
        {{0, 40, 1920, 1040}, {96, 92, 1727, 935}},
        {{64, 0, 1856, 1080}, {157, 54, 1670, 971}},
        // A screen left of the primary one.
        {{-1280, 0, 1280, 720}, {-1216, 36, 1151, 647}},
        {{0, 0, 1, 1}, {0, 0, 0, 0}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.workArea.left << ", " << row.workArea.top << ", "
                                        << row.workArea.width << " x " << row.workArea.height);
        EXPECT_EQ(normalGeometry(row.workArea), row.normal);
    }
}

TEST(SizeModeArithmetic, ScalingTruncatesTheWidenedSinglePrecisionProduct)
{
    // 0.9f is 7549747 / 2^23: one below nine tenths at every multiple of ten.
    for (std::int32_t d : {10, 100, 1040, 1920, 2560, 3840, 7680}) {
        SCOPED_TRACE(d);
        // For 1920 this gives 1727 rather than 1728.
        EXPECT_EQ(scaled(d), d * 9 / 10 - 1);
        EXPECT_EQ(scaled(d), static_cast<std::int32_t>(std::int64_t{d} * 7549747 / 8388608));
    }
    // 9 times nine tenths is 8.1, which truncates to 8.
    EXPECT_EQ(scaled(9), 8);
}

TEST(SizeModeArithmetic, CentringHalvesTowardZero)
{
    EXPECT_EQ(centredStart(0, 1920, 1727), 96);
    EXPECT_EQ(centredStart(0, 728, 655), 36);
    EXPECT_EQ(centredStart(0, 100, 100), 0);
    // (100 - 103) / 2 is -1.5, which truncates to -1, not -2.
    EXPECT_EQ(centredStart(0, 100, 103), -1);
    EXPECT_EQ(centredStart(-100, 100, 103), -101);
}

TEST(SizeModeTargets, ToggleFlipsAndUnknownModesChangeNothing)
{
    struct Row {
        std::int32_t mode;
        bool fullSize;
        Target target;
    };
    // Mode 0 asks for Normal and mode 1 for Full, whatever the current state. Mode 2 flips the
    // full-size flag, and any other value leaves the window as it is.
    const Row rows[] = {
        {0, false, Target::Normal}, {0, true, Target::Normal},
        {1, false, Target::Full},   {1, true, Target::Full},
        {2, false, Target::Full},   {2, true, Target::Normal},
        {3, false, Target::Unchanged}, {-1, true, Target::Unchanged},
        {INT32_MAX, false, Target::Unchanged}, {INT32_MIN, true, Target::Unchanged},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << ", full " << row.fullSize);
        EXPECT_EQ(targetOf(row.mode, row.fullSize), row.target);
    }
}

}
