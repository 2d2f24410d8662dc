#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

class CacheCleaner;
class ImageView;
class PictureButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class WebBrowser;

namespace command {
class CommandServer;
}

// The launcher window: the portal page in a fixed, skinned, borderless frame.
// When the portal starts a game, the launcher steps aside and hands the game
// address on with gameRequested.
class LauncherWindow final : public QWidget {
    Q_OBJECT
public:
    explicit LauncherWindow(QWidget* parent = nullptr);
    ~LauncherWindow() override;

    std::int32_t channelId() const { return m_channelId; }
    // True until the first blank page has been styled.
    bool isFirstBlankPending() const { return m_firstBlankPending; }
    // The port the command server listens on, or tries first at its next start.
    std::uint16_t serverPort() const;
    // The base name of the desktop shortcut; empty until it is installed.
    QString shortcutName() const { return m_shortcutName; }
    // The program's input filter while the launcher is the only window in use.
    QObject* inputFilter() const { return m_inputFilter; }

public slots:
    // Loads the portal page, or in the debug channel a blank page with the address field.
    void loadPortalPage();
    // The debug channel's "GO": the browser goes to the address field's text.
    void goToAddress();
    // The command server's minute is up.
    void endServerLifetime();

signals:
    // The portal started a game; the launcher has hidden itself.
    void gameRequested(const QString& gameAddress);
    // A document of the portal, the page or a frame, has finished loading.
    void portalLoaded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void startUp();
    void installDesktopShortcut();
    void clearBrowserCache();
    void runScript(const QString& script);
    void startCommandServer();
    void stopCommandServer();
    void openPortalLink(int linkType);
    void closeLauncher();
    void onNavigated(const QString& address);
    void handOff(const QString& gameAddress);

    // Stacked in this order, each above the ones before it.
    ImageView* m_skin;
    QLabel* m_versionLabel;
    ImageView* m_notice;
    QLineEdit* m_addressEdit;
    QPushButton* m_goButton;
    QWidget* m_officialSitePanel;
    PictureButton* m_officialSiteButton;
    QWidget* m_topUpPanel;
    PictureButton* m_topUpButton;
    QWidget* m_servicePanel;
    PictureButton* m_serviceButton;
    QWidget* m_gameCentrePanel;
    PictureButton* m_gameCentreButton;
    QWidget* m_closePanel;
    PictureButton* m_closeButton;
    QWidget* m_browserPanel;
    WebBrowser* m_browser;
    QWidget* m_minimizePanel;
    PictureButton* m_minimizeButton;
    QWidget* m_clearCachePanel;
    PictureButton* m_clearCacheButton;

    std::unique_ptr<command::CommandServer> m_commandServer;
    QTimer* m_serverLifetimeTimer;
    QObject* m_inputFilter;
    CacheCleaner* m_cacheCleaner;

    std::int32_t m_channelId = 0;
    bool m_firstBlankPending = false;
    QString m_shortcutName;
};
