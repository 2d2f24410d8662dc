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
class GameWindow final : public QWidget {
    Q_OBJECT
public:
    explicit GameWindow(QWidget* parent = nullptr);
    ~GameWindow() override;

    // Loads the game page, shows the tray icon and starts the command server.
    void openGame(const QString& gameAddress);

    // True once a game has been opened.
    bool isGameLoaded() const { return m_gameLoaded; }
    // The port the command server listens on, or tries first at its next start.
    std::uint16_t serverPort() const { return m_serverPort; }
    // The close countdown's ticks to go.
    std::int32_t closeTicksLeft() const { return m_closeTicksLeft; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void startCommandServer();
    // Errors reach the caller.
    void stopCommandServer();

    // The command server's events, on its connection and listener threads.
    void onClientConnected(TcpConnection& connection);
    void onClientDisconnected(TcpConnection& connection);
    void onClientException(TcpConnection& connection, const std::exception& error);
    void onListenException(const std::string& message);
    void executeRequest(TcpConnection& connection);

    QWidget* m_browserPanel;
    WebBrowser* m_browser;
    TrayIcon* m_trayIcon;
    std::unique_ptr<TcpServer> m_commandServer;

    bool m_gameLoaded = false;
    // Counts up past ports that were taken, and keeps the value it reached.
    std::uint16_t m_serverPort = 10803;
    std::int32_t m_closeTicksLeft = 2;
};
