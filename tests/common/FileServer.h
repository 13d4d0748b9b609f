#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// Serves one file over plain HTTP/1.1 on 127.0.0.1 (call listen(QHostAddress::LocalHost)) and
// counts the requests for it. Every request gets the whole file, without ranges.
class FileServer : public QTcpServer
{
public:
    explicit FileServer(const QString &path);

    // http://127.0.0.1:<port>/<the file's name>
    QUrl url() const;
    int requests = 0;

private:
    void serve(QTcpSocket *socket);

    QString m_name;
    QByteArray m_type;
    QByteArray m_body;
    QHash<QTcpSocket *, QByteArray> m_pending;
};
