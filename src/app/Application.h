#pragma once

#include <QApplication>

// The application object: tells the desktop who the program is, and reports
// an error that escapes an event handler in an error box and lets the event
// loop go on.
class Application final : public QApplication {
public:
    // Before the application object exists: the window system to ask Qt for.
    static void chooseDisplayPlatform();

    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The standard error box, showing the message.
    static void showException(const QString& message);
};
