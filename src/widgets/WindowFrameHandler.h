#pragma once

#include "rules/HitTest.h"

#include <QObject>
#include <QPoint>

#include <functional>
#include <optional>

class QWidget;

// Moves and resizes a borderless window from its own surface, as a caption
// and a frame would: a left press on a caption area drags the window with the
// pointer, one on a border or corner hands a resize from there to the window
// manager, and hovering shows the matching cursor. Presses on the surface's
// children are theirs.
//
// The window follows the pointer by itself rather than through the window
// manager's move: that one starts late and loses the first stretch of a drag,
// and holds the pointer, so the second click of a double click goes astray.
class WindowFrameHandler final : public QObject {
public:
    // Where a screen position falls on the window as it stands, asked at every event.
    using HitTester = std::function<HitTest::Area(const QPoint& screenPosition, const HitTest::WindowFrame& window)>;

    WindowFrameHandler(QWidget* window, HitTester hitTest);

    // A part of the window's own surface: the window itself, or a picture or
    // label drawn on it.
    void addSurface(QWidget* surface);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    HitTester m_hitTest;
    // While a drag is on: where the pointer holds the window, from its corner.
    std::optional<QPoint> m_dragOffset;
};
