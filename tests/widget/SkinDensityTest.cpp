// The skins at the screen's density. CTest runs this program twice, at device
// pixel ratio 1 and 2 (QT_SCALE_FACTOR): the same checks hold at both.

#include "BrowserTestMain.h"
#include "app/ProgramWindows.h"
#include "browser/BrowserProfile.h"
#include "game/CountdownWindow.h"
#include "game/GameWindow.h"
#include "launcher/LauncherWindow.h"
#include "widgets/ImageView.h"
#include "widgets/PictureButton.h"

#include <QApplication>
#include <QBitmap>
#include <QImageReader>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Pixels exactly this RGB value count as not shown in the countdown shape check.
const QColor SeeThroughBlue(0, 0, 255);

QImage normalPictureOf(QWidget* part)
{
    // ImageView is matched with dynamic_cast and PictureButton with qobject_cast; any other widget
    // aborts the whole run through qFatal, naming the object.
    if (auto* view = dynamic_cast<ImageView*>(part))
        return view->image();
    if (auto* button = qobject_cast<PictureButton*>(part))
        return button->normalPicture()->image();
    qFatal("%s shows no picture", qPrintable(part->objectName()));
}

// The region as a picture of the window, one pixel per device-independent pixel: opaque inside.
QImage inside(const QRegion& region, QSize size)
{
    // The size is in device-independent pixels; with the painter clipped to the region, only
    // pixels inside it become opaque black and the rest keep alpha 0.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setClipRegion(region);
    painter.fillRect(image.rect(), Qt::black);
    return image;
}

}

class SkinDensityTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Any ratio above 1 is taken as 2, matching the two ratios the program is run at.
        m_ratio = qApp->devicePixelRatio() > 1 ? 2 : 1;
        // Only the launcher is shown here; the game window is only searched, and the countdown
        // window is shown just for its own test.
        m_windows = std::make_unique<ProgramWindows>([] {});
        m_launcher = &m_windows->launcher();
        m_launcher->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_launcher));
    }

    void everyPictureHasTheScreensDensity()
    {
        // All three top-level windows are checked, each through every descendant widget.
        for (QWidget* window : {static_cast<QWidget*>(m_launcher), static_cast<QWidget*>(&m_windows->game()),
                                static_cast<QWidget*>(&m_windows->countdown())}) {
            int views = 0;
            int buttons = 0;
            for (QWidget* part : window->findChildren<QWidget*>()) {
                if (auto* view = dynamic_cast<ImageView*>(part)) {
                    QCOMPARE(view->image().devicePixelRatio(), qreal(m_ratio));
                    ++views;
                } else if (auto* button = qobject_cast<PictureButton*>(part)) {
                    // All three pictures of each button must carry the screen's ratio, not only
                    // the one on show.
                    for (const Picture* picture : {button->normalPicture(), button->overPicture(), button->downPicture()})
                        QCOMPARE(picture->image().devicePixelRatio(), qreal(m_ratio));
                    ++buttons;
                }
            }
            // Each window must hold at least one view and one button, so the loop cannot pass by
            // finding nothing.
            QVERIFY(views > 0);
            QVERIFY(buttons > 0);
        }
    }

    void partShowsTheFileForTheScreen_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("partSize");
        // Each row names the window, the child's object name, the resource path without suffix,
        // and the part's widget size in device-independent pixels.
        QTest::newRow("launcher skin") << "launcher" << "skin" << ":/launcher/skin" << QSize(1127, 621);
        QTest::newRow("launcher notice") << "launcher" << "notice" << ":/launcher/notice" << QSize(339, 37);
        QTest::newRow("launcher link") << "launcher" << "topUpButton" << ":/launcher/link2" << QSize(128, 35);
        QTest::newRow("launcher close") << "launcher" << "closeButton" << ":/launcher/close" << QSize(31, 33);
        QTest::newRow("game badge, in a taller view") << "game" << "badge" << ":/game/badge" << QSize(101, 45);
        QTest::newRow("game button strip") << "game" << "buttonStripBackground" << ":/game/button_strip"
                                           << QSize(422, 45);
        QTest::newRow("game close") << "game" << "closeButton" << ":/game/close" << QSize(57, 24);
        QTest::newRow("game back") << "game" << "backButton" << ":/game/back" << QSize(81, 24);
        QTest::newRow("countdown plaque") << "countdown" << "plaque" << ":/countdown/plaque" << QSize(281, 73);
        QTest::newRow("countdown ornament") << "countdown" << "bottomRightOrnament"
                                            << ":/countdown/ornament_bottom_right" << QSize(66, 41);
        QTest::newRow("countdown close") << "countdown" << "closeButton" << ":/countdown/close" << QSize(35, 34);
    }

    // The part keeps its size and its picture the ordinary file's, in
    // device-independent pixels, and the part draws the picture pixel for pixel,
    // neither blown up nor shrunk.
    void partShowsTheFileForTheScreen()
    {
        QFETCH(QString, window);
        QFETCH(QString, part);
        QFETCH(QString, file);
        QFETCH(QSize, partSize);
        QWidget* shown = windowNamed(window)->findChild<QWidget*>(part);
        QVERIFY(shown);
        QCOMPARE(shown->size(), partSize);
        const QImage picture = normalPictureOf(shown);
        // At ratio 2 the @2x resource is expected, otherwise the ordinary one.
        const QString expectedFile = file + (m_ratio == 2 ? QStringLiteral("@2x.png") : QStringLiteral(".png"));
        // Both sides are converted to ARGB32, so only pixel contents are compared, not storage
        // format.
        QCOMPARE(picture.convertToFormat(QImage::Format_ARGB32), QImage(expectedFile).convertToFormat(QImage::Format_ARGB32));
        // QImageReader gives the ordinary file's size without decoding it.
        const QSize ordinarySize = QImageReader(file + QStringLiteral(".png")).size();
        // If the ordinary file is W x H, the picture reports W x H device-independent pixels but
        // holds W*ratio x H*ratio pixels.
        QCOMPARE(picture.deviceIndependentSize(), QSizeF(ordinarySize));
        QCOMPARE(picture.size(), ordinarySize * m_ratio);

        // The part is rendered alone on a transparent surface of the screen's ratio and compared
        // with the picture drawn at the origin on an identical surface, so any scaling, offset or
        // extra drawing makes them differ.
        const QImage drawn = drawnAlone(shown);
        QImage expected = transparentSurface(shown->size());
        QPainter(&expected).drawImage(QPoint(0, 0), picture);
        QCOMPARE(drawn, expected);
    }

    void buttonClicksOverItsOwnArea_data()
    {
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<int>("clicks");
        // The countdown's close button is 35 x 34; a release on the far edges still clicks.
        QTest::newRow("bottom right edge") << QPoint(35, 34) << 1;
        QTest::newRow("one beyond the right edge") << QPoint(36, 0) << 0;
        QTest::newRow("one below the bottom edge") << QPoint(0, 35) << 0;
    }

    void buttonClicksOverItsOwnArea()
    {
        QFETCH(QPoint, release);
        QFETCH(int, clicks);
        CountdownWindow& countdown = m_windows->countdown();
        auto* button = countdown.findChild<PictureButton*>(QStringLiteral("closeButton"));
        QVERIFY(button);
        QSignalSpy ends(&countdown, &CountdownWindow::programEndRequested);
        // Events go straight to the button widget, so the points are in its own coordinates; its
        // click shows up as programEndRequested.
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(button, Qt::LeftButton, {}, release);
        QCOMPARE(ends.count(), clicks);
    }

    // Where the launcher is cut away the skin is see-through: its shape is the
    // ordinary skin's at every density, and a dense skin fills each of its pixels.
    void launcherShapeIsTheSkinsOutline()
    {
        // The opaque outline of the ordinary skin file becomes the expected mask, for both ratios.
        const QRegion ordinaryOutline(QBitmap::fromImage(QImage(QStringLiteral(":/launcher/skin.png")).createAlphaMask()));
        QCOMPARE(m_launcher->mask(), ordinaryOutline);
        const QImage skin = m_launcher->findChild<ImageView*>(QStringLiteral("skin"))->image();
        verifyShapeHoldsExactlyWhatShows(m_launcher->mask(), skin,
                                         [](QRgb pixel) { return qAlpha(pixel) == 255; });
    }

    // The countdown window shows all that is not its see-through blue, and none of the blue.
    void countdownShapeHoldsWhatItShows()
    {
        CountdownWindow& countdown = m_windows->countdown();
        countdown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&countdown));
        // The timer is stopped before grabbing, so it does not fire while the window is read.
        countdown.findChild<QTimer*>(QStringLiteral("countdownTimer"))->stop();
        const QImage drawn = countdown.grab().toImage();
        // The grab holds device pixels, the window's size times the ratio.
        QCOMPARE(drawn.size(), countdown.size() * m_ratio);
        verifyShapeHoldsExactlyWhatShows(countdown.mask(), drawn,
                                         [](QRgb pixel) { return pixel != SeeThroughBlue.rgb(); });
        countdown.hide();
    }

    void cleanupTestCase()
    {
        // The windows go first, then the shared BrowserProfile is released.
        m_windows.reset();
        BrowserProfile::release();
    }

