/*
 * Implements the test HTTP server and an address that refuses every connection. Each accepted
 * socket gathers bytes until the blank line that ends the headers, then the path is taken from the
 * request line and recorded. The server answers from the path table, or with 404, and closes after
 * the answer; held paths get no answer. DeadSite binds a loopback socket to a port picked by the
 * system and never listens on it.
 */
#include "tests/app/local_http_server.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace apptest {

LocalHttpServer::LocalHttpServer()
{
    connect(&server_, &QTcpServer::newConnection, this, &LocalHttpServer::Accept);
    // Port 0 lets the system pick a free port; Site reads the real one from the server.
    server_.listen(QHostAddress::LocalHost, 0);
}

void LocalHttpServer::Serve(const QString& path, const QByteArray& body, int status)
{
    answers_.insert(path, Answer{status, body, false});
}

void LocalHttpServer::Hold(const QString& path) { answers_.insert(path, Answer{200, {}, true}); }

QUrl LocalHttpServer::Site() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort())); }

void LocalHttpServer::Accept()
{
    // Several connections may be pending for one signal, so all of them are taken.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A separate buffer for each connection, kept alive by the lambda that captures it.
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
            request->append(socket->readAll());
            // A request may arrive in pieces; nothing is done until the headers are complete. Any
            // body is ignored.
            if (!request->contains("\r\n\r\n"))
                return;
            // "GET /path HTTP/1.1"
            const QList<QByteArray> words = request->left(request->indexOf("\r\n")).split(' ');
            // For "GET /a.zip HTTP/1.1" the path is "/a.zip". A request line without a space gives
            // an empty path, which is still recorded.
            const QString path = words.size() >= 2 ? QString::fromLatin1(words[1]) : QString();
            requests_.append(path);
            request->clear();
            const auto found = answers_.constFind(path);
            const Answer answer = found != answers_.constEnd() ? *found : Answer{404, "not found", false};
            // A held path is recorded but left open without a reply, so the client keeps waiting.
            if (answer.hold)
                return;
            // The reason phrase is never read. Content-Length and "Connection: close" let the
            // client finish the response as soon as it arrives.
            socket->write("HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\nContent-Length: " +
                          QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n" + answer.body);
            socket->disconnectFromHost();
        });
    }
}

DeadSite::DeadSite()
{
    // If the socket cannot be made, port_ stays 0.
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Binding to port 0 takes a free port, and getsockname finds out which. Without listen,
    // connections to it are refused.
    if (::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port_ = ntohs(address.sin_port);
}

DeadSite::~DeadSite()
{
    // Closing the socket releases the port.
    if (socket_ >= 0)
        ::close(socket_);
}

QUrl DeadSite::Site() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port_)); }

}  // namespace apptest
