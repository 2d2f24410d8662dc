/*
 * Gives the server tests raw POSIX socket tools and bounded waits. connectTo and Client act as the
 * peer, ForeignListener holds a port the way another program would, and Recorder collects event
 * strings from server threads for tests to wait on. Every wait ends after WaitLimit, whether it is
 * polling in waitUntil, poll in Client or a condition variable in Recorder, so a failing test
 * reports instead of hanging. openFds and threads count /proc entries so tests can compare before
 * and after.
 */
#pragma once

// Sockets and waits shared by the server tests: the plug-in side of a
// connection, other programs' listeners and a recorder of server events.

#include "platform/TcpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <linux/sockios.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ServerTestSupport {

// Upper bound for every wait on a condition; a passing run never gets near it.
inline constexpr auto WaitLimit = std::chrono::seconds(10);
// Every bind and connect in the tests uses this IPv4 loopback address unless another address is
// given.
inline const char* const Loopback = "127.0.0.1";

template <class Predicate>
inline bool waitUntil(Predicate predicate)
{
    // Polls every millisecond; once the deadline has passed it returns false without asking the
    // predicate again.
    const auto deadline = std::chrono::steady_clock::now() + WaitLimit;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline size_t countEntries(const char* directory)
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory))
        ++count;
    return count;
}

// /proc/self/fd has one entry per open descriptor, and /proc/self/task has one per thread of the
// process.
inline size_t openFds() { return countEntries("/proc/self/fd"); }
inline size_t threads() { return countEntries("/proc/self/task"); }

// Connects a fresh socket; returns it, or -errno when the connect fails. A
// receive buffer size other than 0 is fixed before connecting.
inline int connectTo(const char* ip, uint16_t port, int receiveBuffer = 0)
{
    // Any colon marks an IPv6 address, as in "::1".
    const bool v6 = std::string(ip).find(':') != std::string::npos;
    const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -errno;
    // The buffer is set before connect, since the TCP receive window is agreed during the
    // handshake.
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    int result;
    if (v6) {
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(port);
        ::inet_pton(AF_INET6, ip, &address.sin6_addr);
        result = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    } else {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        ::inet_pton(AF_INET, ip, &address.sin_addr);
        result = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    if (result < 0) {
        // errno is saved first, since close may change it.
        const int error = errno;
        ::close(fd);
        return -error;
    }
    return fd;
}

// The plug-in side of a connection: a plain blocking socket.
class Client final {
public:
    explicit Client(uint16_t port, int receiveBuffer = 0)
        : m_fd(connectTo(Loopback, port, receiveBuffer))
    {
        // The negative return is turned back into a positive errno for the exception.
        if (m_fd < 0)
            throw std::system_error(-m_fd, std::generic_category(), "connect");
    }
    ~Client() { close(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    void send(std::string_view bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising
            // SIGPIPE; the loop resends whatever a partial send left over.
            const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n < 0)
                throw std::system_error(errno, std::generic_category(), "send");
            sent += static_cast<size_t>(n);
        }
    }

    // Up to n bytes: fewer when the server closes or the wait runs out.
    std::string receive(size_t n)
    {
        std::string bytes;
        const auto deadline = std::chrono::steady_clock::now() + WaitLimit;
        while (bytes.size() < n && waitReadable(deadline)) {
            char buffer[65536];
            // Each read asks for no more than is still wanted, so bytes past n stay in the socket
            // for the next call.
            const ssize_t got = ::recv(m_fd, buffer, std::min(sizeof buffer, n - bytes.size()), 0);
            // Zero is the server's close and a negative value is an error; both end the read with
            // whatever has arrived.
            if (got <= 0)
                break;
            bytes.append(buffer, static_cast<size_t>(got));
        }
        return bytes;
    }

    // True when the server closed the connection without sending anything.
    bool closedByServer()
    {
        if (!waitReadable(std::chrono::steady_clock::now() + WaitLimit))
            return false;
        char byte;
        // Zero is an orderly close and ECONNRESET is a reset; if data arrives instead, one byte of
        // it is consumed and the answer is false.
        const ssize_t got = ::recv(m_fd, &byte, 1, 0);
        return got == 0 || (got < 0 && errno == ECONNRESET);
    }

    // True once everything sent has reached the server's receive queue.
    bool allSentArrived() const
    {
        return waitUntil([this] {
            int unacknowledged = 0;
            // SIOCOUTQ counts bytes in the send queue that the peer has not acknowledged yet, so
            // zero means the server's kernel has all of them.
            return ::ioctl(m_fd, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0;
        });
    }

    size_t pending() const
    {
        // FIONREAD gives the bytes ready to read now; if the call fails the answer is 0.
        int pending = 0;
        ::ioctl(m_fd, FIONREAD, &pending);
        return static_cast<size_t>(pending);
    }

    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // Set to -1 so that a second close, or the destructor after reset, does nothing.
        m_fd = -1;
    }

    // Closes with a reset instead of the orderly end.
    void reset()
    {
        // Linger turned on with a zero timeout makes the close send a reset.
        const linger abort{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        close();
    }

private:
    bool waitReadable(std::chrono::steady_clock::time_point deadline)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{m_fd, POLLIN, 0};
        // No time left, a poll timeout, or a poll failure all count as not readable.
        return left.count() > 0 && ::poll(&p, 1, static_cast<int>(left.count())) > 0;
    }

    int m_fd;
};

// What the server's events reported, in order, from whichever thread.
class Recorder final {
public:
    void add(std::string entry)
    {
        {
            std::lock_guard lock(m_mutex);
            m_entries.push_back(std::move(entry));
        }
        // The notify comes after the lock is released, so woken waiters can take the lock at once.
        m_changed.notify_all();
    }

    std::vector<std::string> entries() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }

    size_t count(const std::string& entry) const
    {
        std::lock_guard lock(m_mutex);
        return static_cast<size_t>(std::count(m_entries.begin(), m_entries.end(), entry));
    }

    bool waitForCount(const std::string& entry, size_t count)
    {
        std::unique_lock lock(m_mutex);
        // The predicate is checked before any wait and after every wakeup, so a count already
        // reached returns at once.
        return m_changed.wait_for(lock, WaitLimit, [&] {
            return static_cast<size_t>(std::count(m_entries.begin(), m_entries.end(), entry)) >= count;
        });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_entries;
};

inline uint16_t startOnFreePort(TcpServer& server)
{
    // Port 0 lets the system choose, and boundPort reports the port chosen.
    server.setBinding(Loopback, 0);
    server.setActive(true);
    return server.boundPort();
}

inline size_t listSize(TcpServer& server)
{
    // The size is taken while the list is locked, and the lock is released before returning.
    const size_t size = server.lockList().size();
    server.unlockList();
    return size;
}

// A listening socket of some other program.
class ForeignListener final {
public:
    explicit ForeignListener(uint16_t port)
        : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        // SO_REUSEADDR lets the listener bind a port whose earlier connections still linger.
        const int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        ::inet_pton(AF_INET, Loopback, &address.sin_addr);
        // getsockname fills in the port the system chose when 0 was asked for.
        socklen_t length = sizeof address;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) < 0 || ::listen(m_fd, 4) < 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) < 0)
            throw std::system_error(errno, std::generic_category(), "foreign listener");
        m_port = ntohs(address.sin_port);
    }
    ~ForeignListener() { ::close(m_fd); }
    ForeignListener(const ForeignListener&) = delete;
    ForeignListener& operator=(const ForeignListener&) = delete;

    uint16_t port() const { return m_port; }

private:
    int m_fd;
    uint16_t m_port = 0;
};

}
