#include "Tgraphicbtn.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <optional>
#include <utility>

namespace {

using GraphicButtonRules::Event;
using GraphicButtonRules::Skin;

// Buttons beyond these three are not ours: they go on to the parent.
std::optional<TMouseButton> ButtonOf(const QMouseEvent& event)
{
    switch (event.button()) {
    case Qt::LeftButton:
        return TMouseButton::Left;
    case Qt::RightButton:
        return TMouseButton::Right;
    case Qt::MiddleButton:
        return TMouseButton::Middle;
    default:
        return std::nullopt;
    }
}

// Whole pixels, rounded down, so a pointer a fraction left of the edge is outside.
QPoint PixelOf(const QMouseEvent& event)
{
    const QPointF at = event.position();
    return {static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y()))};
}

TShiftState ShiftOf(const QMouseEvent& event)
{
    return {event.modifiers(), event.buttons()};
}

}

TGraphicButton::TGraphicButton(QWidget* owner)
    : QWidget(owner)
{
    setFocusPolicy(Qt::NoFocus);
    // Only the normal picture is watched: the others show at the next pointer event anyway.
    connect(&skinNormal_, &TPicture::Changed, this, &TGraphicButton::GlyphChanged);
    setGeometry(0, 0, 50, 50);
}

void TGraphicButton::SetSkinNormal(const TPicture* value)
{
    if (value)
        skinNormal_.Assign(*value);
}

void TGraphicButton::SetSkinOver(const TPicture* value)
{
    if (value)
        skinOver_.Assign(*value);
}

void TGraphicButton::SetSkinDown(const TPicture* value)
{
    if (value)
        skinDown_.Assign(*value);
}

void TGraphicButton::SetOnClick(TNotifyEvent value)
{
    onClick_ = std::move(value);
}

void TGraphicButton::drawBmp(const TPicture& picture)
{
    if (picture.Empty() || !SurfaceReady())
        return;
    {
        QPainter painter(&surface_);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), picture.Graphic());
    }
    if (inPaint_)
        return; // the paint in progress puts the surface on screen
    blitOnly_ = true;
    repaint();
    blitOnly_ = false;
}

void TGraphicButton::Paint()
{
    Draw(Event::Repaint);
}

void TGraphicButton::GlyphChanged(QObject*)
{
    // An immediate blit may come before the scheduled paint and take its place.
    repaintPending_ = true;
    update();
}

void TGraphicButton::Button1MouseEnter(QObject*)
{
    Draw(Event::PointerEnter);
}

void TGraphicButton::Button1MouseLeave(QObject*)
{
    Draw(Event::PointerLeave);
}

void TGraphicButton::Button1MouseDown(QObject*, TMouseButton button, TShiftState, int, int)
{
    Draw(Event::Press, button);
}

void TGraphicButton::Button1MouseUp(QObject*, TMouseButton button, TShiftState, int x, int y)
{
    Draw(Event::Release, button);
    if (!GraphicButtonRules::IsClick(button, static_cast<bool>(onClick_), x, y,
                                     {skinNormal_.Width(), skinNormal_.Height()}))
        return;
    // A copy, so that the handler may replace itself while it runs.
    const TNotifyEvent handler = onClick_;
    handler(this);
}

void TGraphicButton::paintEvent(QPaintEvent*)
{
    if (!SurfaceReady())
        return;
    if (!blitOnly_ || repaintPending_) {
        // A real repaint: the parent's background first, then the normal picture.
        repaintPending_ = false;
        surface_.fill(Qt::transparent);
        inPaint_ = true;
        Paint();
        inPaint_ = false;
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), surface_);
}

void TGraphicButton::enterEvent(QEnterEvent*)
{
    PointerInside(true);
}

void TGraphicButton::leaveEvent(QEvent*)
{
    PointerInside(false);
}

void TGraphicButton::mousePressEvent(QMouseEvent* event)
{
    const auto button = ButtonOf(*event);
    if (!button) {
        event->ignore();
        return;
    }
    const QPoint at = PixelOf(*event);
    Button1MouseDown(this, *button, ShiftOf(*event), at.x(), at.y());
}

// While a mouse button is held Qt keeps enter and leave back until the
// release, so the crossings are read from the moves the pressed button gets.
void TGraphicButton::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() != Qt::NoButton)
        PointerInside(rect().contains(PixelOf(*event)));
}

void TGraphicButton::mouseReleaseEvent(QMouseEvent* event)
{
    const auto button = ButtonOf(*event);
    if (!button) {
        event->ignore();
        return;
    }
    const QPoint at = PixelOf(*event);
    Button1MouseUp(this, *button, ShiftOf(*event), at.x(), at.y());
}

void TGraphicButton::Draw(Event event, TMouseButton button)
{
    if (const auto skin = GraphicButtonRules::SkinDrawnOn(event, button))
        drawBmp(SkinPicture(*skin));
}

const TPicture& TGraphicButton::SkinPicture(Skin skin) const
{
    switch (skin) {
    case Skin::Over:
        return skinOver_;
    case Skin::Down:
        return skinDown_;
    case Skin::Normal:
        break;
    }
    return skinNormal_;
}

// Enter and leave come from Qt and from the moves of a press; each crossing counts once, so the
// leave Qt delivers after a release outside finds the pointer already gone and draws nothing.
void TGraphicButton::PointerInside(bool inside)
{
    if (inside == pointerInside_)
        return;
    pointerInside_ = inside;
    if (inside)
        Button1MouseEnter(this);
    else
        Button1MouseLeave(this);
}

// Fits the surface to the button's size and pixel density; a new surface is
// transparent. False while the button has no area to draw on.
bool TGraphicButton::SurfaceReady()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (pixels.isEmpty())
        return false;
    if (surface_.size() != pixels || surface_.devicePixelRatio() != ratio) {
        surface_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        surface_.setDevicePixelRatio(ratio);
        surface_.fill(Qt::transparent);
    }
    return true;
}
