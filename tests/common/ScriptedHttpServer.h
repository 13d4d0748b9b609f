#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <memory>

class QTcpSocket;

// An HTTP/1.1 server on 127.0.0.1 whose every answer the test scripts: it records each request
// (method, path and query, headers) and hands it with its connection to the responder, which
// answers at once, later, slowly or never. Each connection carries one request and is closed
// after its answer.
class ScriptedHttpServer : public QObject
{
public:
    struct Request
    {
        QByteArray method;
        QUrl url; // path and query as sent, relative to base()
        QHash<QByteArray, QByteArray> headers; // names in lower case

        QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    };
    using Responder = std::function<void(QTcpSocket *socket, const Request &request)>;

    explicit ScriptedHttpServer(Responder responder = {});

    // http://127.0.0.1:<port>
    QUrl base() const;
    void setResponder(Responder responder);

    QList<Request> requests;
    // Connections accepted so far, and how many are open now.
    int connections = 0;
    int openConnections() const;

    // Writes a whole answer with a Content-Length and closes the connection after it.
    static void answer(QTcpSocket *socket, const QByteArray &status, const QByteArray &type,
        const QByteArray &body, const QByteArray &extraHeaders = {});
    // A "200 OK" with a Content-Length of `total` bytes of `type`, written as the client takes
    // them: `head` first, then spaces. The count is of the body bytes handed to the socket so
    // far, which stops growing when the client goes.
    static std::shared_ptr<const qint64> stream(
        QTcpSocket *socket, const QByteArray &type, const QByteArray &head, qint64 total);
    // A "200 OK" that never ends: one space every `intervalMs`.
    static void trickle(QTcpSocket *socket, int intervalMs);

private:
    void read(QTcpSocket *socket);

    QTcpServer m_server;
    Responder m_responder;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
