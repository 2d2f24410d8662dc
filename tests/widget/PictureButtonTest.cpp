/*
 * Exercises PictureButton and Picture on a real, shown window. Each test gets a fresh Host with a
 * 20x10 button at (10,10) whose normal, over and down pictures are solid red, green and blue. The
 * test sends QTest mouse events to the host's window and samples a screen grab, so the colour at a
 * pixel tells which picture was drawn last. A click handler counts clicks and keeps the sender,
 * while Host counts its own paints and the presses that get past the button. waitForPendingPaints
 * uses that paint count to know that queued updates have reached the screen. The last tests load
 * PNG files directly, covering alpha, failed loads, the choice of an @2x file by device pixel
 * ratio, and PreloadedPictures.
 */
#include "widgets/Picture.h"
#include "widgets/PictureButton.h"
#include "widgets/PreloadedPictures.h"

#include <QDir>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// Every test picture and the button's geometry use this size, so in button coordinates the last
// covered pixel is (19,9).
const QSize pictureSize{20, 10};
// Matches the Host palette, so a sample showing it means no picture covers that pixel; the other
// colours are all distinct so one sample names the picture drawn.
const QColor background{90, 90, 90};
const QColor red{220, 0, 0};
const QColor green{0, 200, 0};
const QColor blue{0, 0, 230};
const QColor yellow{240, 220, 0};
const QColor cyan{0, 210, 210};

QImage solid(const QColor& colour)
{
    // Format_ARGB32 with an opaque fill gives every one of the 20x10 pixels full alpha at ratio 1.
    QImage image(pictureSize, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The same size in device-independent pixels, at twice the density.
QImage denseSolid(const QColor& colour)
{
    QImage image(pictureSize * 2, QImage::Format_ARGB32);
    // The image keeps its 40x20 pixels, but with ratio 2 it reports a device-independent size of
    // 20x10, the same as solid().
    image.setDevicePixelRatio(2);
    image.fill(colour);
    return image;
}

// Opaque colour on the right half (vertical) or bottom half (horizontal), see-through elsewhere.
QImage halfSolid(const QColor& colour, Qt::Orientation split)
{
    QImage image(pictureSize, QImage::Format_ARGB32);
    // The image starts fully transparent, so the half that fillRect never touches keeps alpha 0.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const int w = pictureSize.width();
    const int h = pictureSize.height();
    // For 20x10, Vertical fills QRect(10,0,10,10), the right half, and Horizontal fills
    // QRect(0,5,20,5), the bottom half; w - w / 2 would still reach the last column or row for odd
    // sizes.
    painter.fillRect(split == Qt::Vertical ? QRect(w / 2, 0, w - w / 2, h) : QRect(0, h / 2, w, h - h / 2), colour);
    return image;
}

// The parent the button sits on. It counts its paints, so a test can tell when
// pending updates are done, and the presses that reach it past the button.
class Host final : public QWidget {
public:
    // The window palette plus autoFillBackground paints the background colour wherever no picture
    // covers, even though paintEvent draws nothing.
    Host()
    {
        QPalette palette;
        palette.setColor(QPalette::Window, background);
        setPalette(palette);
        setAutoFillBackground(true);
        // 80x40 leaves room right of and below the button (host x 10..29, y 10..19), so (70,35)
        // and button point (40,5) both fall outside it.
        resize(80, 40);
    }

    // Raised once per paint of the host; waitForPendingPaints compares it before and after.
    int paints = 0;
    // A press reaches the parent only when the child leaves it unhandled, so this stays 0 while
    // the button takes its presses.
    int presses = 0;

protected:
    // The filled background still comes from autoFillBackground, so this override only needs to
    // count.
    void paintEvent(QPaintEvent*) override { ++paints; }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// What the window shows at the moment each release reaches the button.
class ShownAtRelease final : public QObject {
public:
    // The function is called from the filter, so it reads the screen before the button has handled
    // the release.
    explicit ShownAtRelease(std::function<QColor()> shown)
        : m_shown(std::move(shown))
    {
    }

    // One entry per release, in the order the releases arrived.
    QList<QColor> colours;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            colours << m_shown();
        // Returning false lets the button still receive and handle the release.
        return false;
    }

private:
    std::function<QColor()> m_shown;
};

}

// QtTest runs init before and cleanup after every slot, and each *_data slot supplies the rows for
// the slot of the same name.
class PictureButtonTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void leftClickInside();
    void otherButtonsDrawOnlyOnRelease_data();
    void otherButtonsDrawOnlyOnRelease();
    void releaseEdges_data();
    void releaseEdges();
    void denseNormalPictureKeepsTheClickArea_data();
    void denseNormalPictureKeepsTheClickArea();
    void leaveWhilePressedThenReleaseOutside();
    void leaveAndReenterWhilePressed();
    void doubleClickGivesTwoClicks();
    void emptyPicturesClickOnlyAtOrigin_data();
    void emptyPicturesClickOnlyAtOrigin();
    void worksWithoutHandler();
    void skinsAreCopiesAndNullIsIgnored();
    void onlyTheNormalPictureRepaints();
    void alphaComposesWithoutClearingUntilRepaint();
    void pictureLoadsPngWithAlpha();
    void pictureReadsTheDenseFileAboveRatioOne_data();
    void pictureReadsTheDenseFileAboveRatioOne();

private:
    // Events go to the host's window rather than to the button, so Qt routes them to whatever
    // child is under the point, as a real pointer would.
    QWindow* window() const { return m_host->windowHandle(); }
    // Button coordinates to host coordinates: with the button at (10,10), {5,5} becomes {15,15};
    // the host is top-level, so these are window coordinates.
    QPoint at(QPoint inButton) const { return m_button->mapTo(m_host.get(), inButton); }
    // The default point {10,5} is the middle of the 20x10 button.
    QColor shown(QPoint inButton = {10, 5}) const;
    void moveTo(QPoint inButton) { QTest::mouseMove(window(), at(inButton)); }
    // Host point (70,35) lies right of and below the button.
    void moveAway() { QTest::mouseMove(window(), {70, 35}); }
    void pressAt(QPoint inButton, Qt::MouseButton b = Qt::LeftButton) { QTest::mousePress(window(), b, {}, at(inButton)); }
    void releaseAt(QPoint inButton, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseRelease(window(), b, {}, at(inButton)); }
    void waitForPendingPaints();

    // Owns the host, and through Qt parenting the button too, so resetting it destroys both.
    std::unique_ptr<Host> m_host;
    // Owned by m_host; only valid between init and cleanup.
    PictureButton* m_button = nullptr;
    int m_clicks = 0;
    QObject* m_sender = nullptr;
};

