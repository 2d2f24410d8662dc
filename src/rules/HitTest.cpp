/*
 * Maps a screen point to a window part for the launcher and for the game window. Both compare the
 * point against edges widened to 64 bits, and both check corners before sides and sides before the
 * caption.
 */
#include "rules/HitTest.h"

namespace HitTest {

namespace {

// Wide enough that the sums never overflow, whatever the window reports.
struct Edges {
    std::int64_t left, top, right, bottom;
};

Edges edgesOf(const WindowFrame& window)
{
    // right and bottom lie one past the last column and row: left 10 with width 100 gives right
    // 110.
    return {window.left, window.top, std::int64_t{window.left} + window.width,
            std::int64_t{window.top} + window.height};
}

}

Area launcherArea(std::int32_t x, std::int32_t y, const WindowFrame& window)
{
    const Edges e = edgesOf(window);
    // With right 110, every x from 108 up counts, since no upper bound is checked, so points past
    // the edge also resize.
    const bool right = x >= e.right - 2;
    const bool bottom = y >= e.bottom - 2;
    if (right && bottom)
        return Area::BottomRight;
    if (right)
        return Area::Right;
    if (bottom)
        return Area::Bottom;
    if (e.left <= x && x <= e.right && e.top <= y && y <= e.bottom)
        return Area::Caption;
    return Area::None;
}

Area gameArea(std::int32_t x, std::int32_t y, const WindowFrame& window, bool fullSize)
{
    if (fullSize)
        return Area::None;
    const Edges e = edgesOf(window);
    // With left 10, the left band is x up to 12 and the top band is y up to top+2, which makes
    // them three pixels wide.
    const bool left = x <= e.left + 2;
    const bool right = x >= e.right - 2;
    const bool top = y <= e.top + 2;
    const bool bottom = y >= e.bottom - 2;
    if (right && bottom)
        return Area::BottomRight;
    if (left && bottom)
        return Area::BottomLeft;
    if (left && top)
        return Area::TopLeft;
    if (right && top)
        return Area::TopRight;
    if (right)
        return Area::Right;
    if (bottom)
        return Area::Bottom;
    // e.left <= x limits Left to x from 10 to 12, while e.top < y keeps the top row itself out of
    // Top, so that row falls through to the caption.
    if (e.left <= x && left)
        return Area::Left;
    if (e.top < y && top)
        return Area::Top;
    // Covers rows top to top+30, 31 rows in all; only rows below the top bands get here.
    if (e.left <= x && x <= e.right && e.top <= y && y <= e.top + 30)
        return Area::Caption;
    return Area::None;
}

}
