#pragma once

#include <QString>

#include <functional>

class QWidget;

// The program's fixed questions.
namespace MessageBox {

// A modal yes/no question owned by the window, without an icon, Yes the
// default. True only for Yes.
bool askYesNo(QWidget* owner, const QString& text, const QString& title);

// Tests answer in place of the player; an empty answerer asks again for real.
using Answerer = std::function<bool(const QString& text, const QString& title)>;
void setAnswerer(Answerer answerer);

}
