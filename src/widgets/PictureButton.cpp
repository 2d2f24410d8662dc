#include "widgets/PictureButton.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <optional>
#include <utility>

namespace {

using PictureButtonRules::Event;
using PictureButtonRules::MouseButton;
using PictureButtonRules::Skin;

// Buttons beyond these three are not ours: they go on to the parent.
std::optional<MouseButton> buttonOf(const QMouseEvent& event)
{
    switch (event.button()) {
    case Qt::LeftButton:
        return MouseButton::Left;
    case Qt::RightButton:
        return MouseButton::Right;
    case Qt::MiddleButton:
        return MouseButton::Middle;
    default:
        return std::nullopt;
    }
}

// Whole pixels, rounded down, so a pointer a fraction left of the edge is outside.
QPoint pixelOf(const QMouseEvent& event)
{
    const QPointF at = event.position();
    return {static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y()))};
}

}

PictureButton::PictureButton(QWidget* owner)
    : QWidget(owner)
{
    setFocusPolicy(Qt::NoFocus);
    // Only the normal picture is watched: the others show at the next pointer event anyway.
    connect(&m_normalPicture, &Picture::changed, this, &PictureButton::onNormalPictureChanged);
    setGeometry(0, 0, 50, 50);
}

void PictureButton::setNormalPicture(const Picture* value)
{
    if (value)
        m_normalPicture.assign(*value);
}

void PictureButton::setOverPicture(const Picture* value)
{
    if (value)
        m_overPicture.assign(*value);
}

void PictureButton::setDownPicture(const Picture* value)
{
    if (value)
        m_downPicture.assign(*value);
}

void PictureButton::setClickHandler(ClickHandler handler)
{
    m_clickHandler = std::move(handler);
}

void PictureButton::drawPicture(const Picture& picture)
{
    if (picture.isEmpty() || !surfaceReady())
        return;
    {
        QPainter painter(&m_surface);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), picture.image());
    }
    if (m_inPaint)
        return; // the paint in progress puts the surface on screen
    m_blitOnly = true;
    repaint();
    m_blitOnly = false;
}

void PictureButton::onNormalPictureChanged()
{
    // An immediate blit may come before the scheduled paint and take its place.
    m_repaintPending = true;
    update();
}

void PictureButton::onPointerEnter()
{
    draw(Event::PointerEnter);
}

void PictureButton::onPointerLeave()
{
    draw(Event::PointerLeave);
}

void PictureButton::onPress(MouseButton button)
{
    draw(Event::Press, button);
}

void PictureButton::onRelease(MouseButton button, int x, int y)
{
    draw(Event::Release, button);
    if (!PictureButtonRules::isClick(button, static_cast<bool>(m_clickHandler), x, y,
                                     {m_normalPicture.width(), m_normalPicture.height()}))
        return;
    // A copy, so that the handler may replace itself while it runs.
    const ClickHandler handler = m_clickHandler;
    handler(this);
}

void PictureButton::paintEvent(QPaintEvent*)
{
    if (!surfaceReady())
        return;
    if (!m_blitOnly || m_repaintPending) {
        // A real repaint: the parent's background first, then the normal picture.
        m_repaintPending = false;
        m_surface.fill(Qt::transparent);
        m_inPaint = true;
        draw(Event::Repaint);
        m_inPaint = false;
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_surface);
}

void PictureButton::enterEvent(QEnterEvent*)
{
    setPointerInside(true);
}

void PictureButton::leaveEvent(QEvent*)
{
    setPointerInside(false);
}

void PictureButton::mousePressEvent(QMouseEvent* event)
{
    const auto button = buttonOf(*event);
    if (!button) {
        event->ignore();
        return;
    }
    onPress(*button);
}

// While a mouse button is held Qt keeps enter and leave back until the
// release, so the crossings are read from the moves the pressed button gets.
void PictureButton::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() != Qt::NoButton)
        setPointerInside(rect().contains(pixelOf(*event)));
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event)
{
    const auto button = buttonOf(*event);
    if (!button) {
        event->ignore();
        return;
    }
    const QPoint at = pixelOf(*event);
    onRelease(*button, at.x(), at.y());
}

void PictureButton::draw(Event event, MouseButton button)
{
    if (const auto skin = PictureButtonRules::skinDrawnOn(event, button))
        drawPicture(pictureFor(*skin));
}

const Picture& PictureButton::pictureFor(Skin skin) const
{
    switch (skin) {
    case Skin::Over:
        return m_overPicture;
    case Skin::Down:
        return m_downPicture;
    case Skin::Normal:
        break;
    }
    return m_normalPicture;
}

// Enter and leave come from Qt and from the moves of a press; each crossing counts once, so the
// leave Qt delivers after a release outside finds the pointer already gone and draws nothing.
void PictureButton::setPointerInside(bool inside)
{
    if (inside == m_pointerInside)
        return;
    m_pointerInside = inside;
    if (inside)
        onPointerEnter();
    else
        onPointerLeave();
}

// Fits the surface to the button's size and pixel density; a new surface is
// transparent. False while the button has no area to draw on.
bool PictureButton::surfaceReady()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (pixels.isEmpty())
        return false;
    if (m_surface.size() != pixels || m_surface.devicePixelRatio() != ratio) {
        m_surface = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_surface.setDevicePixelRatio(ratio);
        m_surface.fill(Qt::transparent);
    }
    return true;
}
