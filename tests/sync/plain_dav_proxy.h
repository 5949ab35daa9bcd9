#pragma once

#include <QProcess>
#include <QString>
#include <QUrl>

// A plainer CardDAV/CalDAV server in front of a radicale, as some servers are: a small Python
// proxy on 127.0.0.1 that has no well-known addresses, no collection synchronisation and
// sends no ETag with its answer to a PUT, and passes every other request on.
class PlainDavProxy {
public:
    PlainDavProxy() = default;
    ~PlainDavProxy();

    // False (with the reason in error()) when the proxy would not start.
    bool start(const QUrl& target);
    QString error() const { return m_error; }
    // "http://127.0.0.1:<port>/".
    QUrl url() const;

private:
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};
