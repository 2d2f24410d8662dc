#include "app/ProgramWindows.h"

#include "game/CountdownWindow.h"
#include "game/GameWindow.h"
#include "launcher/LauncherWindow.h"

ProgramWindows::ProgramWindows()
    : m_launcher(std::make_unique<LauncherWindow>())
    , m_game(std::make_unique<GameWindow>())
    , m_countdown(std::make_unique<CountdownWindow>())
{
    GameWindow* game = m_game.get();
    QObject::connect(m_launcher.get(), &LauncherWindow::gameRequested, game, [game](const QString& gameAddress) {
        game->show();
        game->openGame(gameAddress);
    }, Qt::DirectConnection);
}

// The countdown and game windows go before the launcher, the reverse of their creation.
ProgramWindows::~ProgramWindows() = default;
