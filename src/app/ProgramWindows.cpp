#include "app/ProgramWindows.h"

#include "browser/DownloadSaver.h"
#include "game/CountdownWindow.h"
#include "game/GameWindow.h"
#include "launcher/LauncherWindow.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTimer>

namespace {

constexpr int GamePagePreparationDelayMs = 1000;

}

ProgramWindows::ProgramWindows(EndProgram endProgram)
    : m_launcher(std::make_unique<LauncherWindow>())
    , m_game(std::make_unique<GameWindow>())
    , m_countdown(std::make_unique<CountdownWindow>())
    , m_downloads(std::make_unique<DownloadSaver>(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)))
{
    LauncherWindow* launcher = m_launcher.get();
    GameWindow* game = m_game.get();
    CountdownWindow* countdown = m_countdown.get();
    m_inputHook.setFilter(launcher->inputFilter());
    QObject::connect(launcher, &LauncherWindow::gameRequested, game, [this, game](const QString& gameAddress) {
        game->show();
        // From the first game on, the game window's filter serves every window.
        m_inputHook.setFilter(game->inputFilter());
        game->openGame(gameAddress);
    }, Qt::DirectConnection);
    // Setting up a page takes the engine a few hundred milliseconds of the GUI
    // thread; done a moment after the portal shows, it is in the way neither
    // of the program's start, nor of the portal's last requests, nor of the game's.
    QObject::connect(launcher, &LauncherWindow::portalLoaded, game, [game] {
        QTimer::singleShot(GamePagePreparationDelayMs, game, &GameWindow::prepareGamePage);
    }, Qt::SingleShotConnection);
    QObject::connect(game, &GameWindow::launcherRequested, launcher, [launcher] {
        launcher->show();
        launcher->loadPortalPage();
    }, Qt::DirectConnection);
    QObject::connect(game, &GameWindow::countdownRequested, countdown, &CountdownWindow::show, Qt::DirectConnection);
    QObject::connect(game, &GameWindow::programEndRequested, game, endProgram, Qt::DirectConnection);
    QObject::connect(countdown, &CountdownWindow::programEndRequested, countdown, endProgram, Qt::DirectConnection);
    QObject::connect(m_downloads.get(), &DownloadSaver::saved, game, &GameWindow::announceDownload);
}

// The countdown and game windows go before the launcher, the reverse of their creation.
ProgramWindows::~ProgramWindows() = default;

// Unlike quit(), this asks no window whether it may close.
void ProgramWindows::quitEventLoop()
{
    QCoreApplication::exit(0);
}
