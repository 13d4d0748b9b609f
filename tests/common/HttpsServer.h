#pragma once

// An HTTPS/1.1 server on 127.0.0.1 for the tests of network clients and their benchmarks
// (header-only, so that both can use it). Its certificate, for the IP address 127.0.0.1, is made
// by openssl once per process; clientTls() is the TLS configuration that trusts it and nothing
// else. Each request gets one answer from the handler, then the connection closes; the answer
// may also be held for the test to give later, flood, drip, be cut off or never come. Every
// request is kept, head and body.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

struct HttpsRequest
{
    QByteArray method;
    QByteArray target; // path and query as sent: "/api/v1/subtitles?query=..."
    QList<std::pair<QByteArray, QByteArray>> headers; // names in lower case, in order
    QByteArray body;
    QByteArray raw; // the request's bytes as they came

    bool hasHeader(const QByteArray &name) const
    {
        for (const auto &[key, value] : headers)
            if (key == name.toLower())
                return true;
        return false;
    }
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &[key, value] : headers)
            if (key == name.toLower())
                return value;
        return {};
    }
    QByteArray path() const
    {
        const qsizetype mark = target.indexOf('?');
        return mark < 0 ? target : target.left(mark);
    }
    // The query items in order, decoded the way web services read them ("+" is a space).
    QList<std::pair<QString, QString>> queryItems() const
    {
        const qsizetype mark = target.indexOf('?');
        QByteArray query = mark < 0 ? QByteArray() : target.mid(mark + 1);
        query.replace('+', ' ');
        QList<std::pair<QString, QString>> items;
        for (const auto &[key, value] :
            QUrlQuery(QString::fromLatin1(query)).queryItems(QUrl::FullyDecoded))
            items.append({ key, value });
        return items;
    }
};

struct HttpsAnswer
{
    enum class Kind {
        Whole, // with a Content-Length
        WithoutLength, // the body ends when the connection closes
        Silent, // the request is read and never answered
        Drip, // a 200 head announcing `body`, then one byte of it every `dripIntervalMs`
        Held, // kept until the test answers it with answerHeld
        Flood, // a 200 head announcing `floodBytes`: `body`, then spaces as the client reads
        Drop, // the connection is cut without an answer
        Raw, // `body` is the whole answer, head and all, as it goes out
    };

    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<std::pair<QByteArray, QByteArray>> headers; // more header lines ("Location")
    Kind kind = Kind::Whole;
    int dripIntervalMs = 1000;
    qint64 floodBytes = 0;
    bool keepOpen = false; // after the body, the connection stays open until the client closes it

    static HttpsAnswer json(const QByteArray &body, int status = 200)
    {
        HttpsAnswer answer;
        answer.status = status;
        answer.body = body;
        return answer;
    }
    static HttpsAnswer of(Kind kind, const QByteArray &body = {})
    {
        HttpsAnswer answer;
        answer.kind = kind;
        answer.body = body;
        return answer;
    }
};

class HttpsServer : public QObject
{
public:
    using Handler = std::function<HttpsAnswer(const HttpsRequest &)>;

    // Listens on 127.0.0.1 at a free port; check isListening().
    explicit HttpsServer(Handler handler = {})
        : m_handler(std::move(handler))
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(identity().certificate);
        tls.setPrivateKey(identity().key);
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(tls);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (auto *socket = qobject_cast<QSslSocket *>(m_server.nextPendingConnection()))
                accept(socket);
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    bool isListening() const { return m_server.isListening() && identity().isValid(); }
    // "127.0.0.1:<port>": the form the client's hosts take.
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    QUrl url(const QString &path) const { return QUrl(QStringLiteral("https://") + host() + path); }
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // Called when the last byte of an answer has gone to the network (for timing).
    std::function<void()> answerSent;

    QList<HttpsRequest> requests;

    // Answers the oldest request still held (Kind::Held); false when none is.
    bool answerHeld(const HttpsAnswer &answer)
    {
        while (!m_held.isEmpty()) {
            const QPointer<QSslSocket> socket = m_held.takeFirst();
            if (socket) {
                this->answer(socket, answer);
                return true;
            }
        }
        return false;
    }
    qsizetype heldCount() const
    {
        qsizetype held = 0;
        for (const QPointer<QSslSocket> &socket : m_held)
            held += socket ? 1 : 0;
        return held;
    }
    // Body bytes of the last Kind::Flood answer handed to the network so far.
    qint64 floodSent() const { return *m_floodSent; }
    // Connections open now.
    int openConnections() const
    {
        int open = 0;
        for (const QObject *child : children()) {
            const auto *socket = qobject_cast<const QSslSocket *>(child);
            open += socket && socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
        }
        return open;
    }

