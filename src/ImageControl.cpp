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

void ImageControl::SetStretch(bool stretch)
{
    m_stretch = stretch;
    update();
}

void ImageControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_stretch)
        painter.drawImage(rect(), m_picture);
    else
        painter.drawImage(0, 0, m_picture);
}
