#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The program's failures. Handlers that expect one catch it and show their own message;
// the rest reach the application-wide error handler, which shows message().
class AppError : public std::exception {
public:
    explicit AppError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {
    }
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
