/*
 * Decodes the PNG files of some folders on a background task from construction and registers the
 * instance in a file-level pointer, through which the static find serves images to
 * Picture::loadFromFile; destruction unregisters it and then waits for the task.
 */
#include "widgets/PreloadedPictures.h"
#include "widgets/Picture.h"

#include <QDir>
#include <QImageReader>

namespace {

// The one live instance, or null; set last in the constructor and cleared first in the destructor.
const PreloadedPictures* current = nullptr;

// The files Picture::loadFromFile reads for the folders' pictures at this ratio.
QStringList filesFor(const QStringList& folders, qreal devicePixelRatio)
{
    QStringList files;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList({QStringLiteral("*.png")}, QDir::Files)) {
            // The @2x entries are skipped; fileFor maps each plain name to its @2x file where the
            // ratio asks for it and it exists, so each picture is listed once.
            if (!name.endsWith(QLatin1String("@2x.png")))
                files << Picture::fileFor(dir.filePath(name), devicePixelRatio);
        }
    }
    return files;
}

}

PreloadedPictures::PreloadedPictures(const QStringList& folders, qreal devicePixelRatio)
{
    Q_ASSERT(!current);
    const QStringList files = filesFor(folders, devicePixelRatio);
    // The list is captured by value, so the task touches nothing of the instance; share() lets
    // find call get() again and again, which a plain future allows only once.
    m_decoded = std::async(std::launch::async, [files] {
        QHash<QString, QImage> decoded;
        for (const QString& file : files) {
            QImage image = QImageReader(file).read();
            // Files that fail to decode are left out, so loadFromFile reads them itself and
            // reports the error.
            if (!image.isNull())
                decoded.insert(file, image);
        }
        return decoded;
    }).share();
    current = this;
}

PreloadedPictures::~PreloadedPictures()
{
    current = nullptr;
    // The worker holds nothing of ours, but must not outlive the program.
    m_decoded.wait();
}

std::optional<QImage> PreloadedPictures::find(const QString& fileName)
{
    if (!current)
        return std::nullopt;
    // Blocks until the task is done, so an early call may wait for all of the decoding.
    const QHash<QString, QImage>& decoded = current->m_decoded.get();
    const auto image = decoded.constFind(fileName);
    if (image == decoded.constEnd())
        return std::nullopt;
    return *image;
}
