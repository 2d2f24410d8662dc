/*
 * Asks a yes/no question through a test answerer when one is set, otherwise through a modal
 * QMessageBox with Chinese button texts.
 */
#include "platform/MessageBox.h"

#include <QMessageBox>
#include <QPushButton>

namespace MessageBox {
namespace {
Answerer answerer;
}

bool askYesNo(QWidget* owner, const QString& text, const QString& title)
{
    if (answerer)
        return answerer(text, title);
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Yes | QMessageBox::No, owner);
    // The texts are Chinese; so are the answers.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    box.setDefaultButton(QMessageBox::Yes);
    // Closing the box without a choice does not give Yes, so it counts as No.
    return box.exec() == QMessageBox::Yes;
}

void setAnswerer(Answerer newAnswerer)
{
    answerer = std::move(newAnswerer);
}

}
