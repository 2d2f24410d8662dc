// The least a program on this engine can be: one web view showing one page,
// with a named persistent profile as Tavoren has (disk cache, cookies), so
// that start-up time and memory can be measured against a fair floor.

#include <QApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: bench-minimal-webview URL\n";
        return 2;
    }

    // Storage in a folder of its own, so a run neither reuses an earlier
    // run's cache nor leaves anything behind in the user's home.
    QTemporaryDir storage;
    if (!storage.isValid()) {
        QTextStream(stderr) << "cannot create a storage folder: " << storage.errorString() << '\n';
        return 1;
    }
    QWebEngineProfile profile(QStringLiteral("MinimalWebView"));
    profile.setPersistentStoragePath(storage.filePath(QStringLiteral("storage")));
    profile.setCachePath(storage.filePath(QStringLiteral("cache")));
    profile.setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    profile.setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);

    // Declared after the profile, so the view and the page it owns go first:
    // a page must not outlive its profile.
    QWebEngineView view;
    view.setPage(new QWebEnginePage(&profile, &view));
    view.resize(605, 365);
    view.setUrl(QUrl(QString::fromLocal8Bit(argv[1])));
    view.show();
    return QApplication::exec();
}
