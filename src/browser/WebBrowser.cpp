#include "browser/WebBrowser.h"

#include "browser/BrowserProfile.h"
#include "browser/CrashNotice.h"
#include "platform/DesktopLinks.h"
#include "platform/FreedMemory.h"
#include "platform/PageDialogs.h"
#include "rules/ExternalLinkRules.h"
#include "rules/RendererRecoveryRules.h"

#include <QCoreApplication>
#include <QApplication>
#include <QJsonArray>
#include <QKeyEvent>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <QStackedLayout>
#include <QWebEnginePage>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <utility>

namespace {

// Runs in every document and frame, in a world of its own that the page's
// scripts cannot reach, and reports each committed navigation with the exact
// address text and each finished load. It reports once per document: it is
// run again after each load, for a renderer that missed it at creation.
constexpr char ReportScript[] = R"JS(
(function () {
  if (window.tavorenReported)
    return;
  window.tavorenReported = true;
  var token = "%1";
  var where = window === window.top ? "top" : "frame";
  console.log(token + " nav " + where + " " + location.href);
  var done = function () { console.log(token + " done " + where); };
  if (document.readyState === "complete")
    done();
  else
    window.addEventListener("load", done);
})();
)JS";

constexpr int BlankPageWaitMs = 3000;
constexpr int FreedMemoryWaitMs = 1000;

QString newToken()
{
    auto* random = QRandomGenerator::system();
    return QStringLiteral("tavoren-%1%2").arg(random->generate64(), 16, 16, QLatin1Char('0')).arg(random->generate64(), 16, 16, QLatin1Char('0'));
}

}

// The page's console carries the reports; only lines that start with this
// page's secret token are ours, so a page cannot fake a navigation.
class ReportingPage final : public QWebEnginePage {
public:
    ReportingPage(WebBrowser* browser, const QString& token)
        : QWebEnginePage(BrowserProfile::instance(), browser)
        , m_browser(browser)
        , m_prefix(token + QLatin1Char(' '))
    {
    }

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) override
    {
        if (message.startsWith(m_prefix))
            m_browser->handleReport(message.mid(m_prefix.size()));
    }

    // The page's dialogs are the program's own, titled with the game's title.
    void javaScriptAlert(const QUrl&, const QString& text) override
    {
        PageDialogs::alert(m_browser->window(), dialogTitle(), text);
    }

    bool javaScriptConfirm(const QUrl&, const QString& text) override
    {
        return PageDialogs::confirm(m_browser->window(), dialogTitle(), text);
    }

    bool javaScriptPrompt(const QUrl&, const QString& text, const QString& defaultText, QString* result) override
    {
        const auto answer = PageDialogs::prompt(m_browser->window(), dialogTitle(), text, defaultText);
        if (answer && result)
            *result = *answer;
        return answer.has_value();
    }

private:
    QString dialogTitle() const
    {
        const QString title = m_browser->title();
        return title.isEmpty() ? QCoreApplication::applicationName() : title;
    }

    WebBrowser* m_browser;
    QString m_prefix;
};

