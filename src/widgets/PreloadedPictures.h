#pragma once

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include <future>
#include <optional>

// Decodes the pictures of some folders on a worker thread while it lives, so
// that the windows' skins decode while the web engine starts on the GUI
// thread. Picture::loadFromFile takes an image from here when it has it. At
// most one lives at a time.
class PreloadedPictures final {
public:
    // Decodes the PNG pictures in the folders (Qt resource folders too): for a
    // device pixel ratio above 1 those named "<name>@2x.png" where they exist,
    // otherwise the others.
    PreloadedPictures(const QStringList& folders, qreal devicePixelRatio);
    ~PreloadedPictures();
    PreloadedPictures(const PreloadedPictures&) = delete;
    PreloadedPictures& operator=(const PreloadedPictures&) = delete;

    // The decoded image of the file, once decoding is done (it waits for
    // that); nothing if no preloading lives or the file is not among its own.
    static std::optional<QImage> find(const QString& fileName);

private:
    std::shared_future<QHash<QString, QImage>> m_decoded;
};
