/*
 * Handles events for the game window: window-manager commands are noted on the debug output and
 * passed on. Other filtered input gets an InputFilterRules verdict from the browser's busy state
 * and the game's loaded and visible state. The verdict's action runs on the game window, and the
 * event is dropped if the verdict says so.
 */
#include "game/GameInputFilter.h"

#include "browser/WebBrowser.h"
#include "game/GameWindow.h"
#include "platform/DebugOutput.h"
#include "platform/FilteredInput.h"

// The game window is the QObject parent, so the filter lives as long as that window.
GameInputFilter::GameInputFilter(GameWindow* game, const WebBrowser* browser)
    : QObject(game)
    , m_game(game)
    , m_browser(browser)
{
    setObjectName(QStringLiteral("gameInputFilter"));
}

bool GameInputFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (isWindowManagerCommand(watched, event)) {
        DebugOutput::write("调试");
        return false;
    }
    const auto input = filteredInputOf(watched, event, m_browser);
    if (!input)
        return false;
    using InputFilterRules::GameAction;
    const auto verdict = InputFilterRules::gameVerdict(
        *input, {m_browser->isBusy(), m_game->isGameLoaded(), m_game->isVisible()});
    switch (verdict.action) {
    case GameAction::RefreshGame:
        m_game->refreshGame();
        break;
    case GameAction::HideToTray:
        m_game->hideToTray();
        break;
    case GameAction::RestoreFromTray:
        m_game->restoreFromTray();
        break;
    case GameAction::None:
        break;
    }
    // Returning true consumes the event; every other delivery lets it reach its target.
    return verdict.delivery == InputFilterRules::Delivery::Dropped;
}
