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
        ShowException(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowException(QString());
    }
    return false;
}

void Application::ShowException(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Tavoren"), message, QMessageBox::Ok);
    box.exec();
}
