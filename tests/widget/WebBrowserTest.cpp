/*
 * Drives WebBrowser against the real engine with pages served by the PageServer member. Each test
 * creates a shown 400x300 browser and records every navigated signal, whose first argument
 * addresses() turns into an ordered list. Most checks wait, with a 20-second limit, for an
 * expected address to show up in that list. Other tests replace the DesktopLinks opener and the
 * PageDialogs answerer with lambdas that record what pages ask for. Others kill the renderer
 * process to follow crash recovery, or release the page and check that its renderer ends and comes
 * back on the next navigation. The server lives as long as the test object, so its request counts
 * add up across tests.
 */
#include "BrowserTestMain.h"
#include "PageServer.h"
#include "browser/BrowserProfile.h"
#include "browser/WebBrowser.h"
#include "platform/DesktopLinks.h"
#include "platform/PageDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

#include <signal.h>

// The browser binding with the real engine, on pages from a loopback server.
class WebBrowserTest final : public QObject {
    Q_OBJECT

private slots:

    void init()
    {
        // A fresh browser per test; it is shown so the engine renders and the pages' scripts run
        // as in a window.
        browser = std::make_unique<WebBrowser>();
        browser->resize(400, 300);
        browser->show();
        // The spy starts right after show, so addresses() holds only this test's navigations.
        completed = std::make_unique<QSignalSpy>(browser.get(), &WebBrowser::navigated);
    }

    void cleanup()
    {
        // The spy goes first, because it watches the browser that is destroyed next.
        completed.reset();
        browser.reset();
    }

    // top.html embeds frame.html: navigated reports top first and later the frame, there are at
    // least two document loads, and location and title stay those of the top document.
    void reportsTheTopDocumentAndEachFrame()
    {
        QSignalSpy documents(browser.get(), &WebBrowser::documentLoaded);
        const QString top = url(QStringLiteral("top.html"));
        browser->navigate(top);
        QTRY_VERIFY_WITH_TIMEOUT(addresses().contains(url(QStringLiteral("frame.html"))), 20000);
        QCOMPARE(addresses().first(), top);
        QTRY_VERIFY_WITH_TIMEOUT(documents.count() >= 2, 20000);
        QCOMPARE(browser->location(), top);
        QTRY_COMPARE_WITH_TIMEOUT(browser->title(), QStringLiteral("Top page"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!browser->isBusy(), 20000);
    }

    void reportsThePagesHandOffTextExactly_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("reported");
        // The text must come back exactly, pipe and query included, whether set by script on the
        // top document or as an iframe's src.
        QTest::newRow("script assignment") << QStringLiteral("hand-off.html")
                                           << QStringLiteral("client://loadgame|http://game.example/playgame_1.html?a=1&b=2");
        QTest::newRow("frame") << QStringLiteral("frame-hand-off.html")
                               << QStringLiteral("client://loadgame|http://game.example/f");
    }

    void reportsThePagesHandOffTextExactly()
    {
        QFETCH(QString, page);
        QFETCH(QString, reported);
        browser->navigate(url(page));
        QTRY_VERIFY_WITH_TIMEOUT(addresses().contains(reported), 20000);
    }

    void hostNavigationToTextTheEngineCannotHoldCompletesWithThatText()
    {
        const QString handOff = QStringLiteral("client://loadgame|http://game.example/playgame_2.html");
        browser->navigate(handOff);
        // The list must hold exactly this one address, and location returns the same text.
        QTRY_COMPARE_WITH_TIMEOUT(addresses(), QStringList{handOff}, 20000);
        QCOMPARE(browser->location(), handOff);
    }

    void blankPageCompletesBeforeWhatIsAskedAfterIt()
    {
        browser->navigate(QStringLiteral("about:blank"));
        browser->navigate(url(QStringLiteral("frame.html")));
        // Both navigations are reported, in the order they were asked for.
        QTRY_COMPARE_WITH_TIMEOUT(addresses(), (QStringList{QStringLiteral("about:blank"), url(QStringLiteral("frame.html"))}), 20000);
    }

