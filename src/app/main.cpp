#include "MicroEnterForm.h"
#include "MicroGameForm.h"
#include "MicroShowCloseTipForm.h"
#include "app/Application.h"
#include "app/BrowserProfile.h"

#include <QIcon>

#include <exception>
#include <memory>

int main(int argc, char** argv)
{
    BrowserProfile::RegisterSchemes();
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("Tavoren"));
    Application::setApplicationVersion(QStringLiteral("1.0.0.1"));
    Application::setWindowIcon(QIcon(QStringLiteral(":/icon/tavoren.png")));
    {
        std::unique_ptr<TForm1> launcher;
        std::unique_ptr<TForm2> game;
        std::unique_ptr<TForm3> countdown;
        try {
            launcher.reset(new TForm1);
            game.reset(new TForm2);
            countdown.reset(new TForm3);
            launcher->show();
            Application::exec();
        } catch (const std::exception& error) {
            Application::ShowException(QString::fromUtf8(error.what()));
        } catch (...) {
            Application::ShowException(QString());
        }
    }
    // Every page is gone with its window; the profile may go now.
    BrowserProfile::Release();
    return 0;
}
