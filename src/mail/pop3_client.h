#pragma once

#include "background_job.h"
#include "curl_transfer.h"

#include <QObject>
#include <QString>

// The account a mailbox check logs in with. The password is never logged or shown.
struct Pop3Account {
    QString host; // "host" or "host:port"
    QString userName;
    QString password;
};

// How one count ended.
struct Pop3Result {
    enum class Outcome {
        Counted,
        // The server could not be reached, did not answer in time or refused the log-in.
        ConnectFailed,
        // The server's certificate did not verify; nothing was sent to it.
        CertificateRejected,
        // Logged in, but the server's answer to the count could not be read.
        CountFailed,
    };
    Outcome outcome = Outcome::ConnectFailed;
    int count = 0;
    // curl's account of a failure, for the error log; never holds the password.
    QString detail;
};

// Counts the messages waiting in a POP3 mailbox: log in (USER/PASS or the SASL way the server
// offers, STARTTLS when offered), STAT, QUIT. The work runs on a thread of its own; finished()
// comes on the thread that owns the client. Port 110 when the host names none.
class Pop3Client : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultPort = 110;

    using QObject::QObject;

    // Tests shorten them.
    void setTimeouts(const CurlTransfer::Timeouts& timeouts) { m_timeouts = timeouts; }

    // Starts one count; a count still running is stopped first.
    void count(const Pop3Account& account);
    bool isRunning() const { return m_job.isRunning(); }

    // The count on the calling thread (the worker's body).
    static Pop3Result countNow(const Pop3Account& account, const CurlTransfer::Timeouts& timeouts,
                               const std::atomic_bool& abort);

Q_SIGNALS:
    void finished(const Pop3Result& result);

private:
    CurlTransfer::Timeouts m_timeouts;
    BackgroundJob m_job;
};
