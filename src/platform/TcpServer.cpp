/*
 * Runs a threaded TCP server: setActive(true) binds a non-blocking IPv4 listener and starts one
 * listener thread, which accepts connections and gives each a Worker with its own thread running
 * the event handlers. A finished worker wakes the listener through an eventfd, and the listener
 * joins and drops it; the same eventfd wakes the listener to stop. m_list holds the live
 * connections under m_listMutex, and m_admitted counts them against m_maxConnections. A stop joins
 * the listener, then closes and joins every worker, and only then closes the sockets.
 */
#include "platform/TcpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace {

// How long the listener leaves a connection it could not accept in the queue
// before it tries again (unless a connection ends first and frees resources).
constexpr int AcceptRetryMs = 250;

std::thread startStdThread(std::function<void()> body)
{
    return std::thread(std::move(body));
}

std::system_error errnoError(int error, const std::string& what)
{
    return std::system_error(error, std::generic_category(), what);
}

}

// Owned through unique_ptr in m_workers so its address stays fixed while the vector grows, since
// its thread holds a reference to it; finished is set by that thread and read by the listener.
struct TcpServer::Worker {
    explicit Worker(int fd)
        : connection(fd)
    {
    }

    TcpConnection connection;
    std::thread thread;
    std::atomic<bool> finished{false};
};

TcpServer::TcpServer(Events events)
    : m_events(std::move(events))
    , m_startThread(startStdThread)
{
}

// setActive(false) joins threads, which can throw std::system_error, and a destructor must not let
// that out.
TcpServer::~TcpServer()
{
    try {
        setActive(false);
    } catch (...) {
        // Nothing sensible is left to do with a failure while going away.
    }
}

void TcpServer::setBinding(std::string ip, uint16_t port)
{
    m_ip = std::move(ip);
    m_port = port;
}

void TcpServer::setActive(bool active)
{
    // A joinable listener thread means the server is running, so asking for the state it already
    // has does nothing.
    if (active == m_listener.joinable())
        return;
    if (!active) {
        m_active = false;
        // Set before the wake so that the listener, on reading the eventfd, returns instead of
        // reaping.
        m_stopping = true;
        wake();
        m_listener.join();
        // No new workers from here on. Closing wakes every connection thread,
        // whether it waits for input, sends, or has not entered the list yet.
        for (auto& worker : m_workers)
            worker->connection.close();
        // Each worker ends once its connection is closed, since receive then returns false; the
        // sockets close only after these joins, so a worker's last wake still finds the eventfd
        // open.
        for (auto& worker : m_workers)
            worker->thread.join();
        m_workers.clear();
        closeSockets();
        m_stopping = false;
        return;
    }

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    if (::inet_pton(AF_INET, m_ip.c_str(), &address.sin_addr) != 1)
        throw errnoError(EINVAL, "not an IPv4 address: " + m_ip);
    const std::string where = m_ip + ":" + std::to_string(m_port);

    try {
        // Non-blocking, so an accept that finds the queue empty returns EAGAIN instead of stalling
        // the thread that must also answer the wake.
        m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (m_listenFd < 0)
            throw errnoError(errno, "socket");
        // Lets a restart bind while connections of the last run linger in
        // TIME_WAIT; on Linux it never lets two listeners share the port.
        const int on = 1;
        if (::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) < 0)
            throw errnoError(errno, "SO_REUSEADDR");
        if (::bind(m_listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0)
            throw errnoError(errno, "bind " + where);
        if (::listen(m_listenFd, SOMAXCONN) < 0)
            throw errnoError(errno, "listen " + where);
        sockaddr_in bound{};
        socklen_t length = sizeof bound;
        if (::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&bound), &length) < 0)
            throw errnoError(errno, "getsockname");
        m_boundPort = ntohs(bound.sin_port);
        m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wakeFd < 0)
            throw errnoError(errno, "eventfd");
        m_listener = std::thread([this] { listen(); });
    } catch (...) {
        // Undoes whatever was opened so far; m_active stays false because it is set only after
        // every step succeeded.
        closeSockets();
        throw;
    }
    m_active = true;
}

bool TcpServer::isActive() const
{
    return m_active;
}

uint16_t TcpServer::boundPort() const
{
    return m_boundPort;
}

void TcpServer::setMaxConnections(int max)
{
    m_maxConnections = max;
}

// Returns with m_listMutex held and the caller must call unlockList; meanwhile no worker can add
// or remove its connection.
std::vector<TcpConnection*>& TcpServer::lockList()
{
    m_listMutex.lock();
    return m_list;
}

void TcpServer::unlockList()
{
    m_listMutex.unlock();
}

