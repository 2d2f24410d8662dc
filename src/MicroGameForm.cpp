/*
 * Builds the game window: a black frame around an embedded browser, a tray icon and a loopback
 * command server limited to one connection. OpenGame, called by the launcher's hand-off, loads the
 * game address and starts the server. Requests on the server's connection thread can only show
 * tray balloons, which are queued onto the GUI thread. The window is sized from the primary
 * screen's work area, and its browser is laid out again on every resize.
 */
#include "MicroGameForm.h"

#include "app/WebBrowser.h"
#include "command/CommandService.h"
#include "platform/TcpServer.h"
#include "platform/TrayIcon.h"

#include <QGuiApplication>
#include <QScreen>

// Set by the constructor; the launcher's HandOff uses it.
TForm2* Form2 = nullptr;
// Port of the game window's command server, separate from the launcher's.
std::uint16_t GameServerPort = 10803;
std::int32_t CloseTicksLeft = 2;

namespace {
// Border width in pixels where the black background shows around the browser.
constexpr int Frame = 2;
constexpr float SizeScale = 0.9f;
}

TForm2::TForm2(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    Form2 = this;
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Tavoren"));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    WebBrowser1 = new WebBrowser(Panel2);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));

    TrayIcon1 = new TrayIcon(this);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));

    IdTCPServer1 = std::make_unique<TcpServer>(TcpServer::Events{
        .onConnect = [this](TcpConnection& c) { IdTCPServer1Connect(c); },
        .onDisconnect = [this](TcpConnection& c) { IdTCPServer1Disconnect(c); },
        .onExecute = [this](TcpConnection& c) { IdTCPServer1Execute(c); },
        .onException = [this](TcpConnection& c, const std::exception& e) { IdTCPServer1Exception(c, e); },
        .onListenException = [this](const std::string& m) { IdTCPServer1ListenException(m); },
    });
    IdTCPServer1->SetMaxConnections(1);

    const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
    // 90% of the work area, then centred; e.g. 1920x1040 gives 1728x936, and resizeEvent then puts
    // the panel at (2, 2) sized 1724x932.
    resize(static_cast<int>(workArea.width() * SizeScale), static_cast<int>(workArea.height() * SizeScale));
    move(workArea.center() - rect().center());
}

TForm2::~TForm2()
{
    // Its connection threads call into this window; they end first.
    IdTCPServer1.reset();
}

void TForm2::OpenGame(const QString& gameAddress)
{
    WebBrowser1->Navigate(gameAddress);
    GameLoaded = true;
    TrayIcon1->SetVisible(true);
    StartCommandServer();
}

void TForm2::StartCommandServer()
{
    // The success result is ignored here, unlike in the launcher.
    command::StartOnLoopback(*IdTCPServer1, GameServerPort);
}

void TForm2::StopCommandServer()
{
    // Connections are dropped even when the listener is already inactive.
    command::DropConnections(*IdTCPServer1);
    if (IdTCPServer1->Active())
        IdTCPServer1->SetActive(false);
}

void TForm2::IdTCPServer1Connect(TcpConnection&)
{
    command::WriteTimeLine("TCP连接成功：");
}

void TForm2::IdTCPServer1Disconnect(TcpConnection&)
{
    command::WriteTimeLine("TCP断开连接：");
}

void TForm2::IdTCPServer1Exception(TcpConnection&, const std::exception& error)
{
    command::WriteErrorLine("TCPServer异常：", error.what());
}

void TForm2::IdTCPServer1ListenException(const std::string& message)
{
    command::WriteErrorLine("TCPServer侦听异常：", message);
}

void TForm2::IdTCPServer1Execute(TcpConnection& connection)
{
    command::ExecuteRequest(*IdTCPServer1, connection, command::ServerRole::Game, {
        .navigate = {},
        .showBalloon = [this](const command::Balloon& balloon) {
            // Carried out on the GUI thread, in the order the requests came.
            QMetaObject::invokeMethod(this, [this, balloon] {
                TrayIcon1->SetBalloonTitle(QString::fromStdU16String(balloon.title));
                TrayIcon1->SetBalloonHint(QString::fromStdU16String(balloon.text));
                // Kinds outside 0..3 keep the previous flags, but the balloon is still shown.
                if (balloon.kind >= 0 && balloon.kind <= 3)
                    TrayIcon1->SetBalloonFlags(static_cast<TrayIcon::BalloonFlags>(balloon.kind));
                TrayIcon1->ShowBalloonHint();
            }, Qt::QueuedConnection);
        },
    });
}

void TForm2::resizeEvent(QResizeEvent*)
{
    Panel2->setGeometry(rect().adjusted(Frame, Frame, -Frame, -Frame));
    WebBrowser1->setGeometry(Panel2->rect());
}
