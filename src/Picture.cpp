/*
 * Loads and holds one image, emitting Changed after each replacement. A failed load throws before
 * SetGraphic, so the content stays and no signal fires.
 */
#include "Picture.h"

#include <QImageReader>

#include <stdexcept>

TPicture::TPicture(QObject* parent)
    : QObject(parent)
{
}

void TPicture::SetGraphic(const QImage& graphic)
{
    graphic_ = graphic;
    // Emitted even when the new image equals the old one.
    emit Changed(this);
}

void TPicture::Assign(const TPicture& source)
{
    SetGraphic(source.graphic_);
}

void TPicture::LoadFromFile(const QString& fileName)
{
    QImageReader reader(fileName);
    const QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error(QStringLiteral("Cannot load the picture %1: %2")
                                     .arg(fileName, reader.errorString())
                                     .toStdString());
    SetGraphic(image);
}
