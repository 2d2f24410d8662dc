#pragma once

#include "platform/InputHook.h"

#include <functional>
#include <memory>

class CountdownWindow;
class DownloadSaver;
class GameWindow;
class LauncherWindow;

// The program's three windows, created in order (the launcher first, so it is
// the main window) and connected so that what one window asks for is done by
// another at once, in the order the steps are taken. Only the launcher shows.
class ProgramWindows final {
public:
    // What ends the program when a window asks for it; by default the event
    // loop ends, so that main() takes the windows and the browser profile down
    // in order. Tests record the request instead.
    using EndProgram = std::function<void()>;

    explicit ProgramWindows(EndProgram endProgram = quitEventLoop);
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    LauncherWindow& launcher() { return *m_launcher; }
    GameWindow& game() { return *m_game; }
    CountdownWindow& countdown() { return *m_countdown; }

    static void quitEventLoop();

private:
    std::unique_ptr<LauncherWindow> m_launcher;
    std::unique_ptr<GameWindow> m_game;
    std::unique_ptr<CountdownWindow> m_countdown;
    std::unique_ptr<DownloadSaver> m_downloads;
    // Declared last: the filter in force goes out of force before its window goes.
    InputHook m_inputHook;
};