WebBrowser::WebBrowser(QWidget* parent)
    : QWidget(parent)
    , m_view(new QWebEngineView(this))
    , m_layout(new QStackedLayout(this))
{
    m_clock.start();
    const QString token = newToken();
    m_page = new ReportingPage(this, token);

    QWebEngineScript report;
    report.setName(QStringLiteral("tavoren-report"));
    report.setInjectionPoint(QWebEngineScript::DocumentCreation);
    report.setRunsOnSubFrames(true);
    report.setWorldId(QWebEngineScript::ApplicationWorld);
    report.setSourceCode(QString::fromLatin1(ReportScript).arg(token));
    m_page->scripts().insert(report);
    m_reportScript = report.sourceCode();

    m_view->setPage(m_page);
    // The engine's own menu (back, reload, view source) has no place in a
    // game host; the page still gets its right clicks.
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_view);
    setFocusProxy(m_view);

    connect(m_page, &QWebEnginePage::loadStarted, this, [this] { m_busy = true; });
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        m_busy = false;
        // A renderer started while the view was hidden may have missed the
        // report script at document creation; the page's own document still
        // reports, late.
        if (ok)
            m_page->runJavaScript(m_reportScript, QWebEngineScript::ApplicationWorld);
        // Only the blank page's own end lets what waits for it go; the end of
        // a load it cut short does not.
        if (m_page->url() == QUrl(QStringLiteral("about:blank")))
            loadDeferred();
    });
    // A page never gets a second engine window: what it would open there
    // goes to the user's own browser, if it is a web address at all.
    connect(m_page, &QWebEnginePage::newWindowRequested, this, [](QWebEngineNewWindowRequest& request) {
        const QString address = request.requestedUrl().toString(QUrl::FullyEncoded);
        if (ExternalLinkRules::opensInDesktopBrowser(address.toStdString()))
            DesktopLinks::open(address);
    });
    connect(m_page, &QWebEnginePage::fullScreenRequested, this, [this](QWebEngineFullScreenRequest request) {
        if (request.toggleOn() && !m_fullScreenAllowed) {
            request.reject();
            return;
        }
        request.accept();
        // The engine leaves Escape to its host: while the page has the
        // screen, Escape takes it back (and still reaches the page).
        if (request.toggleOn())
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
        emit fullScreenChanged(request.toggleOn());
    });
    // A game may hold the pointer (Escape lets it go); nothing else is granted.
    connect(m_page, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, QWebEnginePage::Feature feature) {
                const bool granted = feature == QWebEnginePage::MouseLock;
                m_page->setFeaturePermission(origin, feature,
                                             granted ? QWebEnginePage::PermissionGrantedByUser
                                                     : QWebEnginePage::PermissionDeniedByUser);
            });
    // A dead renderer leaves the view black for good; the page comes back
    // by itself once, then the player decides.
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status) {
                if (status != QWebEnginePage::NormalTerminationStatus)
                    QMetaObject::invokeMethod(this, &WebBrowser::recoverFromRendererDeath, Qt::QueuedConnection);
            });
    // Pages the report script cannot run in (error pages) still move the address.
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        if (url.isValid() && !url.isEmpty())
            m_location = url.toString(QUrl::FullyEncoded);
    });
}

WebBrowser::~WebBrowser()
{
    // The page must go before the view that shows it.
    m_view->setPage(nullptr);
    delete m_page;
}

void WebBrowser::navigate(const QString& address)
{
    showPage();
    wakePage();
    const bool blank = address == QLatin1String("about:blank");
    if (m_blankPending && !blank) {
        m_deferred = address;
        return;
    }
    m_blankPending = blank;
    m_deferred.reset();
    if (blank) {
        // Should the blank page never report, what waits for it goes anyway.
        QTimer::singleShot(BlankPageWaitMs, this, [this, serial = ++m_blankSerial] {
            if (m_blankPending && serial == m_blankSerial)
                loadDeferred();
        });
    }
    const QUrl url(address);
    if (url.isValid() && !url.scheme().isEmpty()) {
        m_page->load(url);
        return;
    }
    // The engine cannot go to such a text (a hand-off form, an empty or broken
    // address); the navigation completes at once with the text as asked.
    m_page->triggerAction(QWebEnginePage::Stop);
    m_location = address;
    QMetaObject::invokeMethod(this, [this, address] { emit navigated(address); }, Qt::QueuedConnection);
}

void WebBrowser::stop()
{
    m_deferred.reset();
    if (!m_blankPending)
        m_page->triggerAction(QWebEnginePage::Stop);
}

void WebBrowser::loadDeferred()
{
    m_blankPending = false;
    if (m_deferred)
        navigate(*std::exchange(m_deferred, std::nullopt));
    else if (std::exchange(m_releaseWhenBlank, false))
        QMetaObject::invokeMethod(this, &WebBrowser::releasePage, Qt::QueuedConnection);
}

