/*
 * Paints one stored image, either at its own size from the corner or smoothly scaled over the
 * whole widget; each setter schedules a repaint.
 */
#include "widgets/ImageView.h"

#include <QPainter>

ImageView::ImageView(QWidget* parent)
    : QWidget(parent)
{
}

void ImageView::setImage(const QImage& picture)
{
    m_picture = picture;
    update();
}

void ImageView::setStretched(bool stretched)
{
    m_stretched = stretched;
    update();
}

void ImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_stretched) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The aspect ratio is not kept: the image fills rect() exactly.
        painter.drawImage(rect(), m_picture);
    } else {
        painter.drawImage(0, 0, m_picture);
    }
}
