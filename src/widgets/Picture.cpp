#include "widgets/Picture.h"

#include <QImageReader>

#include <stdexcept>

Picture::Picture(QObject* parent)
    : QObject(parent)
{
}

void Picture::setImage(const QImage& image)
{
    m_image = image;
    emit changed(this);
}

void Picture::assign(const Picture& source)
{
    setImage(source.m_image);
}

void Picture::loadFromFile(const QString& fileName)
{
    QImageReader reader(fileName);
    const QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error(QStringLiteral("Cannot load the picture %1: %2")
                                     .arg(fileName, reader.errorString())
                                     .toStdString());
    setImage(image);
}
