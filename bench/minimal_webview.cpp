// The least a program on this engine can be: web views showing pages, with a
// named persistent profile as Tavoren has (disk cache, cookies), so that
// start-up time, hand-off time and memory can be measured against a fair floor.
//
//   bench-minimal-webview [--window WxH] [--view X,Y,WxH] URL
//                         [--then URL2 [--then-window WxH] [--then-view X,Y,WxH]]
//
// Shows URL in a view placed in a window as given (the view fills the window
// unless placed). With --then, a second window waits hidden on a blank page;
// a line on standard input shows it and sends it to URL2, as a game host does
// when the portal hands a game off.

#include <QApplication>
#include <QCommandLineParser>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTextStream>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <optional>

#include <unistd.h>

namespace {

std::optional<QSize> sizeOf(const QString& text)
{
    const auto match = QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return QSize(match.captured(1).toInt(), match.captured(2).toInt());
}

std::optional<QRect> rectOf(const QString& text)
{
    const auto match = QRegularExpression(QStringLiteral("^(\\d+),(\\d+),(\\d+x\\d+)$")).match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return QRect(QPoint(match.captured(1).toInt(), match.captured(2).toInt()), *sizeOf(match.captured(3)));
}

// A top-level window holding one view, both sized as asked.
class PageWindow final : public QWidget {
public:
    PageWindow(QWebEngineProfile* profile, QSize size, std::optional<QRect> place)
        : m_view(new QWebEngineView(this))
    {
        m_view->setPage(new QWebEnginePage(profile, m_view));
        resize(size);
        m_view->setGeometry(place.value_or(QRect(QPoint(), size)));
    }

    void load(const QString& address) { m_view->setUrl(QUrl(address)); }

private:
    QWebEngineView* m_view;
};

[[noreturn]] void fail(const QString& message)
{
    QTextStream(stderr) << message << '\n';
    ::exit(2);
}

}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("URL"), QStringLiteral("the page to show"));
    const QCommandLineOption window(QStringLiteral("window"), QStringLiteral("window size"), QStringLiteral("WxH"),
                                    QStringLiteral("605x365"));
    const QCommandLineOption view(QStringLiteral("view"), QStringLiteral("view place"), QStringLiteral("X,Y,WxH"));
    const QCommandLineOption then(QStringLiteral("then"), QStringLiteral("page of the second window"), QStringLiteral("URL"));
    const QCommandLineOption thenWindow(QStringLiteral("then-window"), QStringLiteral("second window size"),
                                        QStringLiteral("WxH"), QStringLiteral("605x365"));
    const QCommandLineOption thenView(QStringLiteral("then-view"), QStringLiteral("second view place"),
                                      QStringLiteral("X,Y,WxH"));
    parser.addOptions({window, view, then, thenWindow, thenView});
    parser.addHelpOption();
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        fail(QStringLiteral("usage: bench-minimal-webview [options] URL (see --help)"));

    const auto windowSize = [&](const QCommandLineOption& option) {
        const auto size = sizeOf(parser.value(option));
        if (!size)
            fail(QStringLiteral("not WxH: ") + parser.value(option));
        return *size;
    };
    const auto viewPlace = [&](const QCommandLineOption& option) -> std::optional<QRect> {
        if (!parser.isSet(option))
            return std::nullopt;
        const auto place = rectOf(parser.value(option));
        if (!place)
            fail(QStringLiteral("not X,Y,WxH: ") + parser.value(option));
        return place;
    };

    // Stored where the engine keeps a named profile, in the user's data and
    // cache folders, as tavoren's is: a home kept from one start to the next
    // gives both the same warm profile.
    QWebEngineProfile profile(QStringLiteral("MinimalWebView"));
    profile.setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    profile.setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);

    // Declared after the profile, so the windows and their pages go first:
    // a page must not outlive its profile.
    PageWindow first(&profile, windowSize(window), viewPlace(view));
    first.load(parser.positionalArguments().first());
    first.show();

    std::optional<PageWindow> second;
    std::optional<QSocketNotifier> input;
    if (parser.isSet(then)) {
        second.emplace(&profile, windowSize(thenWindow), viewPlace(thenView));
        second->load(QStringLiteral("about:blank"));
        input.emplace(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&*input, &QSocketNotifier::activated, [&] {
            char line[256];
            if (::read(STDIN_FILENO, line, sizeof line) <= 0 || second->isVisible()) {
                input->setEnabled(false);
                return;
            }
            second->show();
            second->load(parser.value(then));
        });
    }
    return QApplication::exec();
}
