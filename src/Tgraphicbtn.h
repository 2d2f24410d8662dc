#pragma once

#include "Picture.h"
#include "rules/GraphicButtonRules.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QEnterEvent;
class QMouseEvent;
class QPaintEvent;

using TNotifyEvent = std::function<void(QObject* sender)>;
using TMouseButton = GraphicButtonRules::MouseButton;

// Modifier keys and held mouse buttons at the time of a mouse event.
struct TShiftState {
    Qt::KeyboardModifiers keys;
    Qt::MouseButtons buttons;
};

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
class TGraphicButton final : public QWidget {
    Q_OBJECT

public:
    explicit TGraphicButton(QWidget* owner = nullptr);

    // The button's own pictures; they live as long as the button.
    TPicture* SkinNormal() { return &skinNormal_; }
    TPicture* SkinOver() { return &skinOver_; }
    TPicture* SkinDown() { return &skinDown_; }

    // Copy the given picture's content; null is ignored.
    void SetSkinNormal(const TPicture* value);
    void SetSkinOver(const TPicture* value);
    void SetSkinDown(const TPicture* value);

    const TNotifyEvent& OnClick() const { return onClick_; }
    void SetOnClick(TNotifyEvent value);

    // Lays the picture over what the button shows, stretched to the button,
    // and puts the result on screen straight away. An empty picture draws
    // nothing.
    void drawBmp(const TPicture& picture);
    void Paint();
    void GlyphChanged(QObject* sender);

    void Button1MouseEnter(QObject* sender);
    void Button1MouseLeave(QObject* sender);
    void Button1MouseDown(QObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void Button1MouseUp(QObject* sender, TMouseButton button, TShiftState shift, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Draw(GraphicButtonRules::Event event, TMouseButton button = TMouseButton::Left);
    const TPicture& SkinPicture(GraphicButtonRules::Skin skin) const;
    void PointerInside(bool inside);
    bool SurfaceReady();

    TPicture skinNormal_;
    TPicture skinOver_;
    TPicture skinDown_;
    TNotifyEvent onClick_;

    QImage surface_;
    bool pointerInside_ = false;
    bool inPaint_ = false;
    bool blitOnly_ = false;
    bool repaintPending_ = false;
};
