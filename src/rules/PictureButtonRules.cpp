/*
 * Chooses which skin a picture button draws for each event, and decides which release counts as a
 * click.
 */
#include "rules/PictureButtonRules.h"

namespace PictureButtonRules {

std::optional<Skin> skinDrawnOn(Event event, MouseButton button)
{
    switch (event) {
    case Event::Repaint:
    case Event::PointerLeave:
        return Skin::Normal;
    case Event::PointerEnter:
    case Event::Release:
        return Skin::Over;
    case Event::Press:
        if (button == MouseButton::Left)
            return Skin::Down;
        // A press with any other button leaves the skin as it is.
        return std::nullopt;
    }
    return std::nullopt;
}

bool isClick(MouseButton released, bool handlerSet, int x, int y, PictureSize normalPicture)
{
    // The bounds are inclusive, so a release at x equal to the picture's width still counts as a
    // click.
    return released == MouseButton::Left && handlerSet
        && 0 <= x && x <= normalPicture.width
        && 0 <= y && y <= normalPicture.height;
}

}
