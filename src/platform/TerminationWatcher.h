#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Turns the end of the session (SIGTERM at logout or shutdown, SIGHUP when
// the terminal goes, SIGINT) into a call on the GUI thread, so the program
// ends by its own close path: the browser profile written out, no helper
// process left, status 0. One watcher at a time.
class TerminationWatcher final : public QObject {
public:
    explicit TerminationWatcher(std::function<void()> onTermination, QObject* parent = nullptr);
    // The signals' default actions come back.
    ~TerminationWatcher() override;

private:
    std::function<void()> m_onTermination;
    QSocketNotifier* m_notifier = nullptr;
};
