#include "PageServer.h"
#include "app/BrowserProfile.h"
#include "app/WebBrowser.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The browser binding with the real engine, on pages from a loopback server.
class WebBrowserTest final : public QObject {
    Q_OBJECT

private slots:

    void init()
    {
        browser = std::make_unique<WebBrowser>();
        browser->resize(400, 300);
        browser->show();
        completed = std::make_unique<QSignalSpy>(browser.get(), &WebBrowser::NavigateComplete2);
    }

    void cleanup()
    {
        completed.reset();
        browser.reset();
    }

    void reportsTheTopDocumentAndEachFrame()
    {
        QSignalSpy documents(browser.get(), &WebBrowser::DocumentComplete);
        const QString top = Url(QStringLiteral("top.html"));
        browser->Navigate(top);
        QTRY_VERIFY_WITH_TIMEOUT(Addresses().contains(Url(QStringLiteral("frame.html"))), 20000);
        QCOMPARE(Addresses().first(), top);
        QTRY_VERIFY_WITH_TIMEOUT(documents.count() >= 2, 20000);
        QCOMPARE(browser->LocationURL(), top);
        QTRY_COMPARE_WITH_TIMEOUT(browser->Title(), QStringLiteral("Top page"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!browser->Busy(), 20000);
    }

    void reportsThePagesHandOffTextExactly_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("reported");
        QTest::newRow("script assignment") << QStringLiteral("hand-off.html")
                                           << QStringLiteral("client://loadgame|http://game.example/playgame_1.html?a=1&b=2");
        QTest::newRow("frame") << QStringLiteral("frame-hand-off.html")
                               << QStringLiteral("client://loadgame|http://game.example/f");
    }

    void reportsThePagesHandOffTextExactly()
    {
        QFETCH(QString, page);
        QFETCH(QString, reported);
        browser->Navigate(Url(page));
        QTRY_VERIFY_WITH_TIMEOUT(Addresses().contains(reported), 20000);
    }

    void hostNavigationToTextTheEngineCannotHoldCompletesWithThatText()
    {
        const QString handOff = QStringLiteral("client://loadgame|http://game.example/playgame_2.html");
        browser->Navigate(handOff);
        QTRY_COMPARE_WITH_TIMEOUT(Addresses(), QStringList{handOff}, 20000);
        QCOMPARE(browser->LocationURL(), handOff);
    }

    void blankPageCompletesBeforeWhatIsAskedAfterIt()
    {
        browser->Navigate(QStringLiteral("about:blank"));
        browser->Navigate(Url(QStringLiteral("frame.html")));
        QTRY_COMPARE_WITH_TIMEOUT(Addresses(), (QStringList{QStringLiteral("about:blank"), Url(QStringLiteral("frame.html"))}), 20000);
    }

    void stopLeavesAPendingBlankPageToComplete()
    {
        browser->Navigate(Url(QStringLiteral("top.html")));
        QTRY_VERIFY_WITH_TIMEOUT(Addresses().contains(Url(QStringLiteral("top.html"))), 20000);
        browser->Navigate(QStringLiteral("about:blank"));
        browser->Stop();
        QTRY_COMPARE_WITH_TIMEOUT(browser->LocationURL(), QStringLiteral("about:blank"), 20000);
    }

    void scriptsRunInTheCurrentDocument()
    {
        browser->Navigate(Url(QStringLiteral("frame.html")));
        QTRY_VERIFY_WITH_TIMEOUT(!Addresses().isEmpty(), 20000);
        browser->ExecScript(QStringLiteral("document.title = 'Changed';"));
        QTRY_COMPARE_WITH_TIMEOUT(browser->Title(), QStringLiteral("Changed"), 20000);
    }

    void cleanupTestCase()
    {
        BrowserProfile::Release();
    }

private:
    QString Url(const QString& name) const
    {
        return QString::fromLatin1(server.Url("/" + name.toLatin1()));
    }

    QStringList Addresses() const
    {
        QStringList addresses;
        for (const QList<QVariant>& signal : *completed)
            addresses << signal.at(0).toString();
        return addresses;
    }

    PageServer server{{
        {"/frame.html", "<html><head><title>Frame</title></head><body>frame</body></html>"},
        {"/top.html", "<html><head><title>Top page</title></head><body><iframe src='frame.html'></iframe></body></html>"},
        {"/hand-off.html", "<html><body><script>"
                           "location.href = 'client://loadgame|http://game.example/playgame_1.html?a=1&b=2';"
                           "</script></body></html>"},
        {"/frame-hand-off.html", "<html><body><iframe id='f'></iframe><script>"
                                 "document.getElementById('f').src = 'client://loadgame|http://game.example/f';"
                                 "</script></body></html>"},
    }};
    std::unique_ptr<WebBrowser> browser;
    std::unique_ptr<QSignalSpy> completed;
};

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    BrowserProfile::RegisterSchemes();
    QApplication app(argc, argv);
    WebBrowserTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WebBrowserTest.moc"
