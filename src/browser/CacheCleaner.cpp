#include "browser/CacheCleaner.h"

#include "browser/BrowserProfile.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QWebEngineProfile>

namespace {

constexpr int PollMs = 50;
// An entry file the engine does not know of (one a crash left behind) is
// never cleared: once nothing has gone for this long, the engine is done.
constexpr int QuietMs = 500;
constexpr int WaitLimitMs = 5000;

}

CacheCleaner::CacheCleaner(QObject* parent)
    : QObject(parent)
{
    m_poll.setInterval(PollMs);
    connect(&m_poll, &QTimer::timeout, this, &CacheCleaner::poll);
}

void CacheCleaner::start()
{
    if (isRunning())
        return;
    QWebEngineProfile* profile = BrowserProfile::instance();
    profile->clearHttpCache();
    profile->clearAllVisitedLinks();
    m_entriesLeft = entryCount(profile->cachePath());
    m_elapsed.start();
    m_sinceLastChange.start();
    m_poll.start();
}

void CacheCleaner::poll()
{
    const int entries = entryCount(BrowserProfile::instance()->cachePath());
    if (entries != m_entriesLeft) {
        m_entriesLeft = entries;
        m_sinceLastChange.start();
    }
    if (entries > 0 && m_sinceLastChange.elapsed() < QuietMs && m_elapsed.elapsed() < WaitLimitMs)
        return;
    m_poll.stop();
    emit finished();
}

// The engine's disk cache keeps each entry in files named by a 16-digit hash
// and a stream suffix; its index files stay when the cache is empty.
int CacheCleaner::entryCount(const QString& cacheFolder)
{
    static const QRegularExpression entry(QStringLiteral("^[0-9a-f]{16}_[0-9s]$"));
    int count = 0;
    QDirIterator files(cacheFolder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        if (entry.match(files.fileName()).hasMatch())
            ++count;
    }
    return count;
}
