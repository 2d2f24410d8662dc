/*
 * Checks the two hit-test functions that map a screen point and a window frame to a resize band,
 * the caption, or None. launcherArea has only right and bottom bands around a caption surface.
 * gameArea has bands on all four sides and a caption over the top rows, and it gives None
 * everywhere once the window is full size.
 */
#include "rules/HitTest.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using HitTest::Area;
using HitTest::gameArea;
using HitTest::launcherArea;
using HitTest::WindowFrame;

// A screen point paired with the area it should report.
struct Point {
    std::int32_t x, y;
    Area area;
};

TEST(LauncherHitTest, RightAndBottomBandsAroundACaptionSurface)
{
    // Frame fields are left, top, width and height, so the last column is 100 + 1127 - 1 = 1226
    // and the last row is 670. The right and bottom bands are the last two of each, starting at x
    // 1225 and y 669.
    const WindowFrame launcher{100, 50, 1127, 621};
    const Point points[] = {
        {1225, 669, Area::BottomRight}, {1225, 300, Area::Right},   {1224, 669, Area::Bottom},
        {1224, 668, Area::Caption},     {100, 50, Area::Caption},   {1226, 670, Area::BottomRight},
        // No left or top border anywhere.
        {100, 300, Area::Caption},      {600, 50, Area::Caption},   {100, 669, Area::Bottom},
        {1225, 50, Area::Right},
        // Outside on the left or above: left to the window.
        {99, 300, Area::None},          {600, 49, Area::None},
        // Beyond the right or bottom edge the bands still answer.
        {2000, 300, Area::Right},       {600, 900, Area::Bottom},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        EXPECT_EQ(launcherArea(p.x, p.y, launcher), p.area);
    }
}

TEST(GameHitTest, AsymmetricBandsAndACaptionOverTheTopRows)
{
    struct Case {
        WindowFrame window;
        Point point;
    };
    // In this frame the left band covers x 0 to 2, the right band x 1206 and 1207, and the bottom
    // band y 698 and 699. The caption covers rows 0 to 30, except where the top band takes rows 1
    // and 2.
    const WindowFrame game{0, 0, 1208, 700};
    // The same bands hold at negative coordinates: the last column is -1300 + 1208 - 1 = -93, so
    // -94 is still Right and -95 is not.
    const WindowFrame leftOfPrimary{-1300, 100, 1208, 700};
    const Case cases[] = {
        {game, {0, 0, Area::TopLeft}},        {game, {2, 2, Area::TopLeft}},
        {game, {1207, 0, Area::TopRight}},    {game, {1206, 2, Area::TopRight}},
        {game, {0, 699, Area::BottomLeft}},   {game, {1207, 699, Area::BottomRight}},
        {game, {0, 350, Area::Left}},         {game, {2, 350, Area::Left}},
        {game, {1206, 350, Area::Right}},     {game, {1205, 350, Area::None}},
        {game, {600, 698, Area::Bottom}},     {game, {600, 697, Area::None}},
        // The top border starts one row down; the top row is caption.
        {game, {600, 1, Area::Top}},          {game, {600, 2, Area::Top}},
        {game, {600, 0, Area::Caption}},      {game, {600, 3, Area::Caption}},
        {game, {600, 30, Area::Caption}},     {game, {600, 31, Area::None}},
        {game, {3, 350, Area::None}},         {game, {3, 3, Area::Caption}},
        {leftOfPrimary, {-1300, 450, Area::Left}},
        {leftOfPrimary, {-93, 450, Area::Right}},
        {leftOfPrimary, {-95, 450, Area::None}},
        {leftOfPrimary, {-700, 100, Area::Caption}},
        {leftOfPrimary, {-700, 101, Area::Top}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y << " in a window at " << c.window.left
                                        << ", " << c.window.top);
        // The last argument, false, means the window is not full size.
        EXPECT_EQ(gameArea(c.point.x, c.point.y, c.window, false), c.point.area);
    }
}

TEST(GameHitTest, FullSizeLeavesEveryPointToTheWindow)
{
    const WindowFrame game{0, 0, 1208, 700};
    for (const Point& p : {Point{0, 0, Area::None}, Point{1207, 699, Area::None}, Point{600, 0, Area::None},
                           Point{0, 350, Area::None}, Point{600, 20, Area::None}})
        EXPECT_EQ(gameArea(p.x, p.y, game, true), Area::None) << p.x << ", " << p.y;
}

}
