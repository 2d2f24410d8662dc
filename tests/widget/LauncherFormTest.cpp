/*
 * Drives the launcher's three forms through Qt Test, checking start-up state, skin and layout, the
 * link buttons, the embedded browser, the command server's lifetime, the hand-off to the game form
 * and closing. Qt Test runs the slots in declaration order. Each slot inherits the window, timer
 * and server state the earlier ones leave, so reordering them changes what they check.
 * initTestCase replaces the desktop link opener with one that records addresses in opened.
 * Listening probes the command server's port from outside.
 */
#include "BuildSettings.h"
#include "MicroEnterForm.h"
#include "MicroGameForm.h"
#include "MicroShowCloseTipForm.h"
#include "Tgraphicbtn.h"
#include "app/BrowserProfile.h"
#include "app/WebBrowser.h"
#include "platform/DesktopLinks.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class LauncherFormTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Installed before any form is built, so every address handed to the opener from then on
        // lands in opened instead of leaving the process.
        DesktopLinks::SetOpener([this](const QString& address) { opened << address; });
        // The new object isn't kept: every later step reaches it through the global Form1, which
        // construction must set, and cleanupTestCase deletes it through that pointer.
        new TForm1;
        // Read before any other step touches the field, so it holds only what construction wrote
        // there.
        editAfterStart = Form1->Edit1->text();
        new TForm2;
        new TForm3;
        Form1->show();
        // Size, mask and mouse checks below need the window to be actually exposed.
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }

    void startsWithSharedState()
    {
        QCOMPARE(ChannelId, BuildSettings::ChannelId);
        QCOMPARE(LauncherServerPort, 3581);
        QCOMPARE(GameServerPort, 10803);
        QCOMPARE(CloseTicksLeft, 2);
        QCOMPARE(CountdownValue, 7);
        QVERIFY(Form1->isVisible());
        QVERIFY(!Form2->isVisible());
        QVERIFY(!Form3->isVisible());
        QVERIFY(Form1->ShortcutName.isEmpty());
    }

    void windowIsFixedBorderlessAndSkinned()
    {
        QVERIFY(Form1->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Tavoren"));
        Form1->resize(800, 500);
        // The 800x500 request is ignored; the form keeps the skin's 1127x621 size.
        QCOMPARE(Form1->size(), QSize(1127, 621));
        // The window's shape follows the skin: see-through pixels are cut away.
        QVERIFY(!Form1->mask().isEmpty());
        QVERIFY(Form1->mask().boundingRect().width() <= 1127);
    }

    void layoutPlacesEveryControl_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("bounds");
        QTest::newRow("skin") << "Image1" << QRect(0, 0, 1127, 621);
        QTest::newRow("version") << "Label1" << QRect(1014, 602, 66, 13);
        QTest::newRow("notice") << "Image2" << QRect(600, 573, 339, 37);
        QTest::newRow("field") << "Edit1" << QRect(128, 587, 329, 21);
        QTest::newRow("go") << "Button1" << QRect(471, 585, 75, 25);
        QTest::newRow("official site") << "GraphicButton0" << QRect(490, 204, 128, 35);
        QTest::newRow("top-up") << "GraphicButton2" << QRect(620, 204, 128, 35);
        QTest::newRow("service") << "GraphicButton3" << QRect(750, 204, 128, 35);
        QTest::newRow("game centre panel") << "Panel4" << QRect(880, 204, 128, 36);
        QTest::newRow("game centre") << "GraphicButton4" << QRect(880, 204, 128, 35);
        QTest::newRow("close") << "GraphicButton5" << QRect(1064, 143, 31, 33);
        QTest::newRow("browser") << "WebBrowser1" << QRect(486, 195, 605, 365);
        QTest::newRow("minimise") << "GraphicButton1" << QRect(1020, 143, 31, 33);
        QTest::newRow("clear cache") << "GraphicButton6" << QRect(1002, 570, 88, 21);
    }

    void layoutPlacesEveryControl()
    {
        QFETCH(QString, name);
        QFETCH(QRect, bounds);
        auto* control = Form1->findChild<QWidget*>(name);
        QVERIFY(control);
        // mapTo gives the origin in form coordinates whatever the parent is, so a button nested in
        // a panel compares in the same frame as the table: GraphicButton4 at 880,204 shares
        // Panel4's corner.
        QCOMPARE(QRect(control->mapTo(Form1, QPoint(0, 0)), control->size()), bounds);
    }

    void controlsStackInLayoutOrder()
    {
        QStringList order;
        // Qt keeps a widget's child list in stacking order, bottom first, so this list is the
        // paint order; children that are not widgets are skipped.
        for (QObject* child : Form1->children())
            if (child->isWidgetType())
                order << child->objectName();
        QCOMPARE(order, QStringList({"Image1", "Label1", "Image2", "Edit1", "Button1", "Panel1", "Panel2", "Panel3",
                                     "Panel4", "Panel5", "Panel6", "Panel7", "Panel8"}));
        // The browser covers the four link buttons.
        const QRect browser(Form1->Panel6->geometry());
        // The panels are direct children of the form, so geometry() is in form coordinates, the
        // same frame as Panel6's rectangle.
        for (QWidget* panel : {Form1->Panel1, Form1->Panel2, Form1->Panel3, Form1->Panel4})
            QVERIFY(browser.contains(panel->geometry()));
    }

    void debugControlsHiddenAndVersionShown()
    {
        QCOMPARE(Form1->Label1->text(), QStringLiteral("v17.05.22.01"));
        QVERIFY(!Form1->Edit1->isVisible());
        QVERIFY(!Form1->Button1->isVisible());
        // The command server's start wrote its status over the field's first address.
        QCOMPARE(editAfterStart, QStringLiteral("TCPServer Start："));
        QVERIFY(Form1->Timer1->isActive());
        // The timer runs with a 60000 ms interval, one minute.
        QCOMPARE(Form1->Timer1->interval(), 60000);
    }

    void linkButtonsOpenTheirPortalLinks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::newRow("official site") << "GraphicButton0" << 1;
        QTest::newRow("top-up") << "GraphicButton2" << 2;
        QTest::newRow("service") << "GraphicButton3" << 3;
        QTest::newRow("game centre") << "GraphicButton4" << 4;
    }

    void linkButtonsOpenTheirPortalLinks()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        opened.clear();
        // The click at 10,10 lands inside the 128x35 button.
        QTest::mouseClick(Form1->findChild<TGraphicButton*>(name), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(opened.size(), 1);
        // Escaping the host makes its dots match only dots; the chained arg calls fill %1, %2 and
        // %3 in turn, so the top-up row expects jump, the channel, .html?type=2&ver= and then
        // digits.
        const QRegularExpression link(QStringLiteral("^http://%1/publish/hot_update/url_redirect/jump%2\\.html\\?type=%3&ver=(\\d+)$")
                                          .arg(QRegularExpression::escape(QLatin1String(BuildSettings::ResourceHost)))
                                          .arg(ChannelId)
                                          .arg(type));
        const auto match = link.match(opened.first());
        QVERIFY2(match.hasMatch(), qPrintable(opened.first()));
        QVERIFY(match.captured(1).toInt() <= 32767);
    }

    void firstBlankPageIsStyledOnce()
    {
        // The portal load usually overtakes the start-up blank page; the next blank one is styled.
        QSignalSpy completed(Form1->WebBrowser1, &WebBrowser::NavigateComplete2);
        Form1->WebBrowser1->Navigate(QStringLiteral("about:blank"));
        // FirstBlankPending goes false once the first blank page is handled, after which the pixel
        // at 300,300 must take the styled dark colour.
        QTRY_VERIFY_WITH_TIMEOUT(!FirstBlankPending, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->WebBrowser1->grab().toImage().pixelColor(300, 300) == QColor(0x0e, 0x09, 0x05),
                                 30000);
        // A later blank page only updates the field.
        Form1->Edit1->clear();
        Form1->WebBrowser1->Navigate(QStringLiteral("about:blank"));
        // Because the field was cleared first, this text can only come from the second navigation.
        QTRY_COMPARE_WITH_TIMEOUT(Form1->Edit1->text(), QStringLiteral("about:blank"), 30000);
    }

    void timerStopsTheCommandServerOnce()
    {
        QVERIFY(Listening(LauncherServerPort));
        // The slot is called directly so the test need not wait out the minute; afterwards the
        // timer is stopped and port 3581 refuses connections.
        Form1->Timer1Timer();
        QVERIFY(!Form1->Timer1->isActive());
        QVERIFY(!Listening(LauncherServerPort));
    }

    void minimiseButtonMinimises()
    {
        QTest::mouseClick(Form1->GraphicButton1, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(Form1->isMinimized());
        // Restored so the hand-off and close tests act on a normal window.
        Form1->showNormal();
    }

    void handOffOpensTheGameAndHidesTheLauncher()
    {
        const QString game = QStringLiteral("http://%1/playgame_1.html?server=5").arg(QLatin1String(BuildSettings::GameHost));
        Form1->Edit1->setText(QStringLiteral("client://loadgame|") + game);
        // Runs after timerStopsTheCommandServerOnce, so the command server is already down at
        // hand-off.
        Form1->Button1Click();
        QTRY_VERIFY_WITH_TIMEOUT(Form2->isVisible(), 30000);
        QVERIFY(!Form1->isVisible());
        QVERIFY(Form2->GameLoaded);
        QTRY_COMPARE_WITH_TIMEOUT(Form2->WebBrowser1->LocationURL(), game, 30000);
        // The launcher's browser is left on the blank page.
        QTRY_COMPARE_WITH_TIMEOUT(Form1->WebBrowser1->LocationURL(), QStringLiteral("about:blank"), 30000);
    }

    void closeButtonStopsTheTimerAndCloses()
    {
        // The hand-off hid the launcher; showing it again is what lets the check below prove the
        // close button hid it.
        Form1->show();
        QTest::mouseClick(Form1->GraphicButton5, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!Form1->Timer1->isActive());
        QVERIFY(!Form1->isVisible());
    }

    void cleanupTestCase()
    {
        // Deleted in reverse order of creation, and the browser profile is released only after all
        // three forms are gone.
        delete Form3;
        delete Form2;
        delete Form1;
        BrowserProfile::Release();
    }

private:
    static bool Listening(quint16 port)
    {
        // A fresh socket per probe: a successful connect means something accepts on that loopback
        // port, and the socket is closed either way.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return connected;
    }

    // Addresses the replaced link opener received, in order; the link test clears it before each
    // click.
    QStringList opened;
    QString editAfterStart;
};

int main(int argc, char** argv)
{
    // The attribute has to be set before QApplication is constructed to take effect, and the
    // schemes are registered at that same early point.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    BrowserProfile::RegisterSchemes();
    QApplication app(argc, argv);
    LauncherFormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LauncherFormTest.moc"
