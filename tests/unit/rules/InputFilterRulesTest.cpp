/*
 * Checks the input filters for the launcher and the game window. launcherDrops only answers
 * whether an event is thrown away. gameVerdict judges an input against the game's state and
 * returns three things: how the event is delivered, an action for the program to take, and whether
 * the page translates the key. An Input holds the event kind, the key, whether Ctrl is down and
 * whether the event is aimed inside the browser page.
 */
#include "rules/InputFilterRules.h"

#include <gtest/gtest.h>

namespace {

using namespace InputFilterRules;

TEST(LauncherInputFilter, DropsCtrlNAnywhereAndRightClicksOnItsPage)
{
    struct Row {
        Input input;
        bool dropped;
    };
    // Ctrl+N is dropped wherever it is aimed. Right presses, right double clicks and context-menu
    // events are dropped only when aimed inside the page. Other keys, F5 and F9 included, pass.
    const Row rows[] = {
        {{Kind::KeyDown, Key::N, true, false}, true},
        {{Kind::KeyDown, Key::N, true, true}, true},
        {{Kind::KeyDown, Key::N, false, true}, false},
        {{Kind::KeyDown, Key::F5, true, true}, false},
        {{Kind::KeyDown, Key::F9, false, false}, false},
        {{Kind::RightButtonPress, Key::Other, false, true}, true},
        {{Kind::RightButtonDoubleClick, Key::Other, false, true}, true},
        {{Kind::ContextMenu, Key::Other, false, true}, true},
        // On the window's background, and other events on the page, go on.
        {{Kind::RightButtonPress, Key::Other, false, false}, false},
        {{Kind::ContextMenu, Key::Other, false, false}, false},
        {{Kind::Other, Key::Other, false, true}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(row.input.kind) << ", key "
                                        << static_cast<int>(row.input.key) << ", ctrl " << row.input.ctrlDown
                                        << ", inside " << row.input.insideBrowser);
        EXPECT_EQ(launcherDrops(row.input), row.dropped);
    }
}

TEST(GameInputFilter, OwnKeysAreDroppedAndEverythingElseReachesThePage)
{
    struct Row {
        Input input;
        GameState state;
        Delivery delivery;
        GameAction action;
        bool translated;
    };
    // The second flag of GameState is gameLoaded and the third is gameVisible. The first is set
    // only in busy, where the page stops translating ordinary keys.
    const GameState loaded{false, true, true};
    const GameState hidden{false, true, false};
    const GameState notYet{false, false, true};
    const GameState busy{true, true, true};
    // F5 is dropped with RefreshGame in every state. F9 is dropped with HideToTray or
    // RestoreFromTray depending on visibility, but only once a game is loaded; before that it is
    // treated like any other key. Other keys aimed inside the page come out as
    // DeliveredByDialogStep, and keys aimed elsewhere as Delivered. Return and Escape are
    // Delivered in both cases. translatedByPage follows insideBrowser, except for Backspace, Left,
    // Right, right clicks and the busy state.
    const Row rows[] = {
        // Ctrl+N with any other modifier, wherever it is aimed.
        {{Kind::KeyDown, Key::N, true, false}, loaded, Delivery::Dropped, GameAction::None, false},
        {{Kind::KeyDown, Key::N, true, true}, loaded, Delivery::Dropped, GameAction::None, true},
        {{Kind::KeyDown, Key::N, false, true}, loaded, Delivery::DeliveredByDialogStep, GameAction::None, true},
        // F5 and Ctrl+F5 refresh, from the page or any other window.
        {{Kind::KeyDown, Key::F5, false, true}, loaded, Delivery::Dropped, GameAction::RefreshGame, true},
        {{Kind::KeyDown, Key::F5, true, false}, notYet, Delivery::Dropped, GameAction::RefreshGame, false},
        // F9 only once a game was opened.
        {{Kind::KeyDown, Key::F9, false, true}, loaded, Delivery::Dropped, GameAction::HideToTray, true},
        {{Kind::KeyDown, Key::F9, false, false}, hidden, Delivery::Dropped, GameAction::RestoreFromTray, false},
        {{Kind::KeyDown, Key::F9, false, false}, notYet, Delivery::Delivered, GameAction::None, false},
        {{Kind::KeyDown, Key::F9, false, true}, notYet, Delivery::DeliveredByDialogStep, GameAction::None, true},
        // Enter and Escape go on as usual even after the dialog step took them.
        {{Kind::KeyDown, Key::Return, false, true}, loaded, Delivery::Delivered, GameAction::None, true},
        {{Kind::KeyDown, Key::Escape, false, true}, loaded, Delivery::Delivered, GameAction::None, true},
        {{Kind::KeyDown, Key::Return, true, false}, loaded, Delivery::Delivered, GameAction::None, false},
        // Backspace, Left and Right are never translated by the page; others are unless it is loading.
        {{Kind::KeyDown, Key::Backspace, false, true}, loaded, Delivery::DeliveredByDialogStep, GameAction::None, false},
        {{Kind::KeyDown, Key::Left, false, true}, loaded, Delivery::DeliveredByDialogStep, GameAction::None, false},
        {{Kind::KeyDown, Key::Right, false, true}, loaded, Delivery::DeliveredByDialogStep, GameAction::None, false},
        {{Kind::KeyDown, Key::Other, false, true}, loaded, Delivery::DeliveredByDialogStep, GameAction::None, true},
        {{Kind::KeyDown, Key::Other, false, true}, busy, Delivery::DeliveredByDialogStep, GameAction::None, false},
        {{Kind::KeyDown, Key::Other, false, false}, loaded, Delivery::Delivered, GameAction::None, false},
        // Right clicks reach the game page.
        {{Kind::RightButtonPress, Key::Other, false, true}, loaded, Delivery::Delivered, GameAction::None, false},
        {{Kind::ContextMenu, Key::Other, false, true}, loaded, Delivery::Delivered, GameAction::None, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(row.input.kind) << ", key "
                                        << static_cast<int>(row.input.key) << ", ctrl " << row.input.ctrlDown
                                        << ", inside " << row.input.insideBrowser << ", loaded "
                                        << row.state.gameLoaded << ", visible " << row.state.gameVisible);
        // Each field of the verdict is compared separately, so a failure shows which one differs.
        const GameVerdict verdict = gameVerdict(row.input, row.state);
        EXPECT_EQ(verdict.delivery, row.delivery);
        EXPECT_EQ(verdict.action, row.action);
        EXPECT_EQ(verdict.translatedByPage, row.translated);
    }
}

}
