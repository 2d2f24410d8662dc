/*
 * Widget tests for the game window, driven the way the launcher hands a game over: openGame emits
 * the launcher's gameRequested with an address on a local PageServer. The slots share one
 * ProgramWindows built in initTestCase and run in the order declared, so later slots rely on the
 * state earlier ones leave behind. The game's server on port 10803 stays up from the first
 * opening, and the closing slots come last because answering yes stops that server. MessageBox
 * questions never show a dialog: they are answered from m_answer and logged in m_questions.
 */
#include "BrowserTestMain.h"
#include "EventRecorder.h"
#include "Loopback.h"
#include "PageServer.h"

#include "app/ProgramWindows.h"
#include "browser/BrowserProfile.h"
#include "browser/WebBrowser.h"
#include "command/CommandServer.h"
#include "game/CountdownWindow.h"
#include "game/GameWindow.h"
#include "launcher/LauncherWindow.h"
#include "platform/BuildSettings.h"
#include "platform/MessageBox.h"
#include "platform/TrayIcon.h"
#include "rules/SizeModeRules.h"
#include "widgets/PictureButton.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <stdexcept>

namespace {

// The script changes the title 200 ms after the page's own load has finished, so it is the load of
// the late frame that gives the window a chance to read "cleared".
const QByteArray FramedPage = R"(<!doctype html><html><head><title>龙城 - 七区</title></head>
<body style="border: 7px solid red; margin: 0">
<iframe src="/frame"></iframe>
<script>
  // Once loaded, the page tells in its title whether its border was cleared,
  // then adds a frame whose load makes the window read the title again.
  addEventListener("load", function () {
    setTimeout(function () {
      document.title = document.body.style.borderWidth === "" ? "cleared" : "kept";
      var late = document.createElement("iframe");
      late.src = "/frame?late";
      document.body.appendChild(late);
    }, 200);
  });
</script></body></html>)";
// This frame has a title of its own, which the label must never take instead of the top document's
// title.
const QByteArray FramePage = "<!doctype html><html><head><title>a frame</title></head><body>frame</body></html>";
// A page with no title, used to check that the label empties rather than keeping the previous
// title.
const QByteArray UntitledPage = "<!doctype html><html><body>no title</body></html>";

// Scales both sides with SizeModeRules::scaled and centres each axis in the work area with
// centredStart, so the expected value follows whatever those rules give for the current screen.
QRect normalGeometry(const QRect& workArea)
{
    const int width = SizeModeRules::scaled(workArea.width());
    const int height = SizeModeRules::scaled(workArea.height());
    return {SizeModeRules::centredStart(workArea.left(), workArea.width(), width),
            SizeModeRules::centredStart(workArea.top(), workArea.height(), height), width, height};
}

}

class GameWindowTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Each question is logged as "title|text" and answered with m_answer, so the closing slots
        // can both steer the confirmation and check its wording.
        MessageBox::setAnswerer([this](const QString& text, const QString& title) {
            m_questions << title + QLatin1Char('|') + text;
            return m_answer;
        });
        // This callback stands in for ending the program. Counting its calls lets the closing
        // slots check that the end is asked for exactly once, or not at all.
        m_windows = std::make_unique<ProgramWindows>([this] { ++m_endRequests; });
        m_launcher = &m_windows->launcher();
        m_game = &m_windows->game();
        // Looked up by object name under the game window. child stops the run with qFatal if the
        // name is missing.
        m_browser = child<WebBrowser>("browser");
        m_tray = m_game->findChild<TrayIcon*>(QStringLiteral("trayIcon"));
        QVERIFY(m_tray);
        m_launcher->show();
    }

    // Runs before any opening. The window already exists, but it is hidden, not loaded, frameless
    // and at the normal centred size, and its title label holds seven spaces rather than nothing.
    void createdHiddenAtTheNormalSize()
    {
        QVERIFY(!m_game->isVisible());
        QVERIFY(!m_game->isGameLoaded());
        QVERIFY(!m_game->isFullSize());
        QVERIFY(m_game->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(m_game->windowTitle(), QStringLiteral("Tavoren"));
        QCOMPARE(m_game->geometry(), normalGeometry(m_game->workArea()));
        QCOMPARE(child<QLabel>("titleLabel")->text(), QStringLiteral("       "));
    }

    // The rows run one after another on the same window, so "normal again" checks that a plain
    // address after a full-size one brings the normal size back. The rows also show a
    // case-sensitive search for windowsize=max anywhere in the query: "windowsize=maximal" inside
    // another parameter's value counts, but "WindowSize=max" does not.
    void openingTakesTheSizeTheAddressAsksFor_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("full");
        QTest::newRow("plain") << "?server=1" << false;
        QTest::newRow("full size") << "?server=1&windowsize=max" << true;
        QTest::newRow("anywhere in the text") << "?a=windowsize=maximal" << true;
        QTest::newRow("capitals do not count") << "?server=1&WindowSize=max" << false;
        QTest::newRow("normal again") << "?server=2" << false;
    }

    void openingTakesTheSizeTheAddressAsksFor()
    {
        QFETCH(QString, query);
        QFETCH(bool, full);
        openGame("/game" + query.toUtf8());
        QVERIFY(m_game->isGameLoaded());
        QVERIFY(m_tray->isVisible());
        QCOMPARE(m_game->isFullSize(), full);
        QCOMPARE(m_game->geometry(), full ? m_game->workArea() : normalGeometry(m_game->workArea()));
        // A second opening keeps the server that already listens.
        QCOMPARE(m_game->serverPort(), 10803);
        QVERIFY(isListening(10803));
    }

    void layoutFollowsTheWindowSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("bounds");
        // In the window's own coordinates, for a window of inner width w and height h.
        const int w = m_game->width();
        const int h = m_game->height();
        QTest::newRow("title bar") << "titleBar" << QRect(2, 2, w - 4, 45);
        QTest::newRow("title background") << "titleBackground" << QRect(2, 2, w - 4 - 422, 45);
        QTest::newRow("logo") << "logo" << QRect(2, 2, 110, 45);
        QTest::newRow("badge") << "badge" << QRect(76, 4, 101, 45);
        // The strip is 422 wide and ends 2 pixels from the right edge. The buttons are placed at
        // offsets from its left, so close starts at w - 2 - 422 + 358 = w - 66.
        QTest::newRow("button strip") << "buttonStrip" << QRect(w - 2 - 422, 2, 422, 45);
        QTest::newRow("strip background") << "buttonStripBackground" << QRect(w - 2 - 422, 2, 422, 45);
        QTest::newRow("close") << "closeButton" << QRect(w - 2 - 422 + 358, 4, 57, 24);
        QTest::newRow("size") << "sizeButton" << QRect(w - 2 - 422 + 329, 4, 29, 24);
        QTest::newRow("minimise") << "minimizeButton" << QRect(w - 2 - 422 + 300, 4, 29, 24);
        QTest::newRow("hide") << "hideButton" << QRect(w - 2 - 422 + 170, 20, 81, 24);
        QTest::newRow("refresh") << "refreshButton" << QRect(w - 2 - 422 + 85, 20, 81, 24);
        QTest::newRow("back") << "backButton" << QRect(w - 2 - 422, 20, 81, 24);
        QTest::newRow("browser panel") << "browserPanel" << QRect(2, 47, w - 4, h - 49);
        // The browser is not held inside the panel's bounds. It starts at x 0 and y 45 and ends at
        // 0 + w + 2 and 45 + h - 43, which is 2 pixels past the window's right and bottom edges,
        // while the panel stops 2 pixels short of them.
        QTest::newRow("browser") << "browser" << QRect(0, 45, w + 2, h - 43);
    }

    void layoutFollowsTheWindowSize()
    {
        QFETCH(QString, name);
        QFETCH(QRect, bounds);
        auto* part = m_game->findChild<QWidget*>(name);
        QVERIFY(part);
        // mapTo gives each part's origin relative to the game window whatever its chain of
        // parents, so every row compares window coordinates.
        QCOMPARE(QRect(part->mapTo(m_game, QPoint(0, 0)), part->size()), bounds);
    }

    void titleStandsAtItsPlaceOnWhite()
    {
        auto* title = child<QLabel>("titleLabel");
        QCOMPARE(title->pos(), QPoint(383, 9));
        QCOMPARE(title->height(), 23);
        QCOMPARE(title->font().pixelSize(), 17);
        QVERIFY(title->font().bold());
        QCOMPARE(title->palette().color(QPalette::Window), QColor(Qt::white));
    }

    void pageLoadedSetsTheTopTitleForEveryFrameAndClearsTheBorder()
    {
        openGame("/framed");
        // Each completed frame rewrites the title with the top document's.
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("titleLabel")->text(), QStringLiteral("cleared"), 30000);
        QVERIFY(m_browser->isVisible());
        // Focus may be on the browser itself or on a widget inside it; either one passes.
        QVERIFY(m_browser->hasFocus() || m_browser->isAncestorOf(QApplication::focusWidget()));
        // A page without a title must empty the label.
        openGame("/untitled");
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("titleLabel")->text(), QString(), 30000);
    }

    void refreshRuleSparesTheBlankPageButTheButtonDoesNot()
    {
        openGame("/game");
        // Waiting for the game address and for an idle browser makes the refresh below the only
        // new request for /game.
        QTRY_COMPARE_WITH_TIMEOUT(m_browser->location(), QString::fromUtf8(m_pages->url("/game")), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(m_browser->isBusy(), false, 30000);
        const int before = m_pages->requestCount("/game");
        m_game->refreshGame();
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->requestCount("/game"), before + 1, 30000);

        // On about:blank, refreshGame gives no navigation, while the refresh button still reloads.
        m_browser->navigate(QStringLiteral("about:blank"));
        QTRY_COMPARE_WITH_TIMEOUT(m_browser->location(), QStringLiteral("about:blank"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(m_browser->isBusy(), false, 30000);
        // The spy is made only after about:blank has settled, so it counts navigations from here
        // on.
        QSignalSpy loads(m_browser, &WebBrowser::navigated);
        m_game->refreshGame();
        // A fixed wait, because QTRY cannot wait for a load that never happens.
        QTest::qWait(300);
        QCOMPARE(loads.count(), 0);
        click("refreshButton");
        QTRY_VERIFY_WITH_TIMEOUT(loads.count() > 0, 30000);
    }

    void titleBarDoubleClickTogglesTheSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("toggles");
        // Double-clicks on the title areas toggle the size; those on the logo and the badge do
        // not.
        QTest::newRow("title background") << "titleBackground" << true;
        QTest::newRow("strip background") << "buttonStripBackground" << true;
        QTest::newRow("title") << "titleLabel" << true;
        QTest::newRow("logo") << "logo" << false;
        QTest::newRow("badge") << "badge" << false;
    }

    void titleBarDoubleClickTogglesTheSize()
    {
        QFETCH(QString, name);
        QFETCH(bool, toggles);
        openGame("/game");
        // The geometry before the first double-click is the reference that two toggles must
        // restore exactly.
        const QRect normal = m_game->geometry();
        auto* part = m_game->findChild<QWidget*>(name);
        QTest::mouseDClick(part, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(m_game->isFullSize(), toggles);
        QCOMPARE(m_game->geometry(), toggles ? m_game->workArea() : normal);
        // Twice gives back exactly the same normal size and place.
        QTest::mouseDClick(part, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!m_game->isFullSize());
        QCOMPARE(m_game->geometry(), normal);
        // A right-button double-click changes nothing.
        QTest::mouseDClick(part, Qt::RightButton, {}, QPoint(5, 5));
        QVERIFY(!m_game->isFullSize());
    }

    void sizeButtonTogglesAndOtherModesOnlyFitTheBrowser()
    {
        openGame("/game");
        click("sizeButton");
        QVERIFY(m_game->isFullSize());
        QCOMPARE(m_game->geometry(), m_game->workArea());
        // Applying modes 3 and -1 while at full size keeps both the flag and the work-area
        // geometry. Only the size button goes back to normal.
        for (int mode : {3, -1}) {
            m_game->applySizeMode(mode);
            QVERIFY(m_game->isFullSize());
            QCOMPARE(m_game->geometry(), m_game->workArea());
        }
        click("sizeButton");
        QCOMPARE(m_game->geometry(), normalGeometry(m_game->workArea()));
    }

    void hidingToTheTrayAndBack()
    {
        openGame("/game");
        QSignalSpy balloons(m_tray, &TrayIcon::balloonShown);
        // Set before hiding, so the third argument of the balloon is expected to carry it.
        m_tray->setBalloonIcon(TrayIcon::BalloonIcon::Critical);
        click("hideButton");
        QVERIFY(!m_game->isVisible());
        QCOMPARE(balloons.count(), 1);
        QCOMPARE(balloons[0][0].toString(), QStringLiteral("游戏已经最小化"));
        QCOMPARE(balloons[0][1].toString(), QStringLiteral("恢复请双击右下角游戏图标。"));
        // The icon kind is the one set last.
        QCOMPARE(balloons[0][2].value<TrayIcon::BalloonIcon>(), TrayIcon::BalloonIcon::Critical);
        QVERIFY(m_tray->isVisible());
        // Already hidden: nothing, no balloon.
        m_game->hideToTray();
        QCOMPARE(balloons.count(), 1);

        // Emitting the signal directly stands in for a double-click on the tray icon. The window
        // comes back unmaximised, and the icon stays.
        emit m_tray->doubleClicked();
        QVERIFY(m_game->isVisible());
        QVERIFY(!m_game->isMaximized());
        QVERIFY(m_tray->isVisible());
    }

    void minimisedWindowComesBackMaximised()
    {
        openGame("/game");
        click("minimizeButton");
        QVERIFY(m_game->isMinimized());
        emit m_tray->doubleClicked();
        QVERIFY(!m_game->isMinimized());
        // Unlike a window hidden to the tray, a minimised one comes back maximised.
        QVERIFY(m_game->isMaximized());
        // The game's own size mode is a matter apart.
        QVERIFY(!m_game->isFullSize());
        // Brought back to normal so the next slots start from an unmaximised window.
        m_game->showNormal();
    }

    void backButtonReturnsToTheLauncher()
    {
        openGame("/game");
        // Back hides the game and the tray and shows the launcher, whose own browser goes to the
        // portal, while the game's browser is blanked.
        click("backButton");
        QVERIFY(!m_game->isVisible());
        QVERIFY(!m_tray->isVisible());
        QVERIFY(m_launcher->isVisible());
        const QString portal = QStringLiteral("http://%1/").arg(QLatin1String(BuildSettings::PortalHost));
        QTRY_VERIFY_WITH_TIMEOUT(child<WebBrowser>("browser", m_launcher)->location().startsWith(portal), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(m_browser->location(), QStringLiteral("about:blank"), 30000);
        // The game's server, its flag and its size mode stay.
        QVERIFY(isListening(10803));
        QVERIFY(m_game->isGameLoaded());
        // Hidden again so later slots start with only the game window in view.
        m_launcher->hide();
    }

    void frameResizesAndItsTopRowMoves_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("fullSize");
        QTest::addColumn<int>("cursor");
        QTest::newRow("right edge") << "right" << false << int(Qt::SizeHorCursor);
        QTest::newRow("left edge") << "left" << false << int(Qt::SizeHorCursor);
        QTest::newRow("bottom edge") << "bottom" << false << int(Qt::SizeVerCursor);
        // Row 0 in the middle belongs to the caption and keeps the arrow, so the top edge is
        // probed one row down. The top-right corner at row 0 still resizes.
        QTest::newRow("second row from the top") << "top" << false << int(Qt::SizeVerCursor);
        QTest::newRow("bottom-right corner") << "bottom right" << false << int(Qt::SizeFDiagCursor);
        QTest::newRow("top-right corner") << "top right" << false << int(Qt::SizeBDiagCursor);
        QTest::newRow("top row moves") << "caption" << false << int(Qt::ArrowCursor);
        // At full size no edge resizes, so the cursor stays the arrow.
        QTest::newRow("full size: nothing") << "right" << true << int(Qt::ArrowCursor);
    }

    void frameResizesAndItsTopRowMoves()
    {
        QFETCH(QString, where);
        QFETCH(bool, fullSize);
        QFETCH(int, cursor);
        openGame(fullSize ? "/game?windowsize=max" : "/game");
        const int w = m_game->width();
        const int h = m_game->height();
        const QHash<QString, QPoint> points{
            {"right", {w - 1, h / 2}},  {"left", {0, h / 2}},           {"bottom", {w / 2, h - 1}},
            {"top", {w / 2, 1}},        {"bottom right", {w - 2, h - 1}}, {"top right", {w - 1, 0}},
            {"caption", {w / 2, 0}},
        };
        // Start from inside the page, where the frame's cursor never applies.
        m_game->unsetCursor();
        // The move goes to the window handle, so the frame gets it as a hover at that spot and
        // sets the cursor on the game window.
        QTest::mouseMove(m_game->windowHandle(), points.value(where));
        QCOMPARE(int(m_game->cursor().shape()), cursor);
    }

    void gameFilterServesEveryWindow()
    {
        openGame("/game");
        QTRY_COMPARE_WITH_TIMEOUT(m_browser->location(), QString::fromUtf8(m_pages->url("/game")), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(m_browser->isBusy(), false, 30000);
        // What gets past the program's filter reaches the window.
        QWindow* gameWindow = m_game->windowHandle();
        // The recorder lists what the window itself receives. The expected lists below are what
        // the program's filter must let through.
        EventRecorder reaching(gameWindow);
        const QPoint onPage = m_browser->mapTo(m_game, QPoint(50, 50));

        // Ctrl+Shift+N is absent from the expected list, so it must be swallowed. The recorder
        // leaves out the modifier presses themselves.
        QTest::keyClick(gameWindow, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        for (Qt::Key key : {Qt::Key_A, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Backspace, Qt::Key_Left})
            QTest::keyClick(gameWindow, key);
        QCOMPARE(reaching.keys, QList<int>({Qt::Key_A, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Backspace, Qt::Key_Left}));

        // Right clicks are the game's.
        QTest::mousePress(gameWindow, Qt::RightButton, {}, onPage);
        QTest::mouseRelease(gameWindow, Qt::RightButton, {}, onPage);
        // Only the press is recorded, because the recorder does not listen for releases.
        QCOMPARE(reaching.presses, QList<Qt::MouseButton>({Qt::RightButton}));

        const int before = m_pages->requestCount("/game");
        // Ctrl+F5 reloads the game page, counted as one more request for /game.
        QTest::keyClick(gameWindow, Qt::Key_F5, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->requestCount("/game"), before + 1, 30000);

        QTest::keyClick(gameWindow, Qt::Key_F9);
        QVERIFY(!m_game->isVisible());
        // The hide key works from whichever window of the program has the keyboard.
        m_launcher->show();
        // F9 sent to the launcher's window shows the hidden game again, so the key toggles from
        // either window.
        QTest::keyClick(m_launcher->windowHandle(), Qt::Key_F9);
        QVERIFY(m_game->isVisible());
        // Neither the reload key nor the hide key may reach the game window.
        QVERIFY(!reaching.keys.contains(Qt::Key_F5) && !reaching.keys.contains(Qt::Key_F9));
        m_launcher->hide();
    }

    void downloadsStayInTheDownloadFolderAndAreAnnounced()
    {
        const QDir downloads(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
        // The folder is emptied first, so the file count afterwards covers only this run.
        QDir(downloads.path()).removeRecursively();
        QSignalSpy balloons(m_tray, &TrayIcon::balloonShown);
        // The page asks to save the same file twice, 500 ms apart, under a name that climbs out of
        // the folder with ../../.
        openGame("/downloads");
        // Each finished download raises one balloon, so two balloons mean both saves have ended.
        QTRY_COMPARE_WITH_TIMEOUT(balloons.count(), 2, 30000);
        QStringList saved;
        for (const QList<QVariant>& balloon : balloons) {
            QCOMPARE(balloon[0].toString(), QStringLiteral("下载完成"));
            // The balloon text gives the saved path after a fixed prefix, which is removed here to
            // leave only the path.
            saved << balloon[1].toString().remove(QStringLiteral("已保存到 "));
        }
        // Nothing left the folder, nothing was replaced, nothing is hidden.
        const QStringList files = downloads.entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(files.size(), 2);
        for (const QString& path : saved) {
            QCOMPARE(QFileInfo(path).absolutePath(), downloads.absolutePath());
            QVERIFY(!QFileInfo(path).fileName().startsWith(QLatin1Char('.')));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("saved game"));
        }
        // The same suggested name twice still gives two distinct files, so the second save did not
        // overwrite the first.
        QVERIFY(saved[0] != saved[1]);
    }

    void answeringNoChangesNothing()
    {
        openGame("/game");
        // The questions are cleared so that only this click's questions are compared.
        m_answer = false;
        m_questions.clear();
        click("closeButton");
        QCOMPARE(m_questions, QStringList{QStringLiteral("呜呜呜。。。|亲，确定要退出游戏吗？")});
        QVERIFY(m_game->isVisible());
        QVERIFY(m_tray->isVisible());
        QVERIFY(isListening(10803));
        QCOMPARE(m_endRequests, 0);
    }

    void answeringYesClosesInOrderAndEndsTheProgram()
    {
        // Runs right after the No answer, with the game still open.
        m_answer = true;
        click("closeButton");
        QCOMPARE(m_endRequests, 1);
        QVERIFY(!m_game->isVisible());
        QVERIFY(!m_tray->isVisible());
        QVERIFY(!isListening(10803));
        // Answering yes ends the program once and leaves two close ticks pending on their timer.
        QCOMPARE(m_game->closeTicksLeft(), 2);
        // The ticks would bring up the countdown, had the program not ended.
        QVERIFY(child<QTimer>("closeTickTimer")->isActive());
        // Stopped by hand: the end callback here only counts, so without this the ticks would go
        // on to show the countdown in this process.
        child<QTimer>("closeTickTimer")->stop();
        QVERIFY(!m_windows->countdown().isVisible());
    }

    void failingStopLeavesTheCountdownToEndTheProgram()
    {
        openGame("/game");
        m_answer = true;
        m_endRequests = 0;
        // A stop check that throws makes the server's stop fail. The exception leaves click and is
        // caught below.
        command::CommandServer::setStopCheck([] { throw std::runtime_error("the server would not stop"); });
        QString error;
        try {
            click("closeButton");
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        // Cleared at once so later stops use the normal check.
        command::CommandServer::setStopCheck({});
        // The fallback failed too: the error is reported and the program goes on.
        QCOMPARE(error, QStringLiteral("the server would not stop"));
        QCOMPARE(m_endRequests, 0);
        QVERIFY(!m_game->isVisible());
        QVERIFY(!m_tray->isVisible());

        CountdownWindow& countdown = m_windows->countdown();
        auto* closeTicks = child<QTimer>("closeTickTimer");
        QVERIFY(closeTicks->isActive());
        QCOMPARE(closeTicks->interval(), 500);
        // Shortened from 500 ms so the remaining ticks run out quickly. After that the countdown
        // shows and the tick timer stops.
        closeTicks->setInterval(5);
        QTRY_VERIFY(countdown.isVisible());
        QVERIFY(!closeTicks->isActive());
        QCOMPARE(m_game->closeTicksLeft(), 0);

        QVERIFY(countdown.windowFlags() & Qt::WindowStaysOnTopHint);
        // Fixed at the screen's origin at 350 by 133.
        QCOMPARE(countdown.geometry(), QRect(0, 0, 350, 133));
        // Only the pictures and the text are left of the window.
        QVERIFY(!countdown.mask().isEmpty());
        QVERIFY(!countdown.mask().contains(QPoint(340, 125)));
        auto* count = child<QLabel>("countLabel", &countdown);
        QCOMPARE(count->text(), QStringLiteral("5"));
        QCOMPARE(child<QLabel>("messageLabel", &countdown)->text(), QStringLiteral("秒之后自动关闭。"));

        auto* ticks = child<QTimer>("countdownTimer", &countdown);
        QVERIFY(ticks->isActive());
        QCOMPARE(ticks->interval(), 1000);
        QStringList shown;
        // Records the label text on each countdown tick until the end request stops the timer.
        connect(ticks, &QTimer::timeout, this, [&] { shown << count->text(); });
        // Stopping the timer at the end request keeps later ticks out of the list.
        connect(&countdown, &CountdownWindow::programEndRequested, ticks, &QTimer::stop);
        ticks->setInterval(5);
        QTRY_COMPARE(m_endRequests, 1);
        // The eighth tick asks for the end.
        QCOMPARE(shown, QStringList({"7", "6", "5", "4", "3", "2", "1", "1"}));

        // The countdown's own close button asks for the end at once, which raises the count to 2.
        QTest::mouseClick(child<PictureButton>("closeButton", &countdown), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(m_endRequests, 2);
    }

    void cleanupTestCase()
    {
        // Cleared in this order: the answerer, then the windows with their browsers, and only then
        // the shared browser profile.
        MessageBox::setAnswerer({});
        m_windows.reset();
        BrowserProfile::release();
    }

private:
    // Finds a descendant by object name, under the given window or else under the game window. A
    // missing name stops the run with qFatal and the name in the message.
    template <class Part>
    Part* child(const char* name, QWidget* window = nullptr) const
    {
        auto* part = (window ? window : m_game)->findChild<Part*>(QLatin1String(name));
        if (!part)
            qFatal("no part named %s", name);
        return part;
    }

    void click(const char* button)
    {
        // A left click at (5, 5) inside the named PictureButton on the game window.
        QTest::mouseClick(child<PictureButton>(button), Qt::LeftButton, {}, QPoint(5, 5));
    }

    // As the launcher's hand-off asks for it.
    void openGame(const QByteArray& path)
    {
        // The address is the PageServer's full URL for path, so any query string travels with it.
        emit m_launcher->gameRequested(QString::fromUtf8(m_pages->url(path)));
    }

    // Pages are served by path. The server is made with the test object, so it is there before
    // initTestCase runs.
    std::unique_ptr<PageServer> m_pages = std::make_unique<PageServer>(QHash<QByteArray, QByteArray>{
        {"/game", "<!doctype html><title>game</title><canvas></canvas>"},
        {"/framed", FramedPage},
        {"/frame", FramePage},
        {"/untitled", UntitledPage},
        {"/save.txt", "saved game"},
        {"/downloads", "<!doctype html><title>downloads</title><body><script>"
                       "function save(name) { var a = document.createElement('a'); a.href = '/save.txt';"
                       "  a.download = name; document.body.appendChild(a); a.click(); }"
                       "save('../../escaped.txt'); setTimeout(function () { save('../../escaped.txt'); }, 500);"
                       "</script></body>"},
    });
    // Owns every window. The raw pointers below point into it and stay valid until cleanupTestCase
    // resets it.
    std::unique_ptr<ProgramWindows> m_windows;
    LauncherWindow* m_launcher = nullptr;
    GameWindow* m_game = nullptr;
    WebBrowser* m_browser = nullptr;
    TrayIcon* m_tray = nullptr;
    bool m_answer = false;
    QStringList m_questions;
    int m_endRequests = 0;
};

TAVOREN_BROWSER_TEST_MAIN(GameWindowTest)

#include "GameWindowTest.moc"
