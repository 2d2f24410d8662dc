#pragma once

#include <QString>
#include <QWidget>

#include <QElapsedTimer>

#include <chrono>
#include <optional>

class CrashNotice;
class QStackedLayout;
class QWebEngineView;
class ReportingPage;

// The embedded browser of both windows. Addresses are plain text, never QUrl:
// the hand-off form "client://loadgame|http://..." cannot live in a QUrl, and
// the windows' rules must see exactly what the page navigated to.
class WebBrowser final : public QWidget {
    Q_OBJECT
public:
    explicit WebBrowser(QWidget* parent = nullptr);
    ~WebBrowser() override;

    // Returns at once; navigated and documentLoaded follow.
    void navigate(const QString& address);
    void stop();
    void refresh();
    QString location() const;
    bool isBusy() const;
    // Runs a script in the current top document, as the page's own scripts
    // run. Called while a navigation of the top document is being reported,
    // it runs only if that document is still the current one.
    void runScript(const QString& script);
    // The top document's title when a document last finished loading.
    QString title() const;
    void clearBodyBorderWidth();
    // While nobody sees the browser: lets the engine end the page's renderer
    // and give back what the page held, once a blank page asked for has
    // replaced it. The next navigation makes the page anew.
    void releasePage();
    // Whether the page may take the whole screen; off at first. The window
    // that allows it follows fullScreenChanged.
    void setFullScreenAllowed(bool allowed);
    void exitFullScreen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // A navigation of the top document or of any frame has committed.
    void navigated(const QString& address);
    // A document, the top one or a frame's, has finished loading.
    void documentLoaded();
    // The page went full screen, or came back.
    void fullScreenChanged(bool fullScreen);

private:
    friend class ReportingPage;
    void handleReport(const QString& report);
    void loadDeferred();
    void recoverFromRendererDeath();
    void wakePage();
    void showPage();

    QWebEngineView* m_view;
    ReportingPage* m_page;
    QStackedLayout* m_layout;
    // Made the first time the page keeps dying.
    CrashNotice* m_crashNotice = nullptr;
    QElapsedTimer m_clock;
    std::optional<std::chrono::milliseconds> m_lastRecoveryReloadAt;
    QString m_reportScript;
    QString m_location;
    QString m_title;
    bool m_busy = false;
    bool m_fullScreenAllowed = false;
    // A blank page loads at once, before anything asked for after it, as the
    // windows expect; it has no loading to abandon either.
    bool m_blankPending = false;
    bool m_releaseWhenBlank = false;
    unsigned m_blankSerial = 0;
    std::optional<QString> m_deferred;
    // The top document being reported, while its report is delivered.
    QString m_reporting;
};
