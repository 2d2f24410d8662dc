/*
 * Paints the held image unscaled at the widget's top-left; setting a new image schedules a
 * repaint.
 */
#include "ImageControl.h"

#include <QPainter>

ImageControl::ImageControl(QWidget* parent)
    : QWidget(parent)
{
}

void ImageControl::SetPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void ImageControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}
