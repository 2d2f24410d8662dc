// Closed-loop load client for the command server and its floor.
//
//   bench-command-client --port P --server tavoren|floor --request check|echo
//                        --connections N [--seconds 5] [--warmup 1]
//
// Opens N connections; each sends one request, reads exactly the expected
// reply, checks it byte for byte and only then sends the next. Requests that
// complete in the measured window (after the warm-up) count towards the
// request rate and the round-trip latencies. Prints one JSON line.
//
// Requests are UTF-16LE "check" (the tavoren server replies "count:N") and
// UTF-16LE "hello" (it replies the GBK echo "服务器：hello"); the floor echoes
// the request bytes. Every connection first makes one echo round trip, after
// which the server holds all N of them, so "count:N" is exact.

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// How long a reply may take before the run is declared stuck.
constexpr std::chrono::seconds ReplyLimit{10};

// "服务器：" in GBK.
constexpr std::string_view EchoPrefix = "\xB7\xFE\xCE\xF1\xC6\xF7\xA3\xBA";

[[noreturn]] void throwErrno(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

struct Options {
    std::uint16_t port = 0;
    bool floor = false;
    std::string request = "check";
    int connections = 1;
    double seconds = 5;
    double warmup = 1;
};

template <typename Number>
Number parseNumber(std::string_view name, std::string_view text)
{
    Number value{};
    const auto [last, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || last != text.data() + text.size() || text.empty())
        throw std::invalid_argument("bad value for " + std::string(name) + ": " + std::string(text));
    return value;
}

Options parseOptions(int argc, char** argv)
{
    std::map<std::string_view, std::string_view> given;
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc || std::string_view(argv[i]).substr(0, 2) != "--")
            throw std::invalid_argument("expected --name value pairs");
        given[argv[i]] = argv[i + 1];
    }
    Options options;
    for (const auto& [name, value] : given) {
        if (name == "--port")
            options.port = parseNumber<std::uint16_t>(name, value);
        else if (name == "--server" && (value == "tavoren" || value == "floor"))
            options.floor = value == "floor";
        else if (name == "--request" && (value == "check" || value == "echo"))
            options.request = value;
        else if (name == "--connections")
            options.connections = parseNumber<int>(name, value);
        else if (name == "--seconds")
            options.seconds = parseNumber<double>(name, value);
        else if (name == "--warmup")
            options.warmup = parseNumber<double>(name, value);
        else
            throw std::invalid_argument("unknown option or value: " + std::string(name) + " " + std::string(value));
    }
    if (options.port == 0 || options.connections < 1 || !(options.seconds > 0) || !(options.warmup >= 0))
        throw std::invalid_argument("need --port, at least one connection and a positive duration");
    return options;
}

struct Exchange {
    std::string request;
    std::string reply;
};

std::string utf16le(std::string_view ascii)
{
    std::string bytes;
    for (const char c : ascii) {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    return bytes;
}

Exchange echoExchange(bool floor)
{
    const std::string request = utf16le("hello");
    return {request, floor ? request : std::string(EchoPrefix) + "hello"};
}

Exchange measuredExchange(const Options& options)
{
    if (options.request == "echo")
        return echoExchange(options.floor);
    const std::string request = utf16le("check");
    return {request, options.floor ? request : "count:" + std::to_string(options.connections)};
}

std::string printable(std::string_view bytes)
{
    std::string text;
    char hex[4];
    for (const unsigned char c : bytes) {
        std::snprintf(hex, sizeof hex, "%02X ", c);
        text += hex;
    }
    return text;
}

// One client connection with at most one request outstanding.
class Connection final {
public:
    explicit Connection(std::uint16_t port)
        : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        if (m_fd < 0)
            throwErrno("socket");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int on = 1;
        if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0
            || ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) < 0
            || ::fcntl(m_fd, F_SETFL, O_NONBLOCK) < 0) {
            const int error = errno;
            ::close(m_fd);
            throw std::system_error(error, std::generic_category(), "connect 127.0.0.1:" + std::to_string(port));
        }
    }
    ~Connection() { ::close(m_fd); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int fd() const { return m_fd; }
    Clock::time_point sentAt() const { return m_sentAt; }

    void send(const Exchange& exchange)
    {
        m_expected = &exchange.reply;
        m_received.assign(m_expected->size(), '\0');
        m_have = 0;
        m_sentAt = Clock::now();
        // A few bytes into an empty socket buffer always go in one piece.
        const ssize_t n = ::send(m_fd, exchange.request.data(), exchange.request.size(), MSG_NOSIGNAL);
        if (n < 0)
            throwErrno("send");
        if (static_cast<size_t>(n) != exchange.request.size())
            throw std::runtime_error("short send");
    }

    // Takes what has arrived of the reply and never more than the reply, so
    // a surplus byte would show up as a wrong next reply. True once the reply
    // is complete; it must then match exactly.
    bool receiveSome()
    {
        const ssize_t n = ::recv(m_fd, m_received.data() + m_have, m_received.size() - m_have, 0);
        if (n == 0)
            throw std::runtime_error("the server closed a connection");
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                return false;
            throwErrno("recv");
        }
        m_have += static_cast<size_t>(n);
        if (m_have < m_received.size())
            return false;
        if (m_received != *m_expected)
            throw std::runtime_error("unexpected reply: " + printable(m_received) + "instead of " + printable(*m_expected));
        return true;
    }

    // For the set-up round trips, outside the measured loop.
    void awaitReply()
    {
        const auto deadline = Clock::now() + ReplyLimit;
        while (!receiveSome()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd p{m_fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) == 0)
                throw std::runtime_error("no reply within the time limit");
        }
    }

