#pragma once

#include <optional>

// How the three-picture button reacts to the pointer: which picture each event
// draws and when a release counts as a click.
namespace PictureButtonRules {

enum class Skin { Normal, Over, Down };

enum class Event {
    Repaint,
    PointerEnter,
    PointerLeave,
    Press,
    Release,
};

enum class MouseButton { Left, Right, Middle };

// The picture an event draws at once, or nothing. Only a press looks at the
// mouse button: a right or middle press leaves the button as it is, while every
// release shows the over picture, wherever the pointer is.
std::optional<Skin> skinDrawnOn(Event event, MouseButton button = MouseButton::Left);

struct PictureSize {
    int width = 0;
    int height = 0;
};

// Decides a click from the release alone; x and y are in the button's own
// coordinates. The area is the normal picture's, both edges included, so a
// release one pixel beyond the right or bottom edge still clicks.
bool isClick(MouseButton released, bool handlerSet, int x, int y, PictureSize normalPicture);

}
