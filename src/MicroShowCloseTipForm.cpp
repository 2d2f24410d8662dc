/*
 * Holds the countdown window's pointer and starting value; the constructor only names the window.
 */
#include "MicroShowCloseTipForm.h"

TForm3* Form3 = nullptr;
std::int32_t CountdownValue = 7;

TForm3::TForm3(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    Form3 = this;
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Tavoren"));
}