private:
    int m_fd;
    const std::string* m_expected = nullptr;
    std::string m_received;
    size_t m_have = 0;
    Clock::time_point m_sentAt{};
};

class Epoll final {
public:
    Epoll()
        : m_fd(::epoll_create1(EPOLL_CLOEXEC))
    {
        if (m_fd < 0)
            throwErrno("epoll_create1");
    }
    ~Epoll() { ::close(m_fd); }
    Epoll(const Epoll&) = delete;
    Epoll& operator=(const Epoll&) = delete;

    void add(Connection& connection)
    {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.ptr = &connection;
        if (::epoll_ctl(m_fd, EPOLL_CTL_ADD, connection.fd(), &event) < 0)
            throwErrno("epoll_ctl");
    }

    // The connections that have something to read; empty when `until` passed.
    const std::vector<Connection*>& wait(Clock::time_point until)
    {
        m_ready.clear();
        epoll_event events[64];
        int n = 0;
        do {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
            if (left.count() <= 0)
                return m_ready;
            n = ::epoll_wait(m_fd, events, 64, static_cast<int>(left.count()));
            if (n < 0 && errno != EINTR)
                throwErrno("epoll_wait");
        } while (n < 0);
        for (int i = 0; i < n; ++i)
            m_ready.push_back(static_cast<Connection*>(events[i].data.ptr));
        return m_ready;
    }

private:
    int m_fd;
    std::vector<Connection*> m_ready;
};

struct Result {
    std::uint64_t requests = 0; // completed in the measured window
    std::uint64_t allRequests = 0; // warm-up and wind-down included
    std::vector<double> latenciesUs;
};

// Every connection keeps one request in flight until the window closes, then
// its last reply is read before it is closed.
Result runLoad(std::vector<std::unique_ptr<Connection>>& connections, const Exchange& exchange,
    const Options& options)
{
    using Seconds = std::chrono::duration<double>;
    Epoll epoll;
    for (auto& connection : connections)
        epoll.add(*connection);

    const auto windowStart = Clock::now() + std::chrono::duration_cast<Clock::duration>(Seconds(options.warmup));
    const auto windowEnd = windowStart + std::chrono::duration_cast<Clock::duration>(Seconds(options.seconds));
    Result result;
    result.latenciesUs.reserve(1 << 20);
    for (auto& connection : connections)
        connection->send(exchange);

    size_t outstanding = connections.size();
    while (outstanding > 0) {
        const auto& ready = epoll.wait(std::max(windowEnd, Clock::now()) + ReplyLimit);
        if (ready.empty())
            throw std::runtime_error("no reply within the time limit");
        for (Connection* connection : ready) {
            if (!connection->receiveSome())
                continue;
            const auto now = Clock::now();
            ++result.allRequests;
            if (now >= windowStart && now < windowEnd) {
                ++result.requests;
                result.latenciesUs.push_back(std::chrono::duration<double, std::micro>(now - connection->sentAt()).count());
            }
            if (now < windowEnd)
                connection->send(exchange);
            else
                --outstanding;
        }
    }
    return result;
}

// Nearest-rank percentile of sorted samples.
double percentile(const std::vector<double>& sorted, double fraction)
{
    if (sorted.empty())
        return 0;
    const auto rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

}

int main(int argc, char** argv)
{
    try {
        const Options options = parseOptions(argc, argv);
        const Exchange priming = echoExchange(options.floor);
        const Exchange measured = measuredExchange(options);

        std::vector<std::unique_ptr<Connection>> connections;
        for (int i = 0; i < options.connections; ++i)
            connections.push_back(std::make_unique<Connection>(options.port));
        for (auto& connection : connections) {
            connection->send(priming);
            connection->awaitReply();
        }

        Result result = runLoad(connections, measured, options);
        std::sort(result.latenciesUs.begin(), result.latenciesUs.end());
        // "all_requests" counts the set-up round trips too: every request the
        // server answered, for its CPU time per request.
        std::printf("{\"server\": \"%s\", \"request\": \"%s\", \"connections\": %d, \"seconds\": %.3f, "
                    "\"requests\": %llu, \"all_requests\": %llu, \"req_per_s\": %.1f, \"p50_us\": %.1f, "
                    "\"p99_us\": %.1f}\n",
            options.floor ? "floor" : "tavoren", options.request.c_str(), options.connections, options.seconds,
            static_cast<unsigned long long>(result.requests),
            static_cast<unsigned long long>(result.allRequests + connections.size()),
            static_cast<double>(result.requests) / options.seconds,
            percentile(result.latenciesUs, 0.50), percentile(result.latenciesUs, 0.99));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-command-client: %s\n", e.what());
        return 1;
    }
}
