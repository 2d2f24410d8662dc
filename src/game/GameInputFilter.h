#pragma once

#include <QObject>

class GameWindow;
class WebBrowser;

// The input filter from the first game on, for every window of the program:
// Ctrl+N is dropped, F5 refreshes the game, F9 hides the game window to the
// tray or brings it back, and the window manager's commands are noted on the
// debugger output.
class GameInputFilter final : public QObject {
public:
    GameInputFilter(GameWindow* game, const WebBrowser* browser);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GameWindow* m_game;
    const WebBrowser* m_browser;
};
