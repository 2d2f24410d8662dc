#include "game/GameWindow.h"

#include "browser/WebBrowser.h"
#include "command/CommandServer.h"
#include "platform/TrayIcon.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
constexpr int Frame = 2;
constexpr float SizeScale = 0.9f;
}

GameWindow::GameWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("gameWindow"));
    setWindowTitle(QStringLiteral("Tavoren"));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    m_browserPanel = new QWidget(this);
    m_browserPanel->setObjectName(QStringLiteral("browserPanel"));
    m_browser = new WebBrowser(m_browserPanel);
    m_browser->setObjectName(QStringLiteral("browser"));

    m_trayIcon = new TrayIcon(this);
    m_trayIcon->setObjectName(QStringLiteral("trayIcon"));

    m_commandServer = std::make_unique<command::CommandServer>(
        command::CommandServer::Settings{
            .role = command::ServerRole::Game,
            .firstPort = 10803,
            .maxConnections = 1,
            .connectedLine = "TCP连接成功：",
            .disconnectedLine = "TCP断开连接：",
        },
        command::WindowCommands{
            .showBalloon = [this](const command::Balloon& balloon) {
                // Carried out on the GUI thread, in the order the requests came.
                QMetaObject::invokeMethod(this, [this, balloon] {
                    showBalloon(QString::fromStdU16String(balloon.title), QString::fromStdU16String(balloon.text),
                                balloon.kind);
                }, Qt::QueuedConnection);
            },
        });

    const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
    resize(static_cast<int>(workArea.width() * SizeScale), static_cast<int>(workArea.height() * SizeScale));
    move(workArea.center() - rect().center());
}

GameWindow::~GameWindow()
{
    // Its connection threads call into this window; they end first.
    m_commandServer.reset();
}

void GameWindow::openGame(const QString& gameAddress)
{
    m_browser->navigate(gameAddress);
    m_gameLoaded = true;
    m_trayIcon->setVisible(true);
    startCommandServer();
}

std::uint16_t GameWindow::serverPort() const
{
    return m_commandServer->port();
}

void GameWindow::startCommandServer()
{
    m_commandServer->start();
}

void GameWindow::stopCommandServer()
{
    m_commandServer->stop();
}

// The icon kind outside 0..3 keeps the one shown last.
void GameWindow::showBalloon(const QString& title, const QString& text, int icon)
{
    m_trayIcon->setBalloonTitle(title);
    m_trayIcon->setBalloonText(text);
    if (icon >= 0 && icon <= 3)
        m_trayIcon->setBalloonIcon(static_cast<TrayIcon::BalloonIcon>(icon));
    m_trayIcon->showBalloon();
}

void GameWindow::resizeEvent(QResizeEvent*)
{
    m_browserPanel->setGeometry(rect().adjusted(Frame, Frame, -Frame, -Frame));
    m_browser->setGeometry(m_browserPanel->rect());
}