    void stopLeavesAPendingBlankPageToComplete()
    {
        browser->navigate(url(QStringLiteral("top.html")));
        QTRY_VERIFY_WITH_TIMEOUT(addresses().contains(url(QStringLiteral("top.html"))), 20000);
        browser->navigate(QStringLiteral("about:blank"));
        // Stopping right after asking for about:blank still ends there.
        browser->stop();
        QTRY_COMPARE_WITH_TIMEOUT(browser->location(), QStringLiteral("about:blank"), 20000);
    }

    void scriptsRunInTheCurrentDocument()
    {
        // The test waits until the page is reported, so the script runs in that document.
        browser->navigate(url(QStringLiteral("frame.html")));
        QTRY_VERIFY_WITH_TIMEOUT(!addresses().isEmpty(), 20000);
        // The title is read when a document finishes loading: a frame added after the change brings it.
        browser->runScript(QStringLiteral("document.title = 'Changed';"
                                          "var f = document.createElement('iframe'); f.src = '%1';"
                                          "document.body.appendChild(f);").arg(url(QStringLiteral("frame.html"))));
        QTRY_COMPARE_WITH_TIMEOUT(browser->title(), QStringLiteral("Changed"), 20000);
    }

    // QtTest calls this once after all tests, whatever its place among the slots.
    void cleanupTestCase()
    {
        BrowserProfile::release();
    }

    void newWindowsOpenOnlyWebAddressesInTheDesktopBrowser()
    {
        QStringList opened;
        // Only the http and https addresses reach the opener, in this order; the file, client and
        // javascript window.open calls do not.
        DesktopLinks::setOpener([&](const QString& address) { opened << address; });
        browser->navigate(url(QStringLiteral("opener.html")));
        QTRY_COMPARE_WITH_TIMEOUT(opened, QStringList({QStringLiteral("http://example.invalid/top-up?a=1"),
                                                       QStringLiteral("https://example.invalid/link")}),
                                  20000);
        // Cleared before the lambda's captured list goes out of scope.
        DesktopLinks::setOpener({});
        // No second engine window came of it.
        for (QWidget* window : QApplication::topLevelWidgets())
            QVERIFY2(window == browser.get() || !window->isVisible(), qPrintable(window->objectName()));
    }

    void pageDialogsAreOursWithThePagesAnswers()
    {
        QStringList asked;
        PageDialogs::setAnswerer([&](PageDialogs::Kind kind, const QString& title, const QString& text,
                                     const QString& defaultText) -> std::optional<QString> {
            // Each dialog is recorded as kind, title, text and default; the expected list gives
            // alert 0, confirm 1 and prompt 2.
            asked << QStringLiteral("%1|%2|%3|%4").arg(int(kind)).arg(title, text, defaultText);
            if (kind == PageDialogs::Kind::Prompt)
                return text == QLatin1String("name?") ? std::optional<QString>(QStringLiteral("塔 & <b>")) : std::nullopt;
            // Alerts and confirms get an empty string, yet the page's confirm reads true.
            return QString();
        });
        browser->navigate(url(QStringLiteral("dialogs.html")));
        // The name parameter is the prompt's answer as the page's encodeURIComponent writes it.
        const QString result = url(QStringLiteral("result")) + QStringLiteral("?confirm=true&name=%E5%A1%94%20%26%20%3Cb%3E&none=null");
        QTRY_VERIFY_WITH_TIMEOUT(addresses().contains(result), 20000);
        PageDialogs::setAnswerer({});
        // The dialog title is the page's own title.
        QCOMPARE(asked, QStringList({"0|龙城|hello|", "1|龙城|sure?|", "2|龙城|name?|guest", "2|龙城|again?|"}));
    }

