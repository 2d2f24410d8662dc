#include "platform/TrayIcon.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QSystemTrayIcon>

namespace {

QSystemTrayIcon::MessageIcon messageIconOf(TrayIcon::BalloonIcon icon)
{
    switch (icon) {
    case TrayIcon::BalloonIcon::Information:
        return QSystemTrayIcon::Information;
    case TrayIcon::BalloonIcon::Warning:
        return QSystemTrayIcon::Warning;
    case TrayIcon::BalloonIcon::Critical:
        return QSystemTrayIcon::Critical;
    case TrayIcon::BalloonIcon::NoIcon:
        break;
    }
    return QSystemTrayIcon::NoIcon;
}

// Where a StatusNotifierItem host is running, Qt hands balloons to the
// desktop's notification server, which renders markup in the text (never in
// the title); Qt's own balloon shows both as plain text.
bool balloonTextIsMarkup()
{
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(watcher))
        return false;
    QDBusInterface properties(watcher, QStringLiteral("/StatusNotifierWatcher"), watcher, bus);
    return properties.property("IsStatusNotifierHostRegistered").toBool();
}

}

TrayIcon::TrayIcon(QObject* parent)
    : QObject(parent)
    , m_systemIcon(new QSystemTrayIcon(QApplication::windowIcon(), this))
{
    m_systemIcon->setToolTip(QApplication::applicationName());
    connect(m_systemIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            emit doubleClicked();
    });
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::isVisible() const
{
    return m_systemIcon->isVisible();
}

void TrayIcon::setVisible(bool visible)
{
    m_systemIcon->setVisible(visible);
}

void TrayIcon::setBalloonTitle(const QString& title)
{
    m_title = title.left(MaxTitleLength);
}

void TrayIcon::setBalloonText(const QString& text)
{
    m_text = text.left(MaxTextLength);
}

void TrayIcon::setBalloonIcon(BalloonIcon icon)
{
    m_balloonIcon = icon;
}

void TrayIcon::showBalloon()
{
    // The page's text is shown exactly as sent, never as markup.
    const QString shown = balloonTextIsMarkup() ? m_text.toHtmlEscaped() : m_text;
    m_systemIcon->showMessage(m_title, shown, messageIconOf(m_balloonIcon), m_timeout);
    emit balloonShown(m_title, m_text, m_balloonIcon);
}
