#pragma once

#include "rules/HitTest.h"

#include <QObject>
#include <QPoint>

#include <functional>

class QWidget;

// Moves and resizes a borderless window from its own surface, as a caption
// and a frame would: a left press on a caption area hands the move to the
// window manager, one on a border or corner a resize from there, and hovering
// shows the matching cursor. Presses on the surface's children are theirs.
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
};
