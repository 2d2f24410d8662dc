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

// Where a StatusNotifierItem host is running, Qt registers the icon with it
// instead of embedding it in an XEmbed tray.
bool statusNotifierHostPresent()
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
    , m_statusNotifier(statusNotifierHostPresent())
{
    m_systemIcon->setToolTip(QApplication::applicationName());
    // A StatusNotifierItem host reports the user's double click, or whatever
    // its desktop uses to open an item, as activation.
    const auto opening = m_statusNotifier ? QSystemTrayIcon::Trigger : QSystemTrayIcon::DoubleClick;
    connect(m_systemIcon, &QSystemTrayIcon::activated, this, [this, opening](QSystemTrayIcon::ActivationReason reason) {
        if (reason == opening)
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
    // The page's text is shown exactly as sent, never as markup: Qt's own
    // balloon shows plain text, while the desktop's notification server,
    // which gets the balloons beside a StatusNotifierItem host, renders
    // markup in the text (never in the title).
    const QString shown = m_statusNotifier ? m_text.toHtmlEscaped() : m_text;
    m_systemIcon->showMessage(m_title, shown, messageIconOf(m_balloonIcon), m_timeout);
    emit balloonShown(m_title, m_text, m_balloonIcon);
}