QColor PictureButtonTest::shown(QPoint inButton) const
{
    // The screen holds what was really drawn; grabbing the widget would paint it afresh.
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(m_host->winId()).toImage();
    // The host coordinate is used directly as the pixel index in the grab; toRgb() makes the
    // colour spec match the RGB constants so QCOMPARE can succeed.
    return QColor(screen.pixel(at(inButton))).toRgb();
}

// Any update still pending is painted in the same pass as the host's own.
void PictureButtonTest::waitForPendingPaints()
{
    const int before = m_host->paints;
    // This 5x5 corner lies outside the button, so the host's own repaint does not redraw the
    // button itself.
    m_host->update(QRect(70, 30, 5, 5));
    // Once the host has painted, every update queued before it has also been painted.
    QTRY_VERIFY(m_host->paints > before);
}

void PictureButtonTest::init()
{
    m_host = std::make_unique<Host>();
    // The host parent owns the button, so no separate delete is needed.
    m_button = new PictureButton(m_host.get());
    // Geometry equals the picture size, so button coordinates and picture pixels line up one to
    // one.
    m_button->setGeometry(QRect(QPoint(10, 10), pictureSize));
    m_button->normalPicture()->setImage(solid(red));
    m_button->overPicture()->setImage(solid(green));
    m_button->downPicture()->setImage(solid(blue));
    // The counters are reset per test, because the test object and its members outlive each test.
    m_clicks = 0;
    m_sender = nullptr;
    m_button->setClickHandler([this](QObject* sender) {
        ++m_clicks;
        m_sender = sender;
    });
    // Painting is asynchronous: the test waits for exposure, moves the pointer off the button so
    // it starts in its normal state, then polls until red is on screen.
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    moveAway();
    QTRY_COMPARE(shown(), red);
}

