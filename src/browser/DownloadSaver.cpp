/*
 * Takes each download the shared browser profile requests and saves it in the one folder under a
 * cleaned name that no file or link there already holds. Once the engine reports the download
 * complete, the full path is signalled. The folder is made, if needed, for each download.
 */
#include "browser/DownloadSaver.h"

#include "browser/BrowserProfile.h"
#include "rules/DownloadRules.h"

#include <QDir>
#include <QFileInfo>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

DownloadSaver::DownloadSaver(const QString& folder, QObject* parent)
    : QObject(parent)
    , m_folder(folder)
{
    connect(BrowserProfile::instance(), &QWebEngineProfile::downloadRequested, this, &DownloadSaver::save);
}

void DownloadSaver::save(QWebEngineDownloadRequest* download)
{
    // If the folder cannot be made, the download is cancelled instead of being left to the
    // engine's default place.
    if (!QDir().mkpath(m_folder)) {
        download->cancel();
        return;
    }
    download->setDownloadDirectory(m_folder);
    download->setDownloadFileName(freeFileName(download->suggestedFileName()));
    // Only a completed download is announced; a download that ends any other way passes silently.
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, download] {
        if (download->state() == QWebEngineDownloadRequest::DownloadCompleted)
            emit saved(QDir(download->downloadDirectory()).filePath(download->downloadFileName()));
    });
    download->accept();
}

// A name that is free at the time of asking; the engine writes under a
// temporary name until the download is whole.
QString DownloadSaver::freeFileName(const QString& suggested) const
{
    const std::string safe = DownloadRules::safeFileName(suggested.toStdString());
    const QDir folder(m_folder);
    QString name = QString::fromStdString(safe);
    // Numbering starts at 2: a taken name is tried as numberedFileName(safe, 2), then 3, and so
    // on. A dangling link counts as taken even though exists() says no.
    for (int n = 2; QFileInfo::exists(folder.filePath(name)) || QFileInfo(folder.filePath(name)).isSymLink(); ++n)
        name = QString::fromStdString(DownloadRules::numberedFileName(safe, n));
    return name;
}
