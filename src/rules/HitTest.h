#pragma once

#include <cstdint>

// Which part of a borderless window's own surface the pointer is on: the
// caption moves the window, a border or corner resizes it, and anything else
// is left to the window. Positions are screen coordinates, negative left of
// or above the primary screen.
namespace HitTest {

enum class Area {
    None,
    Caption,
    Left,
    Right,
    Top,
    TopLeft,
    TopRight,
    Bottom,
    BottomLeft,
    BottomRight,
};

struct WindowFrame {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The launcher: its last two columns and rows are the right and bottom
// borders, everything else of the window is caption.
Area launcherArea(std::int32_t x, std::int32_t y, const WindowFrame& window);

// The game window: three-pixel bands on the left and in the top corners, two
// on the right and at the bottom, the top border one row down from the top
// edge, and a caption band over the top 31 rows. Nothing while it fills the
// work area.
Area gameArea(std::int32_t x, std::int32_t y, const WindowFrame& window, bool fullSize);

}