    void gamePagesPlaySoundAndUseTheClipboardUnasked()
    {
        browser->navigate(url(QStringLiteral("autoplay.html")));
        // The page reports playing without any user gesture.
        QTRY_VERIFY_WITH_TIMEOUT(addresses().contains(url(QStringLiteral("result")) + QStringLiteral("?playing")), 20000);
        // The window is activated and focused before the clipboard page loads.
        browser->activateWindow();
        browser->setFocus();
        browser->navigate(url(QStringLiteral("clipboard.html")));
        // Exactly one clipboard result must come, and it must be the success address.
        QTRY_VERIFY_WITH_TIMEOUT(addresses().filter(QStringLiteral("/result?clipboard")).size() == 1, 20000);
        QCOMPARE(addresses().filter(QStringLiteral("/result?clipboard")).first(),
                 url(QStringLiteral("result")) + QStringLiteral("?clipboard=written"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("塔沃伦"));
    }

    void aDeadPageComesBackOnceThenThePlayerIsAskedToReload()
    {
        const QString game = url(QStringLiteral("game.html"));
        QSignalSpy documents(browser.get(), &WebBrowser::documentLoaded);
        browser->navigate(game);
        QTRY_COMPARE_WITH_TIMEOUT(documents.count(), 1, 20000);

        // After one kill the browser reloads the page by itself: a second load, a second request,
        // and no crash notice.
        killRenderer();
        QTRY_COMPARE_WITH_TIMEOUT(documents.count(), 2, 20000);
        QCOMPARE(server.requestCount("/game.html"), 2);
        QCOMPARE(browser->location(), game);
        QVERIFY(!crashNotice());

        // Dying again soon after, it stays down until the player says.
        killRenderer();
        QTRY_VERIFY_WITH_TIMEOUT(crashNotice() && crashNotice()->isVisible(), 20000);
        QCOMPARE(server.requestCount("/game.html"), 2);
        QVERIFY(!browser->findChild<QWebEngineView*>()->isVisible());

        // Clicking reloadButton loads the page a third time and swaps the notice back for the
        // view.
        QTest::mouseClick(crashNotice()->findChild<QPushButton*>(QStringLiteral("reloadButton")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(documents.count(), 3, 20000);
        QCOMPARE(server.requestCount("/game.html"), 3);
        QVERIFY(!crashNotice()->isVisible());
        QVERIFY(browser->findChild<QWebEngineView*>()->isVisible());
    }

    void aReleasedPageGivesUpItsRendererAndComesBackOnTheNextNavigation()
    {
        const QString game = url(QStringLiteral("game.html"));
        // Counts add up across tests, so this test measures from its own starting count.
        const int requested = server.requestCount("/game.html");
        QSignalSpy documents(browser.get(), &WebBrowser::documentLoaded);
        browser->navigate(game);
        QTRY_COMPARE_WITH_TIMEOUT(documents.count(), 1, 20000);
        QWebEnginePage* page = browser->findChild<QWebEngineView*>()->page();
        // The renderer's process id is only valid once it is positive.
        QTRY_VERIFY_WITH_TIMEOUT(page->renderProcessPid() > 0, 20000);
        const pid_t renderer = pid_t(page->renderProcessPid());

        // As the game window does on the way back to the portal.
        browser->navigate(QStringLiteral("about:blank"));
        browser->hide();
        // The blank navigation, the hide and the release come in this order before the page is
        // expected to be discarded.
        browser->releasePage();
        QTRY_COMPARE_WITH_TIMEOUT(page->lifecycleState(), QWebEnginePage::LifecycleState::Discarded, 20000);
        // kill with signal 0 sends nothing and fails once the renderer process no longer exists.
        QTRY_VERIFY_WITH_TIMEOUT(::kill(renderer, 0) != 0, 20000);
        QCOMPARE(browser->location(), QStringLiteral("about:blank"));

        browser->show();
        browser->navigate(game);
        QTRY_VERIFY_WITH_TIMEOUT(documents.count() >= 2 && browser->location() == game, 20000);
        // The server sees the game page twice in this test, so the page is fetched again after
        // coming back.
        QCOMPARE(server.requestCount("/game.html"), requested + 2);
        // The same page object returns to Active rather than being replaced.
        QCOMPARE(page->lifecycleState(), QWebEnginePage::LifecycleState::Active);
    }

private:
    QWidget* crashNotice() const
    {
        // Null while the browser has no child of this name, which is still the case after the
        // first automatic recovery.
        return browser->findChild<QWidget*>(QStringLiteral("crashNotice"));
    }

    // Kills the page's renderer process as the system would when out of memory.
    void killRenderer()
    {
        QWebEnginePage* page = browser->findChild<QWebEngineView*>()->page();
        // Waits for a live renderer before sending SIGKILL, which a process cannot catch; kill
        // returns 0 on success.
        QTRY_VERIFY_WITH_TIMEOUT(page->renderProcessPid() > 0, 20000);
        QCOMPARE(::kill(pid_t(page->renderProcessPid()), SIGKILL), 0);
    }

    static QByteArray silentWave()
    {
        // One second of 8-bit mono silence at 8 kHz.
        QByteArray wave("RIFF");
        // Writes v low byte first, as the RIFF format needs.
        const auto add32 = [&](quint32 v) { for (int i = 0; i < 4; ++i) wave += char((v >> (8 * i)) & 0xff); };
        const auto add16 = [&](quint16 v) { wave += char(v & 0xff); wave += char(v >> 8); };
        // The RIFF size counts everything after it: 36 header bytes plus 8000 data bytes.
        add32(36 + 8000);
        wave += "WAVEfmt ";
        // fmt chunk: length 16, format 1 (PCM), 1 channel, 8000 samples per second, 8000 bytes per
        // second, 1-byte blocks, 8 bits per sample.
        add32(16);
        add16(1);
        add16(1);
        add32(8000);
        add32(8000);
        add16(1);
        add16(8);
        wave += "data";
        add32(8000);
        // 8000 one-byte samples make one second; 0x80 is the midpoint of unsigned 8-bit samples,
        // which is silence.
        wave += QByteArray(8000, char(0x80));
        return wave;
    }

    QString url(const QString& name) const
    {
        // A leading slash is added: url("top.html") asks the server for "/top.html".
        return QString::fromLatin1(server.url("/" + name.toLatin1()));
    }

    QStringList addresses() const
    {
        QStringList addresses;
        // The first argument of each navigated emission, in the order they came.
        for (const QList<QVariant>& signal : *completed)
            addresses << signal.at(0).toString();
        return addresses;
    }

    // Maps each path to the body served for it; clipboard.html and dialogs.html declare UTF-8 so
    // their text reaches the page intact.
    PageServer server{{
        {"/game.html", "<html><head><title>Game</title></head><body>game</body></html>"},
        {"/frame.html", "<html><head><title>Frame</title></head><body>frame</body></html>"},
        {"/top.html", "<html><head><title>Top page</title></head><body><iframe src='frame.html'></iframe></body></html>"},
        {"/hand-off.html", "<html><body><script>"
                           "location.href = 'client://loadgame|http://game.example/playgame_1.html?a=1&b=2';"
                           "</script></body></html>"},
        {"/opener.html", "<html><body><a id='a' href='https://example.invalid/link' target='_blank'>x</a><script>"
                         "window.open('file:///etc/passwd');"
                         "window.open('client://loadgame|http://game.example/x');"
                         "window.open('javascript:alert(1)');"
                         "window.open('http://example.invalid/top-up?a=1');"
                         "document.getElementById('a').click();"
                         "</script></body></html>"},
        {"/autoplay.html", "<html><body><audio id='music' autoplay loop src='/music.wav'></audio><script>"
                           "document.getElementById('music').addEventListener('playing', function () {"
                           "  location.href = '/result?playing'; });"
                           "</script></body></html>"},
        {"/music.wav", silentWave()},
        {"/clipboard.html", "<html><head><meta charset='utf-8'></head><body><script>"
                            "navigator.clipboard.writeText('塔沃伦').then("
                            "  function () { location.href = '/result?clipboard=written'; },"
                            "  function (e) { location.href = '/result?clipboard=' + e.name; });"
                            "</script></body></html>"},
        {"/dialogs.html", "<html><head><meta charset='utf-8'><title>龙城</title></head><body><script>"
                          "addEventListener('load', function () { setTimeout(function () {"
                          "  alert('hello');"
                          "  var sure = confirm('sure?');"
                          "  var name = prompt('name?', 'guest');"
                          "  var none = prompt('again?');"
                          "  location.href = '/result?confirm=' + sure + '&name=' + encodeURIComponent(name)"
                          "                  + '&none=' + none;"
                          "}, 100); });"
                          "</script></body></html>"},
        {"/frame-hand-off.html", "<html><body><iframe id='f'></iframe><script>"
                                 "document.getElementById('f').src = 'client://loadgame|http://game.example/f';"
                                 "</script></body></html>"},
    }};
    // Created in init and destroyed in cleanup; the spy in the next member watches it.
    std::unique_ptr<WebBrowser> browser;
    std::unique_ptr<QSignalSpy> completed;
};

TAVOREN_BROWSER_TEST_MAIN(WebBrowserTest)

#include "WebBrowserTest.moc"
