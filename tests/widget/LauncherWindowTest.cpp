/*
 * Tests the launcher window built by ProgramWindows, which also owns the game and countdown
 * windows. The slots run in declaration order on that one set of windows, so each starts from the
 * state the previous ones left. The desktop link opener and, inside the cache test, the message
 * box are replaced by recorders. Controls are found by object name through launcherChild.
 * PageServer serves the cache test's pages over loopback, EventRecorder shows which events get
 * past the program's filter, and isListening probes the command server.
 */
#include "BrowserTestMain.h"
#include "EventRecorder.h"
#include "Loopback.h"
#include "PageServer.h"

#include "app/ProgramWindows.h"
#include "browser/BrowserProfile.h"
#include "browser/CacheCleaner.h"
#include "browser/WebBrowser.h"
#include "game/CountdownWindow.h"
#include "game/GameWindow.h"
#include "launcher/LauncherWindow.h"
#include "platform/BuildSettings.h"
#include "platform/DesktopLinks.h"
#include "platform/MessageBox.h"
#include "widgets/PictureButton.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWindow>

#include <memory>

class LauncherWindowTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        DesktopLinks::setOpener([this](const QString& address) { m_opened << address; });
        // ProgramWindows owns every window; m_launcher and m_game are borrowed pointers into it
        // and go stale once cleanupTestCase resets it.
        m_windows = std::make_unique<ProgramWindows>();
        m_launcher = &m_windows->launcher();
        m_game = &m_windows->game();
        // Read before any other step touches the field, so it holds only what construction wrote
        // there.
        m_editAfterStart = launcherChild<QLineEdit>("addressEdit")->text();
        m_launcher->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_launcher));
    }

    void startsWithSharedState()
    {
        QCOMPARE(m_launcher->channelId(), BuildSettings::ChannelId);
        QCOMPARE(m_launcher->serverPort(), 3581);
        QCOMPARE(m_game->serverPort(), 10803);
        QCOMPARE(m_game->closeTicksLeft(), 2);
        QCOMPARE(m_windows->countdown().nextCount(), 7);
        QVERIFY(m_launcher->isVisible());
        QVERIFY(!m_game->isVisible());
        QVERIFY(!m_windows->countdown().isVisible());
        QCOMPARE(m_launcher->shortcutName(), QStringLiteral("Tavoren"));
    }

    void windowIsFixedBorderlessAndSkinned()
    {
        QVERIFY(m_launcher->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(m_launcher->windowTitle(), QStringLiteral("Tavoren"));
        m_launcher->resize(800, 500);
        // The 800x500 request has no effect; the launcher keeps the skin's 1127x621 size.
        QCOMPARE(m_launcher->size(), QSize(1127, 621));
        // The window's shape follows the skin: see-through pixels are cut away.
        QVERIFY(!m_launcher->mask().isEmpty());
        QVERIFY(m_launcher->mask().boundingRect().width() <= 1127);
    }

    void layoutPlacesEveryControl_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("bounds");
        QTest::newRow("skin") << "skin" << QRect(0, 0, 1127, 621);
        QTest::newRow("version") << "versionLabel" << QRect(1014, 602, 66, 13);
        QTest::newRow("notice") << "notice" << QRect(600, 573, 339, 37);
        QTest::newRow("field") << "addressEdit" << QRect(128, 587, 329, 21);
        QTest::newRow("go") << "goButton" << QRect(471, 585, 75, 25);
        QTest::newRow("official site") << "officialSiteButton" << QRect(490, 204, 128, 35);
        QTest::newRow("top-up") << "topUpButton" << QRect(620, 204, 128, 35);
        QTest::newRow("service") << "serviceButton" << QRect(750, 204, 128, 35);
        QTest::newRow("game centre panel") << "gameCentrePanel" << QRect(880, 204, 128, 36);
        QTest::newRow("game centre") << "gameCentreButton" << QRect(880, 204, 128, 35);
        QTest::newRow("close") << "closeButton" << QRect(1064, 143, 31, 33);
        QTest::newRow("browser") << "browser" << QRect(486, 195, 605, 365);
        QTest::newRow("minimise") << "minimizeButton" << QRect(1020, 143, 31, 33);
        QTest::newRow("clear cache") << "clearCacheButton" << QRect(1002, 570, 88, 21);
    }

    void layoutPlacesEveryControl()
    {
        QFETCH(QString, name);
        QFETCH(QRect, bounds);
        auto* control = m_launcher->findChild<QWidget*>(name);
        QVERIFY(control);
        // mapTo gives the origin in launcher coordinates whatever the parent is, so nested buttons
        // compare in the table's frame: gameCentreButton shares gameCentrePanel's 880,204 corner.
        QCOMPARE(QRect(control->mapTo(m_launcher, QPoint(0, 0)), control->size()), bounds);
    }

    void controlsStackInLayoutOrder()
    {
        QStringList order;
        // Qt keeps the child list in stacking order, bottom first, so the list is the paint order;
        // children that are not widgets are skipped.
        for (QObject* child : m_launcher->children())
            if (child->isWidgetType())
                order << child->objectName();
        QCOMPARE(order, QStringList({"skin", "versionLabel", "notice", "addressEdit", "goButton", "officialSitePanel",
                                     "topUpPanel", "servicePanel", "gameCentrePanel", "closePanel", "browserPanel",
                                     "minimizePanel", "clearCachePanel"}));
        // The browser covers the four link buttons.
        const QRect browser(launcherChild<QWidget>("browserPanel")->geometry());
        // The panels are direct children, so geometry() is in launcher coordinates, the same frame
        // as browserPanel's rectangle.
        for (const char* panel : {"officialSitePanel", "topUpPanel", "servicePanel", "gameCentrePanel"})
            QVERIFY(browser.contains(launcherChild<QWidget>(panel)->geometry()));
    }

    void debugControlsHiddenAndVersionShown()
    {
        QCOMPARE(launcherChild<QLabel>("versionLabel")->text(), QStringLiteral("v17.05.22.01"));
        QVERIFY(!launcherChild<QLineEdit>("addressEdit")->isVisible());
        QVERIFY(!launcherChild<QPushButton>("goButton")->isVisible());
        // The command server's start wrote its status over the field's first address.
        QCOMPARE(m_editAfterStart, QStringLiteral("TCPServer Start："));
        QVERIFY(launcherChild<QTimer>("serverLifetimeTimer")->isActive());
        // The lifetime timer runs with a one-minute interval.
        QCOMPARE(launcherChild<QTimer>("serverLifetimeTimer")->interval(), 60000);
    }

    void linkButtonsOpenTheirPortalLinks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::newRow("official site") << "officialSiteButton" << 1;
        QTest::newRow("top-up") << "topUpButton" << 2;
        QTest::newRow("service") << "serviceButton" << 3;
        QTest::newRow("game centre") << "gameCentreButton" << 4;
    }

    void linkButtonsOpenTheirPortalLinks()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        m_opened.clear();
        QTest::mouseClick(m_launcher->findChild<PictureButton*>(name), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(m_opened.size(), 1);
        // Escaping the host makes its dots match only dots; the chained arg calls fill %1, %2, %3
        // in turn, so the service row expects jump, the channel, .html?type=3&ver= and digits.
        const QRegularExpression link(QStringLiteral("^http://%1/publish/hot_update/url_redirect/jump%2\\.html\\?type=%3&ver=(\\d+)$")
                                          .arg(QRegularExpression::escape(QLatin1String(BuildSettings::ResourceHost)))
                                          .arg(m_launcher->channelId())
                                          .arg(type));
        const auto match = link.match(m_opened.first());
        QVERIFY2(match.hasMatch(), qPrintable(m_opened.first()));
        QVERIFY(match.captured(1).toInt() <= 32767);
    }

    void firstBlankPageIsStyledOnce()
    {
        // The portal load usually overtakes the start-up blank page; the next blank one is styled.
        auto* browser = launcherChild<WebBrowser>("browser");
        auto* addressEdit = launcherChild<QLineEdit>("addressEdit");
        QSignalSpy completed(browser, &WebBrowser::navigated);
        browser->navigate(QStringLiteral("about:blank"));
        // Once the first blank page has been handled, the flag is false and the pixel at 300,300
        // must take the styled dark colour.
        QTRY_VERIFY_WITH_TIMEOUT(!m_launcher->isFirstBlankPending(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(browser->grab().toImage().pixelColor(300, 300) == QColor(0x0e, 0x09, 0x05), 30000);
        // A later blank page only updates the field.
        addressEdit->clear();
        browser->navigate(QStringLiteral("about:blank"));
        // Because the field was cleared first, this text can only come from the second navigation.
        QTRY_COMPARE_WITH_TIMEOUT(addressEdit->text(), QStringLiteral("about:blank"), 30000);
    }

    void timerStopsTheCommandServerOnce()
    {
        QVERIFY(isListening(m_launcher->serverPort()));
        // Called directly instead of waiting out the minute; afterwards the timer is stopped and
        // the port refuses connections.
        m_launcher->endServerLifetime();
        QVERIFY(!launcherChild<QTimer>("serverLifetimeTimer")->isActive());
        QVERIFY(!isListening(m_launcher->serverPort()));
    }

    void minimiseButtonMinimises()
    {
        QTest::mouseClick(launcherChild<PictureButton>("minimizeButton"), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(m_launcher->isMinimized());
        m_launcher->showNormal();
    }

    void launcherFilterDropsCtrlNAndRightClicksOnThePage()
    {
        // What gets past the program's filter reaches the window.
        QWindow* window = m_launcher->windowHandle();
        EventRecorder reaching(window);
        // Ctrl+Shift+N is dropped even with Shift held, while plain N and Ctrl+F5 pass, so the
        // recorder sees N then F5.
        QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(window, Qt::Key_N);
        QTest::keyClick(window, Qt::Key_F5, Qt::ControlModifier);
        QCOMPARE(reaching.keys, QList<int>({Qt::Key_N, Qt::Key_F5}));

        // The launcher is a frameless top-level window, so this launcher point is also the window
        // point.
        const QPoint onPage = launcherChild<WebBrowser>("browser")->mapTo(m_launcher, QPoint(100, 100));
        // 300,300 lies on the skin, left of the browser, which starts at x 486.
        const QPoint onBackground(300, 300);
        QTest::mousePress(window, Qt::RightButton, {}, onPage);
        QTest::mouseRelease(window, Qt::RightButton, {}, onPage);
        QTest::mouseDClick(window, Qt::RightButton, {}, onPage);
        QTest::mousePress(window, Qt::RightButton, {}, onBackground);
        QTest::mouseRelease(window, Qt::RightButton, {}, onBackground);
        // No right press on the page gets through, double-click included; only the background
        // press does.
        QCOMPARE(reaching.presses, QList<Qt::MouseButton>({Qt::RightButton}));
    }

    void backgroundMovesAndItsRightAndBottomBandsShowResizing_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("cursor");
        // x 1126 and y 620 are the last column and row of the 1127x621 window.
        QTest::newRow("right band") << QPoint(1126, 400) << int(Qt::SizeHorCursor);
        QTest::newRow("bottom band") << QPoint(300, 620) << int(Qt::SizeVerCursor);
        QTest::newRow("background") << QPoint(300, 300) << int(Qt::ArrowCursor);
    }

    void backgroundMovesAndItsRightAndBottomBandsShowResizing()
    {
        QFETCH(QPoint, at);
        QFETCH(int, cursor);
        auto* skin = launcherChild<QWidget>("skin");
        // Cleared first so a shape left by the previous row can't make this one pass.
        skin->unsetCursor();
        QTest::mouseMove(m_launcher->windowHandle(), at);
        QCOMPARE(int(skin->cursor().shape()), cursor);
        // Hovering a band changes only the cursor; the size stays 1127x621.
        QCOMPARE(m_launcher->size(), QSize(1127, 621));
    }

    void cacheButtonEmptiesTheCacheAndKeepsCookies()
    {
        // PageServer sends the page with no-store and the script with a one-day max-age, so only
        // the 300000-byte script can be cached.
        PageServer pages({
            {"/cached", "<!doctype html><script src='/big.js'></script>"},
            {"/big.js", "var big = '" + QByteArray(300000, 'x') + "';"},
        });
        pages.setCookieOn("/cached", "kept=yes; Max-Age=86400; Path=/");
        auto* browser = launcherChild<WebBrowser>("browser");
        // Notes the page's count, navigates, then waits until the server has seen a new request
        // and the browser has stopped loading, so each call is one finished load.
        const auto load = [&] {
            const int requested = pages.requestCount("/cached");
            browser->navigate(QString::fromUtf8(pages.url("/cached")));
            QTRY_VERIFY_WITH_TIMEOUT(pages.requestCount("/cached") > requested, 30000);
            QTRY_VERIFY_WITH_TIMEOUT(!browser->isBusy(), 30000);
        };
        // The second load takes the script from the cache and sends the cookie
        // the first load's answer set.
        load();
        load();
        // A count still at 1 after two loads shows the second took the script from the cache.
        QCOMPARE(pages.requestCount("/big.js"), 1);
        QCOMPARE(pages.lastCookie("/cached"), QByteArray("kept=yes"));
        const QString cache = BrowserProfile::instance()->cachePath();
        // Polled until the cache's files exceed the script's 300000 bytes; sizeBefore then records
        // that full size.
        QTRY_VERIFY_WITH_TIMEOUT(folderSize(cache) > 300000, 30000);
        const qint64 sizeBefore = folderSize(cache);

        auto* cleaner = m_launcher->findChild<CacheCleaner*>(QStringLiteral("cacheCleaner"));
        QVERIFY(cleaner);
        QSignalSpy finished(cleaner, &CacheCleaner::finished);
        QStringList questions;
        bool answer = false;
        // Records each question as title|text and returns the current answer, so the first click
        // is declined and the second accepted.
        MessageBox::setAnswerer([&](const QString& text, const QString& title) {
            questions << title + QLatin1Char('|') + text;
            return answer;
        });
        auto* button = launcherChild<PictureButton>("clearCacheButton");
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(questions, QStringList{QStringLiteral("确认|确定要清除浏览器缓存？")});
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!cleaner->isRunning());

        answer = true;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
        // While the cleaner runs, a wait cursor overrides the application's cursor.
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        // Restores the default answerer so later message boxes don't reach this lambda.
        MessageBox::setAnswerer({});
        QVERIFY(!QApplication::overrideCursor());
        // The script is gone from disk, and is fetched again; the cookie stays.
        QVERIFY2(folderSize(cache) < sizeBefore - 250000, qPrintable(QString::number(folderSize(cache))));
        load();
        QCOMPARE(pages.requestCount("/big.js"), 2);
        QCOMPARE(pages.lastCookie("/cached"), QByteArray("kept=yes"));
    }

    void handOffOpensTheGameAndHidesTheLauncher()
    {
        const QString game = QStringLiteral("http://%1/playgame_1.html?server=5").arg(QLatin1String(BuildSettings::GameHost));
        launcherChild<QLineEdit>("addressEdit")->setText(QStringLiteral("client://loadgame|") + game);
        m_launcher->goToAddress();
        // Runs after endServerLifetime, so the command server is already down at hand-off.
        QTRY_VERIFY_WITH_TIMEOUT(m_game->isVisible(), 30000);
        QVERIFY(!m_launcher->isVisible());
        QVERIFY(m_game->isGameLoaded());
        QTRY_COMPARE_WITH_TIMEOUT(m_game->findChild<WebBrowser*>("browser")->location(), game, 30000);
        // The launcher's browser is left on the blank page.
        QTRY_COMPARE_WITH_TIMEOUT(launcherChild<WebBrowser>("browser")->location(), QStringLiteral("about:blank"), 30000);
    }

    void closeButtonStopsTheTimerAndCloses()
    {
        // The hand-off hid the launcher; showing it again lets the check below prove that closing
        // hid it.
        m_launcher->show();
        QTest::mouseClick(launcherChild<PictureButton>("closeButton"), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!launcherChild<QTimer>("serverLifetimeTimer")->isActive());
        QVERIFY(!m_launcher->isVisible());
    }

    void cleanupTestCase()
    {
        // All windows are destroyed before the profile is released; m_launcher and m_game point at
        // freed windows from here on.
        m_windows.reset();
        BrowserProfile::release();
    }

private:
    template <class Control>
    Control* launcherChild(const char* name) const
    {
        // findChild searches all descendants, so controls nested in panels are found.
        auto* control = m_launcher->findChild<Control*>(QLatin1String(name));
        if (!control)
            qFatal("the launcher has no control named %s", name);
        return control;
    }

    static qint64 folderSize(const QString& folder)
    {
        qint64 size = 0;
        // Walks subfolders and sums only file sizes; a missing folder yields 0.
        QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            size += QFileInfo(files.next()).size();
        return size;
    }

    std::unique_ptr<ProgramWindows> m_windows;
    LauncherWindow* m_launcher = nullptr;
    GameWindow* m_game = nullptr;
    // Addresses the replaced link opener received, in order; the link test clears it before each
    // click.
    QStringList m_opened;
    QString m_editAfterStart;
};

TAVOREN_BROWSER_TEST_MAIN(LauncherWindowTest)

#include "LauncherWindowTest.moc"
