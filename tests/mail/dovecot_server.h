#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Debian's dovecot as a private POP3 server on 127.0.0.1: its own configuration, user list and
// maildir in a temporary folder, nothing of /etc/dovecot touched. One user with a password;
// the messages waiting are files the test puts into the maildir.
class DovecotServer {
public:
    static inline const QString UserName = QStringLiteral("tester");
    static inline const QString Password = QStringLiteral("s3cret pass");

    DovecotServer();
    ~DovecotServer();

    // False (with the reason in error()) when dovecot is missing or would not start.
    bool start();
    QString error() const { return m_error; }
    // "127.0.0.1:<port>".
    QString host() const;
    // Replaces the mailbox's contents by `count` small messages.
    void setMessageCount(int count);

private:
    bool writeConfiguration();

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};
