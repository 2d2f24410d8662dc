/*
 * Widget tests of TGraphicButton and TPicture. A Host widget with a fixed grey background holds
 * one 20x10 button whose normal, over and down pictures are red, green and blue. Each test moves
 * and presses the mouse through the host's window, then reads the pixels that are actually on
 * screen. init rebuilds the host and the button for every test and waits until red shows; cleanup
 * destroys them. Because Shown grabs the screen instead of repainting, a test sees what each event
 * drew and what stays until the next repaint.
 */
#include "Picture.h"
#include "Tgraphicbtn.h"

#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

const QSize pictureSize{20, 10};
const QColor background{90, 90, 90};
const QColor red{220, 0, 0};
const QColor green{0, 200, 0};
const QColor blue{0, 0, 230};
const QColor yellow{240, 220, 0};
const QColor cyan{0, 210, 210};

QImage Solid(const QColor& colour)
{
    QImage image(pictureSize, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Opaque colour on the right half (vertical) or bottom half (horizontal), see-through elsewhere.
QImage HalfSolid(const QColor& colour, Qt::Orientation split)
{
    QImage image(pictureSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const int w = pictureSize.width();
    const int h = pictureSize.height();
    // For 20x10, the vertical split fills x 10..19 and the horizontal split fills y 5..9. The w -
    // w / 2 form also covers odd sizes.
    painter.fillRect(split == Qt::Vertical ? QRect(w / 2, 0, w - w / 2, h) : QRect(0, h / 2, w, h - h / 2), colour);
    return image;
}

// The parent the button sits on. It counts its paints, so a test can tell when
// pending updates are done, and the presses that reach it past the button.
class Host final : public QWidget {
public:
    Host()
    {
        QPalette palette;
        palette.setColor(QPalette::Window, background);
        setPalette(palette);
        setAutoFillBackground(true);
        resize(80, 40);
    }

    int paints = 0;
    int presses = 0;

protected:
    // Draws nothing itself, since auto-fill paints the background first. The counter is what
    // WaitForPendingPaints watches.
    void paintEvent(QPaintEvent*) override { ++paints; }
    // Counts presses that the button passes on to its parent.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// What the window shows at the moment each release reaches the button.
class ShownAtRelease final : public QObject {
public:
    explicit ShownAtRelease(std::function<QColor()> shown)
        : shown_(std::move(shown))
    {
    }

    QList<QColor> colours;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Runs before the button handles the release, so the colour is whatever was drawn while
        // pressed.
        if (event->type() == QEvent::MouseButtonRelease)
            colours << shown_();
        return false;
    }

private:
    std::function<QColor()> shown_;
};

}

class GraphicButtonTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void leftClickInside();
    void otherButtonsDrawOnlyOnRelease_data();
    void otherButtonsDrawOnlyOnRelease();
    void releaseEdges_data();
    void releaseEdges();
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

private:
    QWindow* Window() const { return host_->windowHandle(); }
    QPoint At(QPoint inButton) const { return button_->mapTo(host_.get(), inButton); }
    QColor Shown(QPoint inButton = {10, 5}) const;
    void MoveTo(QPoint inButton) { QTest::mouseMove(Window(), At(inButton)); }
    // (70, 35) lies inside the 80x40 host but outside the button, which covers x 10..29 and y
    // 10..19.
    void MoveAway() { QTest::mouseMove(Window(), {70, 35}); }
    void Press(QPoint inButton, Qt::MouseButton b = Qt::LeftButton) { QTest::mousePress(Window(), b, {}, At(inButton)); }
    void Release(QPoint inButton, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseRelease(Window(), b, {}, At(inButton)); }
    void WaitForPendingPaints();

    std::unique_ptr<Host> host_;
    TGraphicButton* button_ = nullptr;
    int clicks_ = 0;
    QObject* sender_ = nullptr;
};

QColor GraphicButtonTest::Shown(QPoint inButton) const
{
    // The screen holds what was really drawn; grabbing the widget would paint it afresh.
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(host_->winId()).toImage();
    return QColor(screen.pixel(At(inButton))).toRgb();
}

// Any update still pending is painted in the same pass as the host's own.
void GraphicButtonTest::WaitForPendingPaints()
{
    const int before = host_->paints;
    // A small region away from the button. The paint counter rises only once the event loop has
    // handled this update along with anything else pending.
    host_->update(QRect(70, 30, 5, 5));
    QTRY_VERIFY(host_->paints > before);
}

void GraphicButtonTest::init()
{
    host_ = std::make_unique<Host>();
    button_ = new TGraphicButton(host_.get());
    button_->setGeometry(QRect(QPoint(10, 10), pictureSize));
    button_->SkinNormal()->SetGraphic(Solid(red));
    button_->SkinOver()->SetGraphic(Solid(green));
    button_->SkinDown()->SetGraphic(Solid(blue));
    clicks_ = 0;
    sender_ = nullptr;
    button_->SetOnClick([this](QObject* sender) {
        ++clicks_;
        sender_ = sender;
    });
    host_->show();
    QVERIFY(QTest::qWaitForWindowExposed(host_.get()));
    // The pointer is moved off the button before the first look, so every test starts from the
    // normal picture.
    MoveAway();
    QTRY_COMPARE(Shown(), red);
}

void GraphicButtonTest::cleanup()
{
    host_.reset();
}

void GraphicButtonTest::leftClickInside()
{
    MoveTo({5, 5});
    QCOMPARE(Shown(), green);
    Press({5, 5});
    QCOMPARE(Shown(), blue);
    Release({5, 5});
    QCOMPARE(Shown(), green);
    QCOMPARE(clicks_, 1);
    QCOMPARE(sender_, button_);
    // A press on a button must not reach the window beneath, which would start a window move.
    QCOMPARE(host_->presses, 0);
}

void GraphicButtonTest::otherButtonsDrawOnlyOnRelease_data()
{
    QTest::addColumn<Qt::MouseButton>("mouseButton");
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

void GraphicButtonTest::otherButtonsDrawOnlyOnRelease()
{
    QFETCH(Qt::MouseButton, mouseButton);
    MoveTo({5, 5});
    // A repaint shows the normal picture even under the pointer, so both draws can be seen.
    button_->update();
    QTRY_COMPARE(Shown(), red);
    Press({5, 5}, mouseButton);
    // A press with another button draws nothing, and its release draws the over picture without a
    // click.
    QCOMPARE(Shown(), red);
    Release({5, 5}, mouseButton);
    QCOMPARE(Shown(), green);
    QCOMPARE(clicks_, 0);
}

void GraphicButtonTest::releaseEdges_data()
{
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<int>("clicks");
    // A release at (20, 10), one past the last pixel on both axes, still clicks, while (21, 0) and
    // any negative coordinate do not. The inside check counts the right and bottom edges as
    // inside.
    QTest::newRow("one beyond bottom right") << QPoint(20, 10) << 1;
    QTest::newRow("last pixel") << QPoint(19, 9) << 1;
    QTest::newRow("left of the button") << QPoint(-1, 0) << 0;
    QTest::newRow("two beyond the right edge") << QPoint(21, 0) << 0;
    QTest::newRow("above the button") << QPoint(0, -1) << 0;
}

// Qt hands the release to the pressed button in its own coordinates, also outside it.
void GraphicButtonTest::releaseEdges()
{
    QFETCH(QPoint, release);
    QFETCH(int, clicks);
    MoveTo({5, 5});
    Press({5, 5});
    Release(release);
    QCOMPARE(clicks_, clicks);
    QCOMPARE(Shown(), green);
}

void GraphicButtonTest::leaveWhilePressedThenReleaseOutside()
{
    MoveTo({5, 5});
    Press({5, 5});
    // Leaving while pressed draws the normal picture.
    MoveTo({40, 5});
    QCOMPARE(Shown(), red);
    Release({40, 5});
    // Qt's own leave after the release must not take the over picture away.
    QCOMPARE(Shown(), green);
    QCOMPARE(clicks_, 0);
    // Pending updates are flushed to show that no later paint removes the over picture.
    WaitForPendingPaints();
    QCOMPARE(Shown(), green);
}

void GraphicButtonTest::leaveAndReenterWhilePressed()
{
    MoveTo({5, 5});
    Press({5, 5});
    MoveTo({40, 5});
    QCOMPARE(Shown(), red);
    MoveTo({6, 5});
    QCOMPARE(Shown(), green);
    Release({6, 5});
    QCOMPARE(Shown(), green);
    QCOMPARE(clicks_, 1);
    // Back outside, Qt's leave draws the normal picture once more.
    MoveAway();
    QCOMPARE(Shown(), red);
}

void GraphicButtonTest::doubleClickGivesTwoClicks()
{
    // The probe reads the screen at each release, before the button reacts.
    ShownAtRelease probe([this] { return Shown(); });
    button_->installEventFilter(&probe);
    MoveTo({5, 5});
    // Two releases reach the button, and each one ends a click. The double-click counts as a press
    // and does not reach the host.
    QTest::mouseDClick(Window(), Qt::LeftButton, {}, At({5, 5}));
    QCOMPARE(clicks_, 2);
    QCOMPARE(host_->presses, 0);
    QCOMPARE(probe.colours, (QList<QColor>{blue, blue}));
    QCOMPARE(Shown(), green);
}

void GraphicButtonTest::emptyPicturesClickOnlyAtOrigin_data()
{
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<int>("clicks");
    // The click area follows the normal picture's size, not the widget's 20x10. With an empty
    // picture the inclusive range is 0..0 on both axes, so only the origin clicks.
    QTest::newRow("origin") << QPoint(0, 0) << 1;
    QTest::newRow("one right") << QPoint(1, 0) << 0;
    QTest::newRow("one down") << QPoint(0, 1) << 0;
}

void GraphicButtonTest::emptyPicturesClickOnlyAtOrigin()
{
    QFETCH(QPoint, release);
    QFETCH(int, clicks);
    const TPicture empty;
    button_->SkinOver()->Assign(empty);
    button_->SkinDown()->Assign(empty);
    // Normal is set through its setter, while over and down are assigned into the button's own
    // pictures.
    button_->SetSkinNormal(&empty);
    QTRY_COMPARE(Shown(), background);
    MoveTo({0, 0});
    Press({0, 0});
    QCOMPARE(Shown({0, 0}), background);
    Release(release);
    QCOMPARE(Shown({0, 0}), background);
    QCOMPARE(clicks_, clicks);
}

void GraphicButtonTest::worksWithoutHandler()
{
    // With no handler set, press and release still draw as usual.
    button_->SetOnClick({});
    MoveTo({5, 5});
    Press({5, 5});
    QCOMPARE(Shown(), blue);
    Release({5, 5});
    QCOMPARE(Shown(), green);
    QCOMPARE(clicks_, 0);
}

void GraphicButtonTest::skinsAreCopiesAndNullIsIgnored()
{
    TPicture* const ownOver = button_->SkinOver();
    // A null skin is ignored, and the button keeps the same picture object.
    button_->SetSkinOver(nullptr);
    QCOMPARE(button_->SkinOver(), ownOver);
    QCOMPARE(ownOver->Graphic(), Solid(green));

    {
        TPicture given;
        given.SetGraphic(Solid(yellow));
        // The setter copies into the button's own picture, so changing or destroying given
        // afterwards leaves the copy yellow.
        button_->SetSkinOver(&given);
        given.SetGraphic(Solid(cyan));
        QCOMPARE(given.Graphic(), Solid(cyan));
    }
    QCOMPARE(button_->SkinOver(), ownOver);
    MoveTo({5, 5});
    QCOMPARE(Shown(), yellow);
}

void GraphicButtonTest::onlyTheNormalPictureRepaints()
{
    MoveTo({5, 5});
    QCOMPARE(Shown(), green);
    TPicture picture;
    picture.SetGraphic(Solid(yellow));
    button_->SetSkinOver(&picture);
    picture.SetGraphic(Solid(cyan));
    button_->SetSkinDown(&picture);
    // Setting the over and down pictures schedules no repaint, so after pending paints the screen
    // still shows green.
    WaitForPendingPaints();
    QCOMPARE(Shown(), green);

    // The new pictures appear at the next event that draws them.
    Press({5, 5});
    QCOMPARE(Shown(), cyan);
    Release({5, 5});
    QCOMPARE(Shown(), yellow);

    // A change to the normal picture's graphic repaints the button by itself.
    button_->SkinNormal()->SetGraphic(Solid(blue));
    QTRY_COMPARE(Shown(), blue);
}

void GraphicButtonTest::alphaComposesWithoutClearingUntilRepaint()
{
    // Normal: red right half. Over: green bottom half. Both see-through elsewhere.
    button_->SkinNormal()->SetGraphic(HalfSolid(red, Qt::Vertical));
    button_->SkinOver()->SetGraphic(HalfSolid(green, Qt::Horizontal));
    // topLeft is in neither half, topRight is in the red right half, bottomLeft is in the green
    // bottom half, and bottomRight is in both.
    const QPoint topLeft{4, 2}, topRight{15, 2}, bottomLeft{4, 7}, bottomRight{15, 7};
    QTRY_COMPARE(Shown(topLeft), background);
    QCOMPARE(Shown(topRight), red);
    QCOMPARE(Shown(bottomLeft), background);

    MoveTo(topLeft);
    QCOMPARE(Shown(topLeft), background);
    QCOMPARE(Shown(topRight), red);
    QCOMPARE(Shown(bottomLeft), green);
    QCOMPARE(Shown(bottomRight), green);

    // Leaving lays the normal picture over the over picture: where the normal
    // one is see-through the over picture stays.
    MoveAway();
    QCOMPARE(Shown(bottomLeft), green);
    QCOMPARE(Shown(bottomRight), red);

    // A full repaint fills the background first, so the green left at bottom left goes away.
    button_->update();
    QTRY_COMPARE(Shown(bottomLeft), background);
    QCOMPARE(Shown(bottomRight), red);
    QCOMPARE(Shown(topLeft), background);
}

void GraphicButtonTest::pictureLoadsPngWithAlpha()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("over.png"));
    QVERIFY(HalfSolid(green, Qt::Horizontal).save(file));

    TPicture picture;
    int changes = 0;
    // Changed carries the picture as its sender.
    connect(&picture, &TPicture::Changed, this, [&](QObject* sender) {
        ++changes;
        QCOMPARE(sender, &picture);
    });
    QCOMPARE(picture.Width(), 0);
    QCOMPARE(picture.Height(), 0);
    picture.LoadFromFile(file);
    QCOMPARE(changes, 1);
    QCOMPARE(picture.Width(), 20);
    QCOMPARE(picture.Height(), 10);
    // (4, 2) is in the see-through top half and (4, 7) is in the green bottom half.
    QCOMPARE(qAlpha(picture.Graphic().pixel(4, 2)), 0);
    QCOMPARE(QColor(picture.Graphic().pixel(4, 7)), green);

    // A failed load throws and leaves the picture and the change count as they were.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, picture.LoadFromFile(dir.filePath(QStringLiteral("missing.png"))));
    QCOMPARE(changes, 1);
    QCOMPARE(picture.Width(), 20);
}

QTEST_MAIN(GraphicButtonTest)
#include "GraphicButtonTest.moc"
