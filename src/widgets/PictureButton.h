#pragma once

#include "widgets/Picture.h"
#include "rules/PictureButtonRules.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QEnterEvent;
class QMouseEvent;
class QPaintEvent;

// The picture button of every window: no caption, no focus, no keys, just a
// normal, an over and a down picture, and a click when the left button is
// released over the normal picture. It is a non-native child widget, so it
// lives on its parent's surface and the parent shows through its transparent
// pixels.
//
// Pointer feedback is drawn at once and without clearing, so a picture with
// alpha is laid over whatever the button showed before. A widget can only draw
// inside a paint event, so the button keeps its own surface (what it shows):
// feedback is composed onto that surface and blitted by an immediate repaint,
// while a real repaint starts the surface afresh from the normal picture.
class PictureButton final : public QWidget {
    Q_OBJECT

public:
    // Called with the button as sender.
    using ClickHandler = std::function<void(QObject* sender)>;

    explicit PictureButton(QWidget* owner = nullptr);

    // The button's own pictures; they live as long as the button.
    Picture* normalPicture() { return &m_normalPicture; }
    Picture* overPicture() { return &m_overPicture; }
    Picture* downPicture() { return &m_downPicture; }

    // Copy the given picture's content; null is ignored.
    void setNormalPicture(const Picture* value);
    void setOverPicture(const Picture* value);
    void setDownPicture(const Picture* value);

    // Without a handler the button never clicks.
    void setClickHandler(ClickHandler handler);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    using MouseButton = PictureButtonRules::MouseButton;

    void onNormalPictureChanged();
    void onPointerEnter();
    void onPointerLeave();
    void onPress(MouseButton button);
    // x and y in the button's own whole pixels.
    void onRelease(MouseButton button, int x, int y);

    // Lays the picture over what the button shows, stretched to the button,
    // and puts the result on screen straight away. An empty picture draws
    // nothing.
    void drawPicture(const Picture& picture);
    void draw(PictureButtonRules::Event event, MouseButton button = MouseButton::Left);
    const Picture& pictureFor(PictureButtonRules::Skin skin) const;
    void setPointerInside(bool inside);
    bool surfaceReady();

    Picture m_normalPicture;
    Picture m_overPicture;
    Picture m_downPicture;
    ClickHandler m_clickHandler;

    QImage m_surface;
    bool m_pointerInside = false;
    bool m_inPaint = false;
    bool m_blitOnly = false;
    bool m_repaintPending = false;
};
