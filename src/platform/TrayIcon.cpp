#include "platform/TrayIcon.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QSystemTrayIcon>

namespace {

QSystemTrayIcon::MessageIcon MessageIconOf(TrayIcon::BalloonFlags flags)
{
    switch (flags) {
    case TrayIcon::BalloonFlags::bfInfo:
        return QSystemTrayIcon::Information;
    case TrayIcon::BalloonFlags::bfWarning:
        return QSystemTrayIcon::Warning;
    case TrayIcon::BalloonFlags::bfError:
        return QSystemTrayIcon::Critical;
    case TrayIcon::BalloonFlags::bfNone:
        break;
    }
    return QSystemTrayIcon::NoIcon;
}

// Where a StatusNotifierItem host is running, Qt hands balloons to the
// desktop's notification server, which renders markup in the text (never in
// the title); Qt's own balloon shows both as plain text.
bool BalloonTextIsMarkup()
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
    , m_icon(new QSystemTrayIcon(QApplication::windowIcon(), this))
{
    m_icon->setToolTip(QApplication::applicationName());
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            emit DblClick();
    });
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::Visible() const
{
    return m_icon->isVisible();
}

void TrayIcon::SetVisible(bool visible)
{
    m_icon->setVisible(visible);
}

void TrayIcon::SetBalloonTitle(const QString& title)
{
    m_title = title.left(MaxTitleLength);
}

void TrayIcon::SetBalloonHint(const QString& hint)
{
    m_hint = hint.left(MaxHintLength);
}

void TrayIcon::SetBalloonFlags(BalloonFlags flags)
{
    m_flags = flags;
}

void TrayIcon::ShowBalloonHint()
{
    // The page's text is shown exactly as sent, never as markup.
    const QString hint = BalloonTextIsMarkup() ? m_hint.toHtmlEscaped() : m_hint;
    m_icon->showMessage(m_title, hint, MessageIconOf(m_flags), m_timeout);
    emit BalloonShown(m_title, m_hint, m_flags);
}
