#pragma once

#include <QByteArray>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

// A small HTTP server on 127.0.0.1 for widget tests: answers GET with the
// pages it was given, 404 otherwise, on the test's own event loop. Scripts
// (".js") may be kept in the browser's cache; nothing else ever is.
class PageServer final : public QObject {
public:
    explicit PageServer(QHash<QByteArray, QByteArray> pages)
        : m_pages(std::move(pages))
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    QByteArray url(const QByteArray& path) const
    {
        return "http://127.0.0.1:" + QByteArray::number(m_server.serverPort()) + path;
    }

    // Answers for the path set this cookie, as a site's login does.
    void setCookieOn(const QByteArray& path, const QByteArray& cookie) { m_setCookies.insert(path, cookie); }

    // How many times the path was asked for.
    int requestCount(const QByteArray& path) const { return m_counts.value(path); }
    // The Cookie header of the last request for the path.
    QByteArray lastCookie(const QByteArray& path) const { return m_cookies.value(path); }

private:
    void answer(QTcpSocket* socket)
    {
        QByteArray& received = m_requests[socket];
        received += socket->readAll();
        if (!received.contains("\r\n\r\n"))
            return;
        const QByteArray request = m_requests.take(socket);
        const QByteArray path = request.split(' ').value(1).split('?').value(0);
        ++m_counts[path];
        m_cookies[path] = headerOf(request, "cookie");
        const bool script = path.endsWith(".js");
        const auto page = m_pages.constFind(path);
        const QByteArray body = page == m_pages.constEnd() ? QByteArray("not found") : *page;
        socket->write((page == m_pages.constEnd() ? "HTTP/1.1 404 Not Found\r\n" : "HTTP/1.1 200 OK\r\n")
                      + (script ? QByteArray("Content-Type: text/javascript\r\nCache-Control: max-age=86400\r\n")
                                : QByteArray("Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"))
                      + (m_setCookies.contains(path) ? "Set-Cookie: " + m_setCookies.value(path) + "\r\n" : QByteArray())
                      + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    static QByteArray headerOf(const QByteArray& request, const QByteArray& name)
    {
        for (const QByteArray& line : request.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name)
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }

    QTcpServer m_server;
    QHash<QByteArray, QByteArray> m_pages;
    QHash<QTcpSocket*, QByteArray> m_requests;
    QHash<QByteArray, int> m_counts;
    QHash<QByteArray, QByteArray> m_cookies;
    QHash<QByteArray, QByteArray> m_setCookies;
};
