#include "game/GameWindow.h"

#include "browser/WebBrowser.h"
#include "command/CommandService.h"
#include "platform/TcpServer.h"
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

    m_commandServer = std::make_unique<TcpServer>(TcpServer::Events{
        .onConnect = [this](TcpConnection& c) { onClientConnected(c); },
        .onDisconnect = [this](TcpConnection& c) { onClientDisconnected(c); },
        .onExecute = [this](TcpConnection& c) { executeRequest(c); },
        .onException = [this](TcpConnection& c, const std::exception& e) { onClientException(c, e); },
        .onListenException = [this](const std::string& m) { onListenException(m); },
    });
    m_commandServer->setMaxConnections(1);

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

void GameWindow::startCommandServer()
{
    command::startOnLoopback(*m_commandServer, m_serverPort);
}

void GameWindow::stopCommandServer()
{
    command::dropConnections(*m_commandServer);
    if (m_commandServer->isActive())
        m_commandServer->setActive(false);
}

void GameWindow::onClientConnected(TcpConnection&)
{
    command::writeTimeLine("TCP连接成功：");
}

void GameWindow::onClientDisconnected(TcpConnection&)
{
    command::writeTimeLine("TCP断开连接：");
}

void GameWindow::onClientException(TcpConnection&, const std::exception& error)
{
    command::writeErrorLine("TCPServer异常：", error.what());
}

void GameWindow::onListenException(const std::string& message)
{
    command::writeErrorLine("TCPServer侦听异常：", message);
}

void GameWindow::executeRequest(TcpConnection& connection)
{
    command::executeRequest(*m_commandServer, connection, command::ServerRole::Game, {
        .navigate = {},
        .showBalloon = [this](const command::Balloon& balloon) {
            // Carried out on the GUI thread, in the order the requests came.
            QMetaObject::invokeMethod(this, [this, balloon] {
                m_trayIcon->setBalloonTitle(QString::fromStdU16String(balloon.title));
                m_trayIcon->setBalloonText(QString::fromStdU16String(balloon.text));
                if (balloon.kind >= 0 && balloon.kind <= 3)
                    m_trayIcon->setBalloonIcon(static_cast<TrayIcon::BalloonIcon>(balloon.kind));
                m_trayIcon->showBalloon();
            }, Qt::QueuedConnection);
        },
    });
}

void GameWindow::resizeEvent(QResizeEvent*)
{
    m_browserPanel->setGeometry(rect().adjusted(Frame, Frame, -Frame, -Frame));
    m_browser->setGeometry(m_browserPanel->rect());
}
