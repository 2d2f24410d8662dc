#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

class ImageView;
class PictureButton;
class QLabel;
class QTimer;
class TrayIcon;
class WebBrowser;

namespace command {
class CommandServer;
}

// The game window: the game page in a borderless frame with a drawn title bar
// and six picture buttons, a tray icon while a game is open, and its own
// command server. What it needs of the other windows it asks for by signal.
class GameWindow final : public QWidget {
    Q_OBJECT
public:
    explicit GameWindow(QWidget* parent = nullptr);
    ~GameWindow() override;

    // Has the engine set up the game page while the player is still in the
    // portal (a blank page), so that opening a game does not wait for it.
    void prepareGamePage();
    // Loads the game page, takes the size the address asks for, shows the
    // tray icon and starts the command server.
    void openGame(const QString& gameAddress);

    // True once a game has been opened.
    bool isGameLoaded() const { return m_gameLoaded; }
    // True while the window fills the work area.
    bool isFullSize() const { return m_fullSize; }
    // The work area of the primary screen when the window was created.
    QRect workArea() const { return m_workArea; }
    // The port the command server listens on, or tries first at its next start.
    std::uint16_t serverPort() const;
    // The close countdown's ticks to go.
    std::int32_t closeTicksLeft() const { return m_closeTicksLeft; }
    // The program's input filter from the first game on.
    QObject* inputFilter() const { return m_inputFilter; }

public slots:
    // Reloads the page, unless it is the blank page.
    void refreshGame();
    // 0 normal size, 1 full size, 2 the other of the two; other values only
    // fit the browser.
    void applySizeMode(std::int32_t mode);
    // Hides a visible window and says so in a balloon on the tray icon.
    void hideToTray();
    // Shows the window again; a minimised one comes back maximised.
    void restoreFromTray();
    // Says in a balloon on the tray icon where a download was saved.
    void announceDownload(const QString& path);

signals:
    // The player goes back to the portal; the game window has hidden itself.
    void launcherRequested();
    // The close did not end the program in time: the countdown takes over.
    void countdownRequested();
    // The game is closed; the program ends.
    void programEndRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createTitleBar();
    void layOut();
    void fitBrowser();
    void setTitle(const QString& title);
    void onDocumentLoaded();
    void onPageFullScreen(bool fullScreen);
    void returnToLauncher();
    void confirmAndCloseGame();
    void onCloseTick();
    void startCommandServer();
    // Errors reach the caller.
    void stopCommandServer();
    void showBalloon(const QString& title, const QString& text, int icon);

    QWidget* m_titleBar;
    ImageView* m_titleBackground;
    QLabel* m_titleLabel;
    ImageView* m_logo;
    ImageView* m_badge;
    QWidget* m_buttonStrip;
    ImageView* m_buttonStripBackground;
    PictureButton* m_closeButton;
    PictureButton* m_sizeButton;
    PictureButton* m_minimizeButton;
    PictureButton* m_hideButton;
    PictureButton* m_refreshButton;
    PictureButton* m_backButton;
    QWidget* m_browserPanel;
    WebBrowser* m_browser;
    TrayIcon* m_trayIcon;
    QTimer* m_closeTickTimer;
    QObject* m_inputFilter;
    std::unique_ptr<command::CommandServer> m_commandServer;

    bool m_gameLoaded = false;
    bool m_fullSize = false;
    // The page has the whole screen: no title bar, no frame.
    bool m_pageFullScreen = false;
    QRect m_workArea;
    std::int32_t m_closeTicksLeft = 2;
};
