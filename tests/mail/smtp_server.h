#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Debian's aiosmtpd as an SMTP server on 127.0.0.1 that keeps each mail as a file, and
// Python's email module to read one back.
class SmtpServer {
public:
    SmtpServer();
    ~SmtpServer();

    // False (with the reason in error()) when the server would not start.
    bool start();
    QString error() const { return m_error; }
    QString host() const;
    // The mails received so far.
    int mailCount() const;
    // Mail n (from 1) as Python's email module parsed it.
    QJsonObject parsedMail(int n) const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};
