#include "game/CountdownWindow.h"

CountdownWindow::CountdownWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("countdownWindow"));
    setWindowTitle(QStringLiteral("Tavoren"));
}
