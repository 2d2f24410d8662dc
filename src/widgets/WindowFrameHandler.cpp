/*
 * Turns mouse events on a borderless window's surfaces into frame behaviour. Each event is
 * hit-tested against the window's current screen rectangle. The resulting area picks a hover
 * cursor, starts a drag that follows the pointer, or starts a system resize from the matching
 * edges. A drag lives in m_dragOffset from the caption press until any watched surface sees a
 * release.
 */
#include "widgets/WindowFrameHandler.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace {

using HitTest::Area;

// Gives the edges for startSystemResize; None and Caption have none, so a press there never starts
// a resize.
std::optional<Qt::Edges> edgesOf(Area area)
{
    switch (area) {
    case Area::Left:
        return Qt::LeftEdge;
    case Area::Right:
        return Qt::RightEdge;
    case Area::Top:
        return Qt::TopEdge;
    case Area::Bottom:
        return Qt::BottomEdge;
    case Area::TopLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case Area::TopRight:
        return Qt::TopEdge | Qt::RightEdge;
    case Area::BottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case Area::BottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    case Area::None:
    case Area::Caption:
        break;
    }
    return std::nullopt;
}

// Opposite corners share a diagonal cursor: top-left and bottom-right both get SizeFDiagCursor.
std::optional<Qt::CursorShape> cursorOf(Area area)
{
    switch (area) {
    case Area::Left:
    case Area::Right:
        return Qt::SizeHorCursor;
    case Area::Top:
    case Area::Bottom:
        return Qt::SizeVerCursor;
    case Area::TopLeft:
    case Area::BottomRight:
        return Qt::SizeFDiagCursor;
    case Area::TopRight:
    case Area::BottomLeft:
        return Qt::SizeBDiagCursor;
    case Area::None:
    case Area::Caption:
        break;
    }
    return std::nullopt;
}

}

// The handler is parented to the window, so Qt deletes it with the window.
WindowFrameHandler::WindowFrameHandler(QWidget* window, HitTester hitTest)
    : QObject(window)
    , m_window(window)
    , m_hitTest(std::move(hitTest))
{
}

void WindowFrameHandler::addSurface(QWidget* surface)
{
    // Tracking delivers moves with no button held, which the hover cursor needs.
    surface->setMouseTracking(true);
    surface->installEventFilter(this);
}

bool WindowFrameHandler::eventFilter(QObject* watched, QEvent* event)
{
    // The drag is cleared before the type check and the event is not consumed, so a release on any
    // watched surface ends the drag and still reaches its usual receiver.
    if (event->type() == QEvent::MouseButtonRelease)
        m_dragOffset.reset();
    if (event->type() != QEvent::MouseMove && event->type() != QEvent::MouseButtonPress)
        return false;
    auto* surface = static_cast<QWidget*>(watched);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // This is checked before the child test so the drag goes on when the pointer crosses a child;
    // with an offset of (100, 50) and the pointer at (520, 310), the window moves to (420, 260).
    if (event->type() == QEvent::MouseMove && m_dragOffset && (mouse->buttons() & Qt::LeftButton)) {
        m_window->move(mouse->globalPosition().toPoint() - *m_dragOffset);
        return true;
    }
    // An event that a child passed up is not the surface's own.
    if (surface->childAt(mouse->position().toPoint()))
        return false;
    // The hit test gets the window's area in screen coordinates, with its top-left and size taken
    // anew at each event.
    const QPoint corner = m_window->mapToGlobal(QPoint(0, 0));
    const Area area = m_hitTest(mouse->globalPosition().toPoint(),
                                {corner.x(), corner.y(), m_window->width(), m_window->height()});

    if (event->type() == QEvent::MouseMove) {
        // The cursor is left alone while any button is down, so it does not change in the middle
        // of a press.
        if (mouse->buttons() == Qt::NoButton) {
            if (const auto cursor = cursorOf(area))
                surface->setCursor(*cursor);
            else
                surface->unsetCursor();
        }
        // Hover moves are not consumed, so the surface still sees them.
        return false;
    }

    QWindow* window = m_window->windowHandle();
    // Other buttons, and a window that has no native window yet, are left to the surface.
    if (mouse->button() != Qt::LeftButton || !window)
        return false;
    if (area == Area::Caption) {
        // Stores the offset of the press from the window's position; a press at (500, 300) on a
        // window at (400, 250) keeps (100, 50).
        m_dragOffset = mouse->globalPosition().toPoint() - m_window->pos();
        return true;
    }
    if (const auto edges = edgesOf(area)) {
        window->startSystemResize(*edges);
        return true;
    }
    return false;
}
