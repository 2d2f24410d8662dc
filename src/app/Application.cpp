/*
 * Sets up the Qt application: picks a display platform from the environment, names the program and
 * its icon, and turns exceptions escaping event handlers into a modal error box instead of ending
 * the program.
 */
#include "app/Application.h"

#include "platform/BuildSettings.h"
#include "rules/SessionRules.h"

#include <QIcon>
#include <QMessageBox>

#include <exception>

void Application::chooseDisplayPlatform()
{
    // QT_QPA_PLATFORM is set only when the rules return a value, and it only takes effect if this
    // runs before the application object is constructed.
    const auto platform = SessionRules::displayPlatformFor(qgetenv("QT_QPA_PLATFORM").toStdString(),
                                                           qgetenv("XDG_SESSION_TYPE").toStdString(),
                                                           qgetenv("WAYLAND_DISPLAY").toStdString());
    if (platform)
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*platform));
}

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Tavoren"));
    setApplicationVersion(QStringLiteral("1.0.0.1"));
    setDesktopFileName(QLatin1String(BuildSettings::AppId));
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icon/hicolor/%1x%1/apps/tavoren.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        // Any exception thrown inside event delivery ends up here; the event is then reported as
        // unhandled and the loop keeps running.
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showException(QString::fromUtf8(error.what()));
    } catch (...) {
        // Exceptions not derived from std::exception show a box with an empty message.
        showException(QString());
    }
    return false;
}

void Application::showException(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Tavoren"), message, QMessageBox::Ok);
    box.exec();
}
