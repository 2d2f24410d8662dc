#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The dialogs a page opens (alert, confirm, prompt), as the program's own:
// titled with the game's title, in Chinese, modal to the window, with the
// answers the page expects.
namespace PageDialogs {

void alert(QWidget* owner, const QString& title, const QString& text);
// True for OK.
bool confirm(QWidget* owner, const QString& title, const QString& text);
// The text entered, or nothing when cancelled.
std::optional<QString> prompt(QWidget* owner, const QString& title, const QString& text, const QString& defaultText);

enum class Kind { Alert, Confirm, Prompt };
// Tests answer in place of the player: a value for OK (a prompt's text),
// nothing for Cancel. An empty answerer shows the dialogs for real.
using Answerer = std::function<std::optional<QString>(Kind kind, const QString& title, const QString& text,
                                                       const QString& defaultText)>;
void setAnswerer(Answerer answerer);

}