void TcpServer::setThreadStarter(ThreadStarter starter)
{
    m_startThread = starter ? std::move(starter) : startStdThread;
}

void TcpServer::listen()
{
    bool retryLater = false;
    for (;;) {
        pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {m_listenFd, POLLIN, 0}};
        // After a failed accept the connection is still queued, so the
        // listening socket stays readable: leave it out for a while rather
        // than spin on it.
        const int ready = ::poll(fds, retryLater ? 1 : 2, retryLater ? AcceptRetryMs : -1);
        if (ready < 0) {
            if (errno != EINTR) {
                reportListenFailure(std::generic_category().message(errno));
                retryLater = true;
            }
            continue;
        }
        if (fds[0].revents != 0) {
            uint64_t count = 0;
            // Reading resets the eventfd counter, so several finished workers may cause one
            // wake-up, and reapFinished takes them all.
            [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &count, sizeof count);
            if (m_stopping)
                return;
            reapFinished();
        }
        // Example: accept4 fails with EMFILE, so retryLater is set; the next poll watches only the
        // eventfd for 250 ms, times out, retry mode ends here, and the round after watches the
        // listening socket again.
        if (retryLater) {
            retryLater = false;
            continue;
        }
        if (fds[1].revents != 0) {
            try {
                retryLater = !accept();
            } catch (const std::exception& e) {
                reportListenFailure(e.what());
                retryLater = true;
            }
        }
    }
}

bool TcpServer::accept()
{
    const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return true;
        reportListenFailure(std::generic_category().message(errno));
        return false;
    }
    const int max = m_maxConnections;
    // Over the limit the connection is closed at once, without a worker; a max of 0 or less means
    // no limit.
    if (max > 0 && m_admitted >= max) {
        ::close(fd);
        return true;
    }

    std::unique_ptr<Worker> worker;
    try {
        worker = std::make_unique<Worker>(fd);
    } catch (...) {
        ::close(fd);
        throw;
    }
    // Stored before its thread starts, so the reference the lambda captures points at the object
    // in the list.
    m_workers.push_back(std::move(worker));
    Worker& added = *m_workers.back();
    ++m_admitted;
    try {
        added.thread = m_startThread([this, &added] { serve(added); });
    } catch (const std::system_error& e) {
        // Dropping the worker drops its connection, which closes the socket.
        --m_admitted;
        m_workers.pop_back();
        reportListenFailure(e.what());
    }
    return true;
}

void TcpServer::serve(Worker& worker)
{
    TcpConnection& connection = worker.connection;
    std::exception_ptr error;
    try {
        {
            std::lock_guard lock(m_listMutex);
            m_list.push_back(&connection);
        }
        if (m_events.onConnect)
            m_events.onConnect(connection);
        while (connection.receive()) {
            // Without an execute handler the input is discarded, so pending bytes never pile up.
            if (m_events.onExecute)
                m_events.onExecute(connection);
            else
                connection.clearInput();
        }
    } catch (...) {
        error = std::current_exception();
    }
    // onDisconnect runs even after a failure; its own exception is kept only when nothing failed
    // before.
    try {
        if (m_events.onDisconnect)
            m_events.onDisconnect(connection);
    } catch (...) {
        if (!error)
            error = std::current_exception();
    }

    {
        std::lock_guard lock(m_listMutex);
        std::erase(m_list, &connection);
        --m_admitted;
    }
    // Closed and out of m_list before onException runs, so that handler sees an ended connection.
    connection.release();

    if (error && m_events.onException) {
        try {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                m_events.onException(connection, e);
            } catch (...) {
                m_events.onException(connection, std::runtime_error("Unknown exception"));
            }
        } catch (...) {
            // The failure report failed itself; there is nowhere left to tell.
        }
    }

    // finished is set before the wake so the woken listener finds it and joins this thread, which
    // has nothing left to do but the wake.
    worker.finished = true;
    wake();
}

void TcpServer::reapFinished()
{
    // Joining is quick because a finished worker has only the wake left; erasing destroys the
    // worker and its connection.
    std::erase_if(m_workers, [](const std::unique_ptr<Worker>& worker) {
        if (!worker->finished)
            return false;
        worker->thread.join();
        return true;
    });
}

void TcpServer::reportListenFailure(const std::string& message)
{
    if (!m_events.onListenException)
        return;
    try {
        m_events.onListenException(message);
    } catch (...) {
        // Listening must go on whatever the report does.
    }
}

void TcpServer::wake()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

void TcpServer::closeSockets()
{
    for (int* fd : {&m_listenFd, &m_wakeFd}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    m_boundPort = 0;
}
