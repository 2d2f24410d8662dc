/*
 * Shows a page's alert, confirm and prompt as modal Qt dialogs with Chinese OK and Cancel texts,
 * or hands them to a test answerer when one is set.
 */
#include "platform/PageDialogs.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace PageDialogs {

namespace {

Answerer answerer;

const QString Ok = QStringLiteral("确定");
const QString Cancel = QStringLiteral("取消");

// OK alone, or OK and Cancel, OK the default.
bool askOk(QWidget* owner, const QString& title, const QString& text, bool withCancel)
{
    // withCancel picks the button set: OK alone for an alert, OK and Cancel for a confirm.
    QMessageBox box(QMessageBox::NoIcon, title, text,
                    withCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, owner);
    // The page's text is shown as it is, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Ok)->setText(Ok);
    if (withCancel)
        box.button(QMessageBox::Cancel)->setText(Cancel);
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

}

void alert(QWidget* owner, const QString& title, const QString& text)
{
    if (answerer)
        answerer(Kind::Alert, title, text, {});
    else
        askOk(owner, title, text, false);
}

bool confirm(QWidget* owner, const QString& title, const QString& text)
{
    if (answerer)
        return answerer(Kind::Confirm, title, text, {}).has_value();
    return askOk(owner, title, text, true);
}

std::optional<QString> prompt(QWidget* owner, const QString& title, const QString& text, const QString& defaultText)
{
    if (answerer)
        return answerer(Kind::Prompt, title, text, defaultText);
    QInputDialog dialog(owner);
    dialog.setWindowTitle(title);
    dialog.setLabelText(text);
    dialog.setTextValue(defaultText);
    dialog.setOkButtonText(Ok);
    dialog.setCancelButtonText(Cancel);
    // Cancel or closing the dialog gives nothing, so an empty text that was accepted stays
    // distinct from cancelling.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

void setAnswerer(Answerer newAnswerer)
{
    answerer = std::move(newAnswerer);
}

}
