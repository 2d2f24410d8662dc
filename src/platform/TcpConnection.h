#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

class TcpServer;

// One accepted connection of a TcpServer, alive from its accept until the
// server has joined its thread.
//
// read, write and flush belong to the connection's own thread (its handlers).
// clearOutput, clearInput, close, isConnected and disconnect may also be called
// from another thread, which is how a stop drops connections whose handlers
// may be running.
class TcpConnection final {
public:
    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // Bytes that have arrived and have not been read yet.
    size_t inputSize() const;
    // Takes exactly n pending bytes; throws std::out_of_range when fewer are
    // pending (it never waits for more).
    std::string read(size_t n);
    void clearInput();

    // Appends to the output buffer; nothing is sent before flush.
    void write(std::string_view bytes);
    // Sends the whole output buffer, which is then empty; a socket error
    // (the peer has gone, the connection was closed) throws std::system_error.
    void flush();
    void clearOutput();

    // Shuts the socket down both ways, which also wakes the connection's
    // thread, so the connection ends without reading what arrives later.
    void close();
    // False once the connection was closed or the peer has closed its side.
    bool isConnected() const;
    void disconnect();

private:
    friend class TcpServer;

    explicit TcpConnection(int fd);

    // Waits for input and appends what arrived to the pending input. False
    // when the connection has ended: closed here or by the peer. A socket
    // error throws std::system_error.
    bool receive();
    // Closes the socket itself; the server does this once, at the very end.
    void release();

    mutable std::mutex m_mutex;
    int m_fd;
    std::string m_input;
    std::string m_output;
    std::atomic<bool> m_closed{false};
    std::atomic<bool> m_peerGone{false};
};
