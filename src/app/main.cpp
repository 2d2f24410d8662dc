#include "app/Application.h"
#include "app/ProgramWindows.h"
#include "browser/BrowserProfile.h"
#include "launcher/LauncherWindow.h"
#include "platform/GraphicsSupport.h"
#include "platform/TerminationWatcher.h"
#include "widgets/PreloadedPictures.h"

#include <exception>
#include <memory>

int main(int argc, char** argv)
{
    Application::chooseDisplayPlatform();
    BrowserProfile::registerSchemes();
    Application app(argc, argv);
    GraphicsSupport::allowWebGlOnSoftwareOpenGl();
    // The end of the session takes the same way out as the program's own end.
    TerminationWatcher terminationWatcher(ProgramWindows::quitEventLoop);
    {
        // Held outside the try, so the windows are still there while an error is shown.
        std::unique_ptr<ProgramWindows> windows;
        try {
            {
                // The skins decode on another core while the web engine starts.
                const PreloadedPictures pictures({QStringLiteral(":/launcher"), QStringLiteral(":/game"),
                                                  QStringLiteral(":/countdown")},
                                                 app.devicePixelRatio());
                windows = std::make_unique<ProgramWindows>();
            }
            windows->launcher().show();
            Application::exec();
        } catch (const std::exception& error) {
            Application::showException(QString::fromUtf8(error.what()));
        } catch (...) {
            Application::showException(QString());
        }
    }
    // Every page is gone with its window; the profile may go now.
    BrowserProfile::release();
    return 0;
}
