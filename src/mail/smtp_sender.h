#pragma once

#include "background_job.h"
#include "curl_transfer.h"
#include "mail_message.h"

#include <QObject>

// Sends one mail through an SMTP server ("host" or "host:port", 25 by default): a UTF-8 text
// body with the signature below it and the attachments base64-encoded under their file names.
// The work runs on a thread of its own; every report arrives as a queued signal on the
// thread that owns the sender, and finished() is always the last, however the send ended.
class SmtpSender : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultPort = 25;

    using QObject::QObject;
    ~SmtpSender() override;

    void setTimeouts(const CurlTransfer::Timeouts& timeouts) { m_timeouts = timeouts; }

    // Starts the send; a send still running is stopped first.
    void send(const QString& smtpHost, const MailMessage& message);
    bool isSending() const { return m_job.isRunning(); }

Q_SIGNALS:
    void beforeExecute();
    void connected(const QString& server, int port);
    void beforeSend();
    void sendProgress(int percent);
    void afterSend(const QString& sendTo);
    // A line of a longer server answer ("250-…"), and the last line of an answer.
    void serverMessage(const QString& status, const QString& text);
    void serverResponse(const QString& status, bool error, const QString& text);
    void disconnected(const QString& server, int port);
    // True when the server accepted the mail.
    void finished(bool sent);

private:
    // The send on the worker thread; the signals it emits are queued to the owner's thread.
    bool sendNow(const QString& smtpHost, const MailMessage& message, const std::atomic_bool& abort);

    CurlTransfer::Timeouts m_timeouts;
    BackgroundJob m_job;
};