void PictureButtonTest::cleanup()
{
    // Destroys the host and the button it owns, so the next init starts from a fresh window.
    m_host.reset();
}

void PictureButtonTest::leftClickInside()
{
    // Hovering draws the over picture, pressing draws the down picture, and releasing inside
    // returns to the over picture with exactly one click.
    moveTo({5, 5});
    QCOMPARE(shown(), green);
    pressAt({5, 5});
    QCOMPARE(shown(), blue);
    releaseAt({5, 5});
    QCOMPARE(shown(), green);
    QCOMPARE(m_clicks, 1);
    // The handler receives the button itself as sender.
    QCOMPARE(m_sender, m_button);
    // A press on a button must not reach the window beneath, which would start a window move.
    QCOMPARE(m_host->presses, 0);
}

void PictureButtonTest::otherButtonsDrawOnlyOnRelease_data()
{
    // Buttons other than left are checked here.
    QTest::addColumn<Qt::MouseButton>("mouseButton");
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

// A non-left press draws nothing and never clicks, yet its release still draws the over picture.
void PictureButtonTest::otherButtonsDrawOnlyOnRelease()
{
    QFETCH(Qt::MouseButton, mouseButton);
    moveTo({5, 5});
    // A repaint shows the normal picture even under the pointer, so both draws can be seen.
    m_button->update();
    // The update is queued, so the test polls until the normal picture shows under the pointer.
    QTRY_COMPARE(shown(), red);
    pressAt({5, 5}, mouseButton);
    // After the press the screen still shows red: no down picture was drawn.
    QCOMPARE(shown(), red);
    releaseAt({5, 5}, mouseButton);
    QCOMPARE(shown(), green);
    QCOMPARE(m_clicks, 0);
}

void PictureButtonTest::releaseEdges_data()
{
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<int>("clicks");
    // The accepted area runs from 0 to the width and 0 to the height inclusive: on 20x10, (20,10)
    // and (19,9) click, while (21,0), (-1,0) and (0,-1) do not.
    QTest::newRow("one beyond bottom right") << QPoint(20, 10) << 1;
    QTest::newRow("last pixel") << QPoint(19, 9) << 1;
    QTest::newRow("left of the button") << QPoint(-1, 0) << 0;
    QTest::newRow("two beyond the right edge") << QPoint(21, 0) << 0;
    QTest::newRow("above the button") << QPoint(0, -1) << 0;
}

// Qt hands the release to the pressed button in its own coordinates, also outside it.
void PictureButtonTest::releaseEdges()
{
    QFETCH(QPoint, release);
    QFETCH(int, clicks);
    moveTo({5, 5});
    pressAt({5, 5});
    releaseAt(release);
    QCOMPARE(m_clicks, clicks);
    // Wherever the release lands, the button's middle still shows the over picture afterwards.
    QCOMPARE(shown(), green);
}

void PictureButtonTest::denseNormalPictureKeepsTheClickArea_data()
{
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<int>("clicks");
    // With a 40x20-pixel normal picture at ratio 2 the bounds stay those of a 20x10 picture:
    // (20,10) clicks, (21,0) and (0,11) do not.
    QTest::newRow("one beyond bottom right") << QPoint(20, 10) << 1;
    QTest::newRow("two beyond the right edge") << QPoint(21, 0) << 0;
    QTest::newRow("two below the bottom edge") << QPoint(0, 11) << 0;
}

// The click area is the picture's size on screen, not its count of pixels.
void PictureButtonTest::denseNormalPictureKeepsTheClickArea()
{
    QFETCH(QPoint, release);
    QFETCH(int, clicks);
    // Only the normal picture is swapped; over and down stay at the ordinary density.
    m_button->normalPicture()->setImage(denseSolid(red));
    // Width and height are in device-independent pixels, 20x10, not the 40x20 pixel count.
    QCOMPARE(m_button->normalPicture()->width(), pictureSize.width());
    QCOMPARE(m_button->normalPicture()->height(), pictureSize.height());
    // No hover comes first here; a press and a release alone decide the click.
    pressAt({5, 5});
    releaseAt(release);
    QCOMPARE(m_clicks, clicks);
}

void PictureButtonTest::leaveWhilePressedThenReleaseOutside()
{
    moveTo({5, 5});
    pressAt({5, 5});
    // Dragging off while pressed shows the normal picture instead of the down picture.
    moveTo({40, 5});
    QCOMPARE(shown(), red);
    releaseAt({40, 5});
    // Qt's own leave after the release must not take the over picture away.
    QCOMPARE(shown(), green);
    QCOMPARE(m_clicks, 0);
    // After flushing, no queued repaint has brought the normal picture back.
    waitForPendingPaints();
    QCOMPARE(shown(), green);
}

void PictureButtonTest::leaveAndReenterWhilePressed()
{
    moveTo({5, 5});
    pressAt({5, 5});
    moveTo({40, 5});
    QCOMPARE(shown(), red);
    // Coming back while still pressed shows the over picture, not the down picture.
    moveTo({6, 5});
    QCOMPARE(shown(), green);
    releaseAt({6, 5});
    QCOMPARE(shown(), green);
    // Leaving and re-entering does not cancel the click when the release lands inside.
    QCOMPARE(m_clicks, 1);
    // Back outside, Qt's leave draws the normal picture once more.
    moveAway();
    QCOMPARE(shown(), red);
}

void PictureButtonTest::doubleClickGivesTwoClicks()
{
    // The filter sits on the button, so each colour is sampled just before the button handles that
    // release.
    ShownAtRelease probe([this] { return shown(); });
    m_button->installEventFilter(&probe);
    moveTo({5, 5});
    // The double click sends two press and release pairs to the window at host point (15,15).
    QTest::mouseDClick(window(), Qt::LeftButton, {}, at({5, 5}));
    QCOMPARE(m_clicks, 2);
    QCOMPARE(m_host->presses, 0);
    // Both releases find the down picture on screen, so the second press draws it again, and each
    // release gives one click.
    QCOMPARE(probe.colours, (QList<QColor>{blue, blue}));
    QCOMPARE(shown(), green);
}

void PictureButtonTest::emptyPicturesClickOnlyAtOrigin_data()
{
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<int>("clicks");
    // With every picture empty the size is 0x0, and the inclusive bounds leave only (0,0) able to
    // click.
    QTest::newRow("origin") << QPoint(0, 0) << 1;
    QTest::newRow("one right") << QPoint(1, 0) << 0;
    QTest::newRow("one down") << QPoint(0, 1) << 0;
}

void PictureButtonTest::emptyPicturesClickOnlyAtOrigin()
{
    QFETCH(QPoint, release);
    QFETCH(int, clicks);
    // A default Picture has no image and reports 0x0.
    const Picture empty;
    m_button->overPicture()->assign(empty);
    m_button->downPicture()->assign(empty);
    // setNormalPicture copies, as the next test shows, so the button keeps its own picture after
    // empty goes out of scope.
    m_button->setNormalPicture(&empty);
    // Nothing is drawn, so the button's area shows the host's background.
    QTRY_COMPARE(shown(), background);
    moveTo({0, 0});
    pressAt({0, 0});
    // Press and release leave the background showing, so none of the empty pictures paints
    // anything.
    QCOMPARE(shown({0, 0}), background);
    releaseAt(release);
    QCOMPARE(shown({0, 0}), background);
    QCOMPARE(m_clicks, clicks);
}

void PictureButtonTest::worksWithoutHandler()
{
    // An empty std::function replaces the counting handler.
    m_button->setClickHandler({});
    moveTo({5, 5});
    pressAt({5, 5});
    QCOMPARE(shown(), blue);
    // Press and release still draw as usual, and the click does not fail for lack of a handler.
    releaseAt({5, 5});
    QCOMPARE(shown(), green);
    QCOMPARE(m_clicks, 0);
}

void PictureButtonTest::skinsAreCopiesAndNullIsIgnored()
{
    // The button keeps one Picture object per state; the set* calls change its contents, not the
    // pointer.
    Picture* const ownOver = m_button->overPicture();
    // Passing null leaves the button's own over picture and its green image unchanged.
    m_button->setOverPicture(nullptr);
    QCOMPARE(m_button->overPicture(), ownOver);
    QCOMPARE(ownOver->image(), solid(green));

    {
        Picture given;
        given.setImage(solid(yellow));
        // The image is copied at the time of the call: the later change to cyan and the
        // destruction of given leave the button showing yellow.
        m_button->setOverPicture(&given);
        given.setImage(solid(cyan));
        QCOMPARE(given.image(), solid(cyan));
    }
    QCOMPARE(m_button->overPicture(), ownOver);
    moveTo({5, 5});
    QCOMPARE(shown(), yellow);
}

void PictureButtonTest::onlyTheNormalPictureRepaints()
{
    moveTo({5, 5});
    QCOMPARE(shown(), green);
    Picture picture;
    picture.setImage(solid(yellow));
    // The same Picture is handed over twice with different images, so each setter took the image
    // present at its call.
    m_button->setOverPicture(&picture);
    picture.setImage(solid(cyan));
    m_button->setDownPicture(&picture);
    // Setting over and down pictures queues no repaint: after the flush the screen still shows the
    // earlier green.
    waitForPendingPaints();
    QCOMPARE(shown(), green);

    // The new pictures appear at the next event that draws them.
    pressAt({5, 5});
    // The next press draws the new down picture, and the release draws the new over picture.
    QCOMPARE(shown(), cyan);
    releaseAt({5, 5});
    QCOMPARE(shown(), yellow);

    // Changing the normal picture in place repaints at once, and a repaint shows the normal
    // picture even with the pointer over the button.
    m_button->normalPicture()->setImage(solid(blue));
    QTRY_COMPARE(shown(), blue);
}

void PictureButtonTest::alphaComposesWithoutClearingUntilRepaint()
{
    // Normal: red right half. Over: green bottom half. Both see-through elsewhere.
    m_button->normalPicture()->setImage(halfSolid(red, Qt::Vertical));
    m_button->overPicture()->setImage(halfSolid(green, Qt::Horizontal));
    // On 20x10: topLeft (4,2) lies in neither half, topRight (15,2) only in the red right half,
    // bottomLeft (4,7) only in the green bottom half, and bottomRight (15,7) in both.
    const QPoint topLeft{4, 2}, topRight{15, 2}, bottomLeft{4, 7}, bottomRight{15, 7};
    QTRY_COMPARE(shown(topLeft), background);
    QCOMPARE(shown(topRight), red);
    QCOMPARE(shown(bottomLeft), background);

    // Hovering draws the over picture on top of the normal one without clearing: topRight stays
    // red, and both bottom points turn green.
    moveTo(topLeft);
    QCOMPARE(shown(topLeft), background);
    QCOMPARE(shown(topRight), red);
    QCOMPARE(shown(bottomLeft), green);
    QCOMPARE(shown(bottomRight), green);

    // Leaving lays the normal picture over the over picture: where the normal
    // one is see-through the over picture stays.
    moveAway();
    // bottomLeft stays green and bottomRight turns red again.
    QCOMPARE(shown(bottomLeft), green);
    QCOMPARE(shown(bottomRight), red);

    // A full repaint starts from the host's background, so the green left by the over picture
    // goes.
    m_button->update();
    QTRY_COMPARE(shown(bottomLeft), background);
    QCOMPARE(shown(bottomRight), red);
    QCOMPARE(shown(topLeft), background);
}

void PictureButtonTest::pictureLoadsPngWithAlpha()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("over.png"));
    // The PNG holds a transparent top half and an opaque green bottom half.
    QVERIFY(halfSolid(green, Qt::Horizontal).save(file));

    Picture picture;
    int changes = 0;
    // The lambda captures locals by reference; the connection ends with picture at the end of this
    // function.
    connect(&picture, &Picture::changed, this, [&](QObject* sender) {
        ++changes;
        QCOMPARE(sender, &picture);
    });
    // A Picture with nothing loaded reports 0x0.
    QCOMPARE(picture.width(), 0);
    QCOMPARE(picture.height(), 0);
    picture.loadFromFile(file);
    // One successful load emits changed exactly once, with the picture as sender.
    QCOMPARE(changes, 1);
    QCOMPARE(picture.width(), 20);
    QCOMPARE(picture.height(), 10);
    // Alpha survives the load: (4,2) is transparent and (4,7) is opaque green.
    QCOMPARE(qAlpha(picture.image().pixel(4, 2)), 0);
    QCOMPARE(QColor(picture.image().pixel(4, 7)), green);

    // A missing file throws std::runtime_error, emits no changed signal and keeps the previous
    // image.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, picture.loadFromFile(dir.filePath(QStringLiteral("missing.png"))));
    QCOMPARE(changes, 1);
    QCOMPARE(picture.width(), 20);
}

