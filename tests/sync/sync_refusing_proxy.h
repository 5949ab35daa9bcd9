#pragma once

#include <QProcess>
#include <QString>
#include <QUrl>

// A server without collection synchronisation in front of a radicale: a small Python proxy
// on 127.0.0.1 that passes every request on but answers sync-collection reports with 501.
class SyncRefusingProxy {
public:
    SyncRefusingProxy() = default;
    ~SyncRefusingProxy();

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
