#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Empties the browser's cache and keeps its cookies and the pages' own
// storage: the HTTP cache, in memory and on disk, and the visited links go.
// The engine clears in the background; finished() follows once it has
// removed the cached entries from disk, or after a few seconds at most, and
// the program stays responsive meanwhile.
class CacheCleaner final : public QObject {
    Q_OBJECT
public:
    explicit CacheCleaner(QObject* parent = nullptr);

    // Returns at once. A clean already running goes on as it is.
    void start();
    bool isRunning() const { return m_poll.isActive(); }

    // How many entries the engine's disk cache holds in a folder and below it.
    static int entryCount(const QString& cacheFolder);

signals:
    void finished();

private:
    void poll();

    QTimer m_poll;
    QElapsedTimer m_elapsed;
    QElapsedTimer m_sinceLastChange;
    int m_entriesLeft = 0;
};
