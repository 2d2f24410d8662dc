#pragma once

#include "platform/TcpConnection.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A TCP server on one IPv4 address and port: a listener thread accepts, and
// every connection gets a thread of its own that waits for input and runs the
// execute handler each time bytes have arrived.
//
// Life of a connection: it enters the list, onConnect runs, then onExecute
// after every arrival until the connection ends (peer closed, close or
// disconnect, or an exception escaped a handler); then onDisconnect runs, the
// connection leaves the list and its socket is closed, and finally, if an
// exception ended it, onException runs with that exception.
//
// The owner calls setBinding, setActive and setThreadStarter from one thread,
// never from inside one of the server's own events.
class TcpServer final {
public:
    struct Events {
        // Every event is optional. The connection events run on the
        // connection's thread, onListenException on the listener thread.
        std::function<void(TcpConnection&)> onConnect{};
        std::function<void(TcpConnection&)> onDisconnect{};
        std::function<void(TcpConnection&)> onExecute{};
        std::function<void(TcpConnection&, const std::exception&)> onException{};
        std::function<void(const std::string& message)> onListenException{};
    };

    // Starts a connection's thread; throws std::system_error when it cannot.
    using ThreadStarter = std::function<std::thread(std::function<void()>)>;

    explicit TcpServer(Events events);
    // Stops the server if it is active; no thread outlives it.
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    // The one address ("127.0.0.1") and port that the next start binds.
    void setBinding(std::string ip, uint16_t port);
    // true: binds with SO_REUSEADDR, listens and starts the listener thread,
    // or throws std::system_error and stays inactive. false: stops listening,
    // closes every connection and joins every thread. Both do nothing when
    // the server is already in that state.
    void setActive(bool active);
    // False as soon as a stop has begun.
    bool isActive() const;
    // The port actually listened on (the binding's port, or the one the
    // system chose for port 0); 0 while inactive.
    uint16_t boundPort() const;
    // 0 means no limit. A connection beyond the limit is closed as soon as it
    // is accepted: no event runs and nothing is read.
    void setMaxConnections(int max);

    // The current connections, under the server's lock: hold it briefly and
    // never while waiting for anything else. Every lockList needs its
    // unlockList on the same thread.
    std::vector<TcpConnection*>& lockList();
    void unlockList();

    // Lets tests make thread creation fail; an empty starter restores
    // std::thread. Set while the server is inactive.
    void setThreadStarter(ThreadStarter starter);

private:
    struct Worker;

    void listen();
    // False when accepting failed and should be retried later.
    bool accept();
    void serve(Worker& worker);
    void reapFinished();
    void reportListenFailure(const std::string& message);
    void wake();
    void closeSockets();

    const Events m_events;
    ThreadStarter m_startThread;
    std::string m_ip = "127.0.0.1";
    uint16_t m_port = 0;
    std::atomic<int> m_maxConnections{0};
    std::atomic<bool> m_active{false};

    int m_listenFd = -1;
    // Wakes the listener: to stop, or to join a connection thread that ended.
    int m_wakeFd = -1;
    uint16_t m_boundPort = 0;
    std::thread m_listener;
    std::atomic<bool> m_stopping{false};
    // Touched by the listener thread only, and by the stopping thread once the
    // listener has been joined.
    std::vector<std::unique_ptr<Worker>> m_workers;
    // Accepted connections that have not left the list yet; counted apart
    // from the list so that a connection whose thread has not entered the
    // list yet still counts against the limit.
    std::atomic<int> m_admitted{0};

    std::mutex m_listMutex;
    std::vector<TcpConnection*> m_list;
};