void WebBrowser::releasePage()
{
    // Discarded with the old page still current, the page would bring that
    // page back when it wakes.
    if (m_blankPending) {
        m_releaseWhenBlank = true;
        return;
    }
    // The engine discards only a page nobody sees.
    if (isVisible() || m_page->lifecycleState() == QWebEnginePage::LifecycleState::Discarded)
        return;
    m_page->setLifecycleState(QWebEnginePage::LifecycleState::Discarded);
    // The engine frees the page's drawing resources a little later; most of
    // that memory would stay with the allocator otherwise.
    QTimer::singleShot(FreedMemoryWaitMs, this, &FreedMemory::returnToSystem);
}

void WebBrowser::wakePage()
{
    m_releaseWhenBlank = false;
    if (m_page->lifecycleState() != QWebEnginePage::LifecycleState::Active)
        m_page->setLifecycleState(QWebEnginePage::LifecycleState::Active);
}

void WebBrowser::refresh()
{
    showPage();
    wakePage();
    m_page->triggerAction(QWebEnginePage::Reload);
}

void WebBrowser::recoverFromRendererDeath()
{
    using namespace RendererRecoveryRules;
    const std::chrono::milliseconds now(m_clock.elapsed());
    if (afterRendererDeath(m_lastRecoveryReloadAt, now) == Recovery::ReloadPage) {
        m_lastRecoveryReloadAt = now;
        refresh();
        return;
    }
    if (!m_crashNotice) {
        m_crashNotice = new CrashNotice(this);
        m_layout->addWidget(m_crashNotice);
        connect(m_crashNotice, &CrashNotice::reloadRequested, this, &WebBrowser::refresh);
    }
    m_layout->setCurrentWidget(m_crashNotice);
}

void WebBrowser::showPage()
{
    m_layout->setCurrentWidget(m_view);
}

QString WebBrowser::location() const
{
    return m_location;
}

bool WebBrowser::isBusy() const
{
    return m_busy;
}

void WebBrowser::runScript(const QString& script)
{
    if (m_reporting.isEmpty()) {
        m_page->runJavaScript(script);
        return;
    }
    // Reports arrive a little after the fact; the script must not land in a
    // document that has replaced the reported one.
    const QString address = QString::fromUtf8(QJsonDocument(QJsonArray{m_reporting}).toJson(QJsonDocument::Compact));
    m_page->runJavaScript(QStringLiteral("if (location.href === %1[0]) {\n%2\n}").arg(address, script));
}

QString WebBrowser::title() const
{
    return m_title;
}

void WebBrowser::clearBodyBorderWidth()
{
    m_page->runJavaScript(QStringLiteral("if (document.body) document.body.style.borderWidth = '';"));
}

void WebBrowser::setFullScreenAllowed(bool allowed)
{
    m_fullScreenAllowed = allowed;
}

void WebBrowser::exitFullScreen()
{
    m_page->triggerAction(QWebEnginePage::ExitFullScreen);
}

bool WebBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && watched->isWidgetType() && isAncestorOf(static_cast<QWidget*>(watched)))
        exitFullScreen();
    return false;
}

void WebBrowser::handleReport(const QString& report)
{
    static const QString navTop = QStringLiteral("nav top ");
    static const QString navFrame = QStringLiteral("nav frame ");
    // The engine's own error page stands for a navigation that failed; the
    // address asked for stays the current one.
    if (report.contains(QLatin1String(" chrome-error:")))
        return;
    if (report.startsWith(navTop)) {
        m_location = report.mid(navTop.size());
        m_reporting = m_location;
        emit navigated(m_location);
        m_reporting.clear();
        if (m_location == QLatin1String("about:blank"))
            loadDeferred();
    } else if (report.startsWith(navFrame)) {
        emit navigated(report.mid(navFrame.size()));
    } else if (report.startsWith(QLatin1String("done "))) {
        // The engine's own title falls back to the address; the document's
        // is what the page set, and may be empty. A frame's load reads the
        // top document's too.
        m_page->runJavaScript(QStringLiteral("document.title"), QWebEngineScript::ApplicationWorld,
                              [this](const QVariant& title) {
                                  // A page that goes away answers with nothing.
                                  if (!title.isValid())
                                      return;
                                  m_title = title.toString();
                                  emit documentLoaded();
                              });
    }
}
