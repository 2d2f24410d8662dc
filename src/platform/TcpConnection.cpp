#include "platform/TcpConnection.h"

#include <array>
#include <cerrno>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace {

[[noreturn]] void ThrowErrno(int error)
{
    throw std::system_error(error, std::generic_category());
}

}

TcpConnection::TcpConnection(int fd)
    : fd_(fd)
{
}

TcpConnection::~TcpConnection()
{
    Release();
}

size_t TcpConnection::InputSize() const
{
    std::lock_guard lock(mutex_);
    return input_.size();
}

std::string TcpConnection::Read(size_t n)
{
    std::lock_guard lock(mutex_);
    if (n > input_.size())
        throw std::out_of_range("fewer bytes pending than requested");
    std::string bytes = input_.substr(0, n);
    input_.erase(0, n);
    return bytes;
}

void TcpConnection::ClearInput()
{
    std::lock_guard lock(mutex_);
    input_.clear();
}

void TcpConnection::Write(std::string_view bytes)
{
    std::lock_guard lock(mutex_);
    output_.append(bytes);
}

void TcpConnection::Flush()
{
    std::string bytes;
    {
        std::lock_guard lock(mutex_);
        bytes.swap(output_);
    }
    // Sent without the lock: a peer that does not read may block us here, and
    // a stop must still be able to take the lock to Close us, which ends the
    // send with an error.
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno(errno);
        }
        sent += static_cast<size_t>(n);
    }
}

void TcpConnection::ClearOutput()
{
    std::lock_guard lock(mutex_);
    output_.clear();
}

void TcpConnection::Close()
{
    std::lock_guard lock(mutex_);
    closed_ = true;
    // Only shutdown here: the descriptor stays ours until Release, so another
    // thread can never hit a number that was reused meanwhile.
    if (fd_ >= 0)
        ::shutdown(fd_, SHUT_RDWR);
}

bool TcpConnection::Connected() const
{
    return !closed_ && !peerGone_;
}

void TcpConnection::Disconnect()
{
    Close();
}

bool TcpConnection::Receive()
{
    // Large enough to take a typical burst in one piece, so that messages that
    // arrived together are handled together.
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        if (closed_)
            return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno(errno);
        }
        if (closed_)
            return false;
        const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n == 0) {
            peerGone_ = true;
            return false;
        }
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            ThrowErrno(errno);
        }
        std::lock_guard lock(mutex_);
        // A Close that came in meanwhile wins: what arrives while the
        // connection is being dropped is never handed to a handler.
        if (closed_)
            return false;
        input_.append(buffer.data(), static_cast<size_t>(n));
        return true;
    }
}

void TcpConnection::Release()
{
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    closed_ = true;
}
