#pragma once

// What the program's input filter does with an input event before any window
// sees it. One filter is in force at a time: the launcher's until the first
// game starts, the game window's from then on, for every window of the program.
namespace InputFilterRules {

enum class Kind { KeyDown, RightButtonPress, RightButtonDoubleClick, ContextMenu, Other };

enum class Key { N, Return, Escape, F5, F9, Backspace, Left, Right, Other };

struct Input {
    Kind kind = Kind::Other;
    // For key-downs; any other modifier may be down too.
    Key key = Key::Other;
    bool ctrlDown = false;
    // Aimed at the window's browser: the page or one of its parts.
    bool insideBrowser = false;
};

// The launcher drops Ctrl+N anywhere, and every right-button press, double
// click and context-menu request aimed at its page, so the engine shows no menu.
bool launcherDrops(const Input& input);

enum class Delivery {
    // Goes no further.
    Dropped,
    // A host that dispatches keys itself hands a key aimed at the browser to
    // the page through its dialog step; delivering it as usual does the same.
    DeliveredByDialogStep,
    Delivered,
};

enum class GameAction { None, RefreshGame, HideToTray, RestoreFromTray };

struct GameState {
    bool browserBusy = false;
    bool gameLoaded = false;
    bool gameVisible = false;
};

struct GameVerdict {
    Delivery delivery = Delivery::Delivered;
    GameAction action = GameAction::None;
    // Whether the page's own editing-key translation would see the key: keys
    // taken by the dialog step while the page is not loading, but never
    // Backspace, Left or Right. The page gets these keys by normal delivery.
    bool translatedByPage = false;
};

// The game window's filter: Ctrl+N is dropped; F5 refreshes the game and F9
// hides or restores the game window once a game was opened, both dropped;
// Enter and Escape always go on; everything else, right clicks included,
// reaches the page as usual.
GameVerdict gameVerdict(const Input& input, const GameState& state);

}