    // Trusts this server's certificate and nothing else.
    static QSslConfiguration clientTls()
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates({ identity().certificate });
        return tls;
    }

private:
    struct Identity
    {
        QSslCertificate certificate;
        QSslKey key;
        bool isValid() const { return !certificate.isNull() && !key.isNull(); }
    };

    static const Identity &identity()
    {
        static const Identity made = [] {
            Identity id;
            QTemporaryDir dir;
            QProcess openssl;
            openssl.start(QStringLiteral("openssl"),
                { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                    QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                    QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                    QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                    QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                    dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                    dir.filePath(QStringLiteral("cert.pem")) });
            if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
                return id;
            const auto read = [&dir](const char *name) {
                QFile file(dir.filePath(QString::fromLatin1(name)));
                return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            };
            id.certificate = QSslCertificate(read("cert.pem"));
            id.key = QSslKey(read("key.pem"), QSsl::Ec);
            return id;
        }();
        return made;
    }

    static QByteArray reason(int status)
    {
        switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 406:
            return "Not Acceptable";
        case 429:
            return "Too Many Requests";
        default:
            return "Status";
        }
    }

    void accept(QSslSocket *socket)
    {
        socket->setParent(this);
        QObject::connect(socket, &QSslSocket::readyRead, this, [this, socket] { read(socket); });
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(
            socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
        QObject::connect(socket, &QSslSocket::encryptedBytesWritten, this, [this, socket] {
            if (socket->property("answered").toBool() && socket->bytesToWrite() == 0
                && socket->encryptedBytesToWrite() == 0 && answerSent)
                answerSent();
        });
        if (socket->bytesAvailable() > 0)
            read(socket);
    }

    void read(QSslSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (socket->property("read").toBool())
            return;
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        HttpsRequest request;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            request.headers.append({ name, value });
            if (name == "content-length")
                length = value.toLongLong();
        }
        if (buffer.size() < headEnd + 4 + length)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        request.raw = buffer.left(headEnd + 4 + length);
        socket->setProperty("read", true);
        m_buffers.remove(socket);
        requests.append(request);
        answer(socket, m_handler ? m_handler(request) : HttpsAnswer::json("{}"));
    }

    void answer(QSslSocket *socket, const HttpsAnswer &answer)
    {
        switch (answer.kind) {
        case HttpsAnswer::Kind::Silent:
            return;
        case HttpsAnswer::Kind::Held:
            m_held.append(socket);
            return;
        case HttpsAnswer::Kind::Drop:
            socket->abort();
            return;
        case HttpsAnswer::Kind::Raw:
            socket->write(answer.body);
            socket->disconnectFromHost();
            return;
        case HttpsAnswer::Kind::Flood:
            flood(socket, answer);
            return;
        default:
            break;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' '
            + reason(answer.status) + "\r\nContent-Type: " + answer.contentType
            + "\r\nConnection: close\r\n";
        for (const auto &[name, value] : answer.headers)
            head += name + ": " + value + "\r\n";
        if (answer.kind != HttpsAnswer::Kind::WithoutLength)
            head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        head += "\r\n";
        if (answer.kind == HttpsAnswer::Kind::Drip) {
            socket->write(head);
            auto *drip = new QTimer(socket);
            QObject::connect(drip, &QTimer::timeout, socket, [socket, drip, body = answer.body] {
                const qsizetype sent = drip->property("sent").toLongLong();
                if (sent >= body.size()) {
                    drip->stop();
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(body.mid(sent, 1));
                drip->setProperty("sent", sent + 1);
            });
            drip->start(answer.dripIntervalMs);
            return;
        }
        socket->setProperty("answered", true);
        socket->write(head + answer.body);
        if (!answer.keepOpen)
            socket->disconnectFromHost();
    }

    void flood(QSslSocket *socket, const HttpsAnswer &answer)
    {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + answer.contentType
            + "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(answer.floodBytes)
            + "\r\n\r\n" + answer.body);
        auto sent = std::make_shared<qint64>(answer.body.size());
        m_floodSent = sent;
        const qint64 total = answer.floodBytes;
        auto feed = [socket, sent, total] {
            static const QByteArray block(64 * 1024, ' ');
            while (socket->encryptedBytesToWrite() + socket->bytesToWrite() < 4 * block.size()
                && *sent < total) {
                const qint64 n = std::min<qint64>(block.size(), total - *sent);
                socket->write(block.left(n));
                *sent += n;
            }
        };
        QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket, feed);
        feed();
    }

    QSslServer m_server;
    Handler m_handler;
    QList<QPointer<QSslSocket>> m_held;
    std::shared_ptr<qint64> m_floodSent = std::make_shared<qint64>(0);
    QHash<QSslSocket *, QByteArray> m_buffers;
};
