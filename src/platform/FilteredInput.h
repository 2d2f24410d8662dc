#pragma once

#include "rules/InputFilterRules.h"

#include <optional>

class QEvent;
class QObject;
class QWidget;

// How an input filter sees a Qt event. Each input counts once, at its first
// stop: a key or a mouse press when it reaches its top-level window, a
// context-menu request when it reaches the widget it is for. Anything else,
// and the later stops of an input, give nothing.
std::optional<InputFilterRules::Input> filteredInputOf(const QObject* watched, const QEvent* event,
                                                       const QWidget* browser);

// The window manager asks a window of ours to close, minimise, maximise or
// restore it (the program's own requests are not counted).
bool isWindowManagerCommand(const QObject* watched, const QEvent* event);