void PictureButtonTest::pictureReadsTheDenseFileAboveRatioOne_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("denseFileThere");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<bool>("preloaded");
    QTest::addColumn<bool>("denseRead");
    // At ratio 1 the ordinary file is read; at 1.5, 2 and 3 the @2x file is read when it exists;
    // without it the ordinary file is read.
    QTest::newRow("ordinary screen") << "close.png" << true << 1.0 << false << false;
    QTest::newRow("2x screen") << "close.png" << true << 2.0 << false << true;
    QTest::newRow("between the two") << "close.png" << true << 1.5 << false << true;
    QTest::newRow("denser screen") << "close.png" << true << 3.0 << false << true;
    QTest::newRow("no 2x file") << "close.png" << false << 2.0 << false << false;
    // Here the test builds skin.d/close@2x, so the dot in the folder name is not treated as a
    // suffix.
    QTest::newRow("no suffix, dotted folder") << "skin.d/close" << true << 2.0 << false << true;
    QTest::newRow("ordinary screen, preloaded") << "close.png" << true << 1.0 << true << false;
    QTest::newRow("2x screen, preloaded") << "close.png" << true << 2.0 << true << true;
    QTest::newRow("no 2x file, preloaded") << "skin.d/close.png" << false << 2.0 << true << false;
}

