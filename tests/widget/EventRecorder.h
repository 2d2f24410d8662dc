/*
 * Watches an object as its event filter and appends each key press's code and each mouse press's
 * or double-click's button, in arrival order, to public lists that a test reads afterwards.
 */
#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QList>
#include <QMouseEvent>
#include <QObject>

// Records the keys (modifier keys left out) and mouse presses that reach an object.
class EventRecorder final : public QObject {
public:
    explicit EventRecorder(QObject* watched)
    {
        watched->installEventFilter(this);
    }

    QList<int> keys;
    QList<Qt::MouseButton> presses;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt && key != Qt::Key_Meta)
                keys << key;
        }
        else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            presses << static_cast<QMouseEvent*>(event)->button();
        // Returning false passes every event on, so recording never changes what the watched
        // object receives.
        return false;
    }
};
