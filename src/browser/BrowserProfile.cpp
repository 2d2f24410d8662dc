#include "browser/BrowserProfile.h"

#include <QBuffer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace BrowserProfile {
namespace {

constexpr char ClientScheme[] = "client";

// A hand-off address leads nowhere by itself: it gets a quiet dark page, and
// the launcher takes the game address from the address the page reports.
class ClientSchemeHandler final : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        auto* body = new QBuffer(job);
        body->setData("<!doctype html><html><body style=\"background:#0e0905\"></body></html>");
        body->open(QIODevice::ReadOnly);
        job->reply("text/html", body);
    }
};

QWebEngineProfile* profile = nullptr;

}

void registerSchemes()
{
    QWebEngineUrlScheme scheme(ClientScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QWebEngineProfile* instance()
{
    if (!profile) {
        profile = new QWebEngineProfile(QStringLiteral("Tavoren"));
        profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
        profile->installUrlSchemeHandler(ClientScheme, new ClientSchemeHandler(profile));
        // As an installed game: its music starts by itself, it may go full
        // screen, and it may put text on the clipboard.
        QWebEngineSettings* settings = profile->settings();
        settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
        settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
        settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    }
    return profile;
}

void release()
{
    delete profile;
    profile = nullptr;
}

}
