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
constexpr int kAcceptRetryMs = 250;

std::thread StartStdThread(std::function<void()> body)
{
    return std::thread(std::move(body));
}

std::system_error ErrnoError(int error, const std::string& what)
{
    return std::system_error(error, std::generic_category(), what);
}

}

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
    : events_(std::move(events))
    , startThread_(StartStdThread)
{
}

TcpServer::~TcpServer()
{
    try {
        SetActive(false);
    } catch (...) {
        // Nothing sensible is left to do with a failure while going away.
    }
}

void TcpServer::SetBinding(std::string ip, uint16_t port)
{
    ip_ = std::move(ip);
    port_ = port;
}

void TcpServer::SetActive(bool active)
{
    if (active == listener_.joinable())
        return;
    if (!active) {
        active_ = false;
        stopping_ = true;
        Wake();
        listener_.join();
        // No new workers from here on. Closing wakes every connection thread,
        // whether it waits for input, sends, or has not entered the list yet.
        for (auto& worker : workers_)
            worker->connection.Close();
        for (auto& worker : workers_)
            worker->thread.join();
        workers_.clear();
        CloseSockets();
        stopping_ = false;
        return;
    }

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);
    if (::inet_pton(AF_INET, ip_.c_str(), &address.sin_addr) != 1)
        throw ErrnoError(EINVAL, "not an IPv4 address: " + ip_);
    const std::string where = ip_ + ":" + std::to_string(port_);

    try {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (listenFd_ < 0)
            throw ErrnoError(errno, "socket");
        // Lets a restart bind while connections of the last run linger in
        // TIME_WAIT; on Linux it never lets two listeners share the port.
        const int on = 1;
        if (::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) < 0)
            throw ErrnoError(errno, "SO_REUSEADDR");
        if (::bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0)
            throw ErrnoError(errno, "bind " + where);
        if (::listen(listenFd_, SOMAXCONN) < 0)
            throw ErrnoError(errno, "listen " + where);
        sockaddr_in bound{};
        socklen_t length = sizeof bound;
        if (::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&bound), &length) < 0)
            throw ErrnoError(errno, "getsockname");
        boundPort_ = ntohs(bound.sin_port);
        wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wakeFd_ < 0)
            throw ErrnoError(errno, "eventfd");
        listener_ = std::thread([this] { Listen(); });
    } catch (...) {
        CloseSockets();
        throw;
    }
    active_ = true;
}

bool TcpServer::Active() const
{
    return active_;
}

uint16_t TcpServer::BoundPort() const
{
    return boundPort_;
}

void TcpServer::SetMaxConnections(int max)
{
    maxConnections_ = max;
}

std::vector<TcpConnection*>& TcpServer::LockList()
{
    listMutex_.lock();
    return list_;
}

void TcpServer::UnlockList()
{
    listMutex_.unlock();
}

void TcpServer::SetThreadStarter(ThreadStarter starter)
{
    startThread_ = starter ? std::move(starter) : StartStdThread;
}

void TcpServer::Listen()
{
    bool retryLater = false;
    for (;;) {
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {listenFd_, POLLIN, 0}};
        // After a failed accept the connection is still queued, so the
        // listening socket stays readable: leave it out for a while rather
        // than spin on it.
        const int ready = ::poll(fds, retryLater ? 1 : 2, retryLater ? kAcceptRetryMs : -1);
        if (ready < 0) {
            if (errno != EINTR) {
                ReportListenFailure(std::generic_category().message(errno));
                retryLater = true;
            }
            continue;
        }
        if (fds[0].revents != 0) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof count);
            if (stopping_)
                return;
            ReapFinished();
        }
        if (retryLater) {
            retryLater = false;
            continue;
        }
        if (fds[1].revents != 0) {
            try {
                retryLater = !Accept();
            } catch (const std::exception& e) {
                ReportListenFailure(e.what());
                retryLater = true;
            }
        }
    }
}

bool TcpServer::Accept()
{
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return true;
        ReportListenFailure(std::generic_category().message(errno));
        return false;
    }
    const int max = maxConnections_;
    if (max > 0 && admitted_ >= max) {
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
    workers_.push_back(std::move(worker));
    Worker& added = *workers_.back();
    ++admitted_;
    try {
        added.thread = startThread_([this, &added] { Serve(added); });
    } catch (const std::system_error& e) {
        // Dropping the worker drops its connection, which closes the socket.
        --admitted_;
        workers_.pop_back();
        ReportListenFailure(e.what());
    }
    return true;
}

void TcpServer::Serve(Worker& worker)
{
    TcpConnection& connection = worker.connection;
    std::exception_ptr error;
    try {
        {
            std::lock_guard lock(listMutex_);
            list_.push_back(&connection);
        }
        if (events_.onConnect)
            events_.onConnect(connection);
        while (connection.Receive()) {
            if (events_.onExecute)
                events_.onExecute(connection);
            else
                connection.ClearInput();
        }
    } catch (...) {
        error = std::current_exception();
    }
    try {
        if (events_.onDisconnect)
            events_.onDisconnect(connection);
    } catch (...) {
        if (!error)
            error = std::current_exception();
    }

    {
        std::lock_guard lock(listMutex_);
        std::erase(list_, &connection);
        --admitted_;
    }
    connection.Release();

    if (error && events_.onException) {
        try {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                events_.onException(connection, e);
            } catch (...) {
                events_.onException(connection, std::runtime_error("Unknown exception"));
            }
        } catch (...) {
            // The failure report failed itself; there is nowhere left to tell.
        }
    }

    worker.finished = true;
    Wake();
}

void TcpServer::ReapFinished()
{
    std::erase_if(workers_, [](const std::unique_ptr<Worker>& worker) {
        if (!worker->finished)
            return false;
        worker->thread.join();
        return true;
    });
}

void TcpServer::ReportListenFailure(const std::string& message)
{
    if (!events_.onListenException)
        return;
    try {
        events_.onListenException(message);
    } catch (...) {
        // Listening must go on whatever the report does.
    }
}

void TcpServer::Wake()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void TcpServer::CloseSockets()
{
    for (int* fd : {&listenFd_, &wakeFd_}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    boundPort_ = 0;
}
