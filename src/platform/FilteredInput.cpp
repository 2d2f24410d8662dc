/*
 * Turns Qt events into the rule layer's inputs, mapping Qt key codes onto its few keys and telling
 * whether each input belongs to the browser widget, and recognises close or state changes the
 * window manager made by itself.
 */
#include "platform/FilteredInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {

using InputFilterRules::Input;
using InputFilterRules::Key;
using InputFilterRules::Kind;

Key keyOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_N:
        return Key::N;
    case Qt::Key_Return:
    // Both the main and the keypad Enter key count as Return.
    case Qt::Key_Enter:
        return Key::Return;
    case Qt::Key_Escape:
        return Key::Escape;
    case Qt::Key_F5:
        return Key::F5;
    case Qt::Key_F9:
        return Key::F9;
    case Qt::Key_Backspace:
        return Key::Backspace;
    case Qt::Key_Left:
        return Key::Left;
    case Qt::Key_Right:
        return Key::Right;
    default:
        return Key::Other;
    }
}

bool isInside(const QWidget* target, const QWidget* browser)
{
    // Nothing is inside a missing browser, and a missing target, such as no focus widget, is
    // outside.
    return browser && target && (target == browser || browser->isAncestorOf(target));
}

}

std::optional<Input> filteredInputOf(const QObject* watched, const QEvent* event, const QWidget* browser)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // A key press reaches the window-type object before the widgets; counting only that stop
        // gives one input per press.
        if (!watched->isWindowType())
            return std::nullopt;
        const auto* key = static_cast<const QKeyEvent*>(event);
        return Input{Kind::KeyDown, keyOf(key->key()), key->modifiers().testFlag(Qt::ControlModifier),
                     isInside(QApplication::focusWidget(), browser)};
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (!watched->isWindowType() || mouse->button() != Qt::RightButton)
            return std::nullopt;
        const Kind kind = event->type() == QEvent::MouseButtonPress ? Kind::RightButtonPress : Kind::RightButtonDoubleClick;
        // A mouse press has no focus to go by, so the widget under the cursor's global position
        // decides whether it is inside the browser.
        return Input{kind, Key::Other, false,
                     isInside(QApplication::widgetAt(mouse->globalPosition().toPoint()), browser)};
    }
    case QEvent::ContextMenu:
        if (!watched->isWidgetType())
            return std::nullopt;
        // A context-menu event is counted at the widget it reaches, and that widget alone decides
        // whether it is inside the browser.
        return Input{Kind::ContextMenu, Key::Other, false, isInside(static_cast<const QWidget*>(watched), browser)};
    default:
        return std::nullopt;
    }
}

// Qt sends a widget a spontaneous state change only when the window system
// changed the state by itself, not when it carries out the program's request.
bool isWindowManagerCommand(const QObject* watched, const QEvent* event)
{
    if (!watched->isWidgetType() || !static_cast<const QWidget*>(watched)->isWindow() || !event->spontaneous())
        return false;
    return event->type() == QEvent::Close || event->type() == QEvent::WindowStateChange;
}
