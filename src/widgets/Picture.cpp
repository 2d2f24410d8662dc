/*
 * Holds one image, loaded from the preload cache or a file, with a 2x file chosen on dense
 * screens; every content change emits changed.
 */
#include "widgets/Picture.h"
#include "widgets/PreloadedPictures.h"

#include <QFile>
#include <QImageReader>

#include <stdexcept>

namespace {

// "<name>@2x.<suffix>" beside "<name>.<suffix>", as Qt names its own dense pictures.
QString denseFileOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A dot counts as the suffix's only after the last slash; otherwise @2x goes at the end, so
    // "a.b/pic" gives "a.b/pic@2x".
    const qsizetype stem = dot > fileName.lastIndexOf(u'/') ? dot : fileName.size();
    return QString(fileName).insert(stem, QLatin1String("@2x"));
}

}

Picture::Picture(QObject* parent)
    : QObject(parent)
{
}

void Picture::setImage(const QImage& image)
{
    m_image = image;
    // Emitted on every call, even when the new image equals the old.
    emit changed(this);
}

void Picture::assign(const Picture& source)
{
    setImage(source.m_image);
}

QString Picture::fileFor(const QString& fileName, qreal devicePixelRatio)
{
    if (devicePixelRatio <= 1)
        return fileName;
    const QString denseFile = denseFileOf(fileName);
    return QFile::exists(denseFile) ? denseFile : fileName;
}

void Picture::loadFromFile(const QString& fileName, qreal devicePixelRatio)
{
    const QString file = fileFor(fileName, devicePixelRatio);
    // Dense exactly when fileFor chose another name, the @2x file.
    const bool dense = file != fileName;
    // The cache is tried first; a miss becomes a null image and falls through to reading the file.
    QImage image = PreloadedPictures::find(file).value_or(QImage());
    if (image.isNull()) {
        QImageReader reader(file);
        image = reader.read();
        if (image.isNull())
            throw std::runtime_error(QStringLiteral("Cannot load the picture %1: %2")
                                         .arg(file, reader.errorString())
                                         .toStdString());
    }
    // Set after either source, so a 2x image reports half its pixel size as its own.
    if (dense)
        image.setDevicePixelRatio(2);
    setImage(image);
}
