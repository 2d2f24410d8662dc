/*
 * Decides what each input filter does with an event. Both filters drop Ctrl+N, and the game
 * window's filter looks only at key-downs.
 */
#include "rules/InputFilterRules.h"

namespace InputFilterRules {

namespace {

bool isCtrlN(const Input& input)
{
    return input.kind == Kind::KeyDown && input.ctrlDown && input.key == Key::N;
}

}

bool launcherDrops(const Input& input)
{
    switch (input.kind) {
    case Kind::KeyDown:
        return isCtrlN(input);
    case Kind::RightButtonPress:
    case Kind::RightButtonDoubleClick:
    case Kind::ContextMenu:
        return input.insideBrowser;
    case Kind::Other:
        break;
    }
    return false;
}

GameVerdict gameVerdict(const Input& input, const GameState& state)
{
    GameVerdict verdict;
    if (input.kind != Kind::KeyDown)
        return verdict;
    const bool takenByDialogStep = input.insideBrowser;
    // Left aimed at the browser while the page is idle is taken by the dialog step, yet the page
    // does not translate it.
    verdict.translatedByPage = takenByDialogStep && !state.browserBusy && input.key != Key::Backspace
                               && input.key != Key::Left && input.key != Key::Right;

    if (input.key == Key::F5)
        verdict.action = GameAction::RefreshGame;
    else if (input.key == Key::F9 && state.gameLoaded)
        verdict.action = state.gameVisible ? GameAction::HideToTray : GameAction::RestoreFromTray;

    // F5, and F9 once a game is loaded, are dropped even when aimed at the browser, while Return
    // and Escape aimed there stay Delivered.
    if (isCtrlN(input) || verdict.action != GameAction::None)
        verdict.delivery = Delivery::Dropped;
    else if (takenByDialogStep && input.key != Key::Return && input.key != Key::Escape)
        verdict.delivery = Delivery::DeliveredByDialogStep;
    return verdict;
}

}