void PictureButtonTest::pictureReadsTheDenseFileAboveRatioOne()
{
    QFETCH(QString, name);
    QFETCH(bool, denseFileThere);
    QFETCH(qreal, ratio);
    QFETCH(bool, preloaded);
    QFETCH(bool, denseRead);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // skin.d is created for every row, so rows that name it can save there.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("skin.d")));
    const QString file = dir.filePath(name);
    const QString denseFile = name.endsWith(QLatin1String(".png")) ? file.chopped(4) + QStringLiteral("@2x.png")
                                                                    : file + QStringLiteral("@2x");
    // The ordinary file is red and the dense one green, so the colour at (0,0) tells which file
    // was read.
    QVERIFY(solid(red).save(file, "PNG"));
    if (denseFileThere)
        QVERIFY(denseSolid(green).save(denseFile, "PNG"));

    // An optional lets PreloadedPictures be built only for preloaded rows and destroyed partway
    // through with reset().
    std::optional<PreloadedPictures> preloading;
    if (preloaded) {
        preloading.emplace(QStringList{dir.path(), dir.filePath(QStringLiteral("skin.d"))}, ratio);
        // Once decoded, what is on disk no longer matters while the preloading lives.
        QVERIFY(PreloadedPictures::find(denseRead ? denseFile : file));
        // Both files are overwritten with blue, so reading red or green afterwards means the
        // preloaded copy was used.
        QVERIFY(solid(blue).save(file, "PNG"));
        if (denseFileThere)
            QVERIFY(denseSolid(blue).save(denseFile, "PNG"));
    }

    Picture picture;
    picture.loadFromFile(file, ratio);
    // The dense read has ratio 2 and 40x20 pixels; either way the picture measures 20x10 in
    // device-independent pixels.
    QCOMPARE(QColor(picture.image().pixel(0, 0)), denseRead ? green : red);
    QCOMPARE(picture.image().devicePixelRatio(), denseRead ? 2.0 : 1.0);
    QCOMPARE(picture.image().size(), denseRead ? pictureSize * 2 : pictureSize);
    QCOMPARE(picture.width(), pictureSize.width());
    QCOMPARE(picture.height(), pictureSize.height());

    if (preloaded) {
        // With the preloading gone, the load reads the disk again and finds the blue file.
        preloading.reset();
        picture.loadFromFile(file, ratio);
        QCOMPARE(QColor(picture.image().pixel(0, 0)), blue);
    }
}

QTEST_MAIN(PictureButtonTest)
#include "PictureButtonTest.moc"