private:
    QImage transparentSurface(QSize size) const
    {
        // The pixel size is ratio times the widget size; with the ratio set, painters on it work
        // in device-independent coordinates.
        QImage surface(size * m_ratio, QImage::Format_ARGB32_Premultiplied);
        surface.setDevicePixelRatio(m_ratio);
        surface.fill(Qt::transparent);
        return surface;
    }

    // What the part paints itself, without a background or children.
    QImage drawnAlone(QWidget* part) const
    {
        QImage drawn = transparentSurface(part->size());
        // Empty RenderFlags leave out both the window background and the children; the default
        // offset and region render the whole widget at the origin.
        part->render(&drawn, {}, {}, QWidget::RenderFlags());
        return drawn;
    }

    QWidget* windowNamed(const QString& name) const
    {
        if (name == QLatin1String("game"))
            return &m_windows->game();
        if (name == QLatin1String("countdown"))
            return &m_windows->countdown();
        // Any name other than game or countdown gives the launcher.
        return m_launcher;
    }

    // Every device pixel of the surface that shows lies in the shape, and in the shape every one shows.
    void verifyShapeHoldsExactlyWhatShows(const QRegion& shape, const QImage& surface,
                                          const std::function<bool(QRgb)>& shows) const
    {
        const QImage pixels = surface.convertToFormat(QImage::Format_ARGB32);
        // The device pixel size is divided by the ratio to get the region's size in
        // device-independent pixels.
        const QImage held = inside(shape, pixels.size() / m_ratio);
        int cutOff = 0;
        int seeThrough = 0;
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x) {
                // At ratio 2, device pixel (5,3) looks up region pixel (2,1), so each region pixel
                // stands for a 2x2 block.
                const bool isHeld = qAlpha(held.pixel(x / m_ratio, y / m_ratio)) != 0;
                const bool isShown = shows(pixels.pixel(x, y));
                cutOff += isShown && !isHeld ? 1 : 0;
                seeThrough += isHeld && !isShown ? 1 : 0;
            }
        }
        // Mismatches are counted over the whole surface, and both counts must end at zero.
        QCOMPARE(cutOff, 0);
        QCOMPARE(seeThrough, 0);
    }

    std::unique_ptr<ProgramWindows> m_windows;
    LauncherWindow* m_launcher = nullptr;
    // Set in initTestCase to 1 or 2 and used for every size and pixel lookup.
    int m_ratio = 1;
};

TAVOREN_BROWSER_TEST_MAIN(SkinDensityTest)

#include "SkinDensityTest.moc"
