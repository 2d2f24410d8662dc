#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

class TrayIcon;
class WebBrowser;

namespace command {
class CommandServer;
}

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
    std::uint16_t serverPort() const;
    // The close countdown's ticks to go.
    std::int32_t closeTicksLeft() const { return m_closeTicksLeft; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void startCommandServer();
    // Errors reach the caller.
    void stopCommandServer();
    void showBalloon(const QString& title, const QString& text, int icon);

    QWidget* m_browserPanel;
    WebBrowser* m_browser;
    TrayIcon* m_trayIcon;
    std::unique_ptr<command::CommandServer> m_commandServer;

    bool m_gameLoaded = false;
    std::int32_t m_closeTicksLeft = 2;
};
