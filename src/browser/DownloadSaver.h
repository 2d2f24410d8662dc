#pragma once

#include <QObject>
#include <QString>

class QWebEngineDownloadRequest;

// Saves every download of the browser profile into one folder, under a name
// that cannot leave it nor replace a file there, and says where it went.
class DownloadSaver final : public QObject {
    Q_OBJECT
public:
    // The folder is made when the first download comes.
    explicit DownloadSaver(const QString& folder, QObject* parent = nullptr);

signals:
    // A download is complete at this path.
    void saved(const QString& path);

private:
    void save(QWebEngineDownloadRequest* download);
    QString freeFileName(const QString& suggested) const;

    QString m_folder;
};
