#include "platform/TcpConnection.h"

#include <array>
#include <cerrno>
#include <stdexcept>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace {

[[noreturn]] void throwErrno(int error)
{
    throw std::system_error(error, std::generic_category());
}

}

TcpConnection::TcpConnection(int fd)
    : m_fd(fd)
{
}

TcpConnection::~TcpConnection()
{
    release();
}

size_t TcpConnection::inputSize() const
{
    std::lock_guard lock(m_mutex);
    return m_input.size();
}

std::string TcpConnection::read(size_t n)
{
    std::lock_guard lock(m_mutex);
    if (n > m_input.size())
        throw std::out_of_range("fewer bytes pending than requested");
    std::string bytes = m_input.substr(0, n);
    m_input.erase(0, n);
    return bytes;
}

void TcpConnection::clearInput()
{
    std::lock_guard lock(m_mutex);
    m_input.clear();
}

void TcpConnection::write(std::string_view bytes)
{
    std::lock_guard lock(m_mutex);
    m_output.append(bytes);
}

void TcpConnection::flush()
{
    std::string bytes;
    {
        std::lock_guard lock(m_mutex);
        bytes.swap(m_output);
    }
    // Sent without the lock: a peer that does not read may block us here, and
    // a stop must still be able to take the lock to close us, which ends the
    // send with an error.
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwErrno(errno);
        }
        sent += static_cast<size_t>(n);
    }
}

void TcpConnection::clearOutput()
{
    std::lock_guard lock(m_mutex);
    m_output.clear();
}

void TcpConnection::close()
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
    // Only shutdown here: the descriptor stays ours until release(), so another
    // thread can never hit a number that was reused meanwhile.
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

bool TcpConnection::isConnected() const
{
    return !m_closed && !m_peerGone;
}

void TcpConnection::disconnect()
{
    close();
}

bool TcpConnection::receive()
{
    // Large enough to take a typical burst in one piece, so that messages that
    // arrived together are handled together.
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        if (m_closed)
            return false;
        // Sleeps in recv itself rather than in poll first: one system call per
        // arrival instead of two. close() shuts the socket down, which ends a
        // waiting recv, and a recv that starts after it returns at once.
        const ssize_t n = ::recv(m_fd, buffer.data(), buffer.size(), 0);
        const int error = n < 0 ? errno : 0;
        if (error == EINTR)
            continue;
        std::lock_guard lock(m_mutex);
        // A close() that came in meanwhile wins: what arrives while the
        // connection is being dropped is never handed to a handler.
        if (m_closed)
            return false;
        if (error != 0)
            throwErrno(error);
        if (n == 0) {
            m_peerGone = true;
            return false;
        }
        m_input.append(buffer.data(), static_cast<size_t>(n));
        return true;
    }
}

void TcpConnection::release()
{
    std::lock_guard lock(m_mutex);
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_closed = true;
}
