#include "app/Application.h"

#include <QMessageBox>

#include <exception>

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showException(QString::fromUtf8(error.what()));
    } catch (...) {
        showException(QString());
    }
    return false;
}

void Application::showException(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Tavoren"), message, QMessageBox::Ok);
    box.exec();
}
