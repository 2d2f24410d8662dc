/*
 * Routes SIGTERM, SIGHUP and SIGINT through a self-pipe: the handler only writes one byte, and a
 * QSocketNotifier on the read end runs the callback on the watcher's thread. The pipe ends are
 * shared by the whole file, so only one watcher can work at a time.
 */
#include "platform/TerminationWatcher.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int Signals[] = {SIGTERM, SIGHUP, SIGINT};
// The handler may only write to a pipe; the GUI thread reads the other end.
int pipeEnds[2] = {-1, -1};

void onSignal(int)
{
    // write may change errno, and the interrupted code may be in the middle of reading it.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

}

TerminationWatcher::TerminationWatcher(std::function<void()> onTermination, QObject* parent)
    : QObject(parent)
    , m_onTermination(std::move(onTermination))
{
    // If the pipe cannot be made, no handler is installed and m_notifier stays null, so the
    // destructor does nothing.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Drains every byte waiting in the pipe, so several signals that arrive before the
        // notifier fires end in a single callback. The non-blocking read stops once the pipe is
        // empty.
        while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
        }
        m_onTermination();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : Signals)
        ::sigaction(signal, &action, nullptr);
}

TerminationWatcher::~TerminationWatcher()
{
    if (!m_notifier)
        return;
    // The default actions come back before the pipe closes, so a later signal does not write to a
    // closed descriptor.
    for (const int signal : Signals)
        ::signal(signal, SIG_DFL);
    delete m_notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}
