#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

class TcpConnection;
class TcpServer;
class TrayIcon;
class WebBrowser;

// The game window: the game page in a borderless frame of its own.
class TForm2 final : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    QWidget* Panel2;
    WebBrowser* WebBrowser1;
    TrayIcon* TrayIcon1;
    std::unique_ptr<TcpServer> IdTCPServer1;

    bool GameLoaded = false;

    void OpenGame(const QString& gameAddress);
    void StartCommandServer();
    // Errors reach the caller.
    void StopCommandServer();

    // The command server's events, on its connection and listener threads.
    void IdTCPServer1Connect(TcpConnection& connection);
    void IdTCPServer1Disconnect(TcpConnection& connection);
    void IdTCPServer1Exception(TcpConnection& connection, const std::exception& error);
    void IdTCPServer1ListenException(const std::string& message);
    void IdTCPServer1Execute(TcpConnection& connection);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

extern TForm2* Form2;
extern std::uint16_t GameServerPort;
extern std::int32_t CloseTicksLeft;
