#pragma once

#include "mail/curl_transfer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <atomic>
#include <memory>

// Where the address book and the calendar live, and who logs in.
struct DavAccount {
    QUrl server;
    QString user;
    QString password; // never logged or shown
};

// One answer of the server.
struct DavReply {
    long status = 0;      // the HTTP status
    QByteArray reason;    // its text ("Precondition Failed")
    QByteArray body;
    QByteArray etag;      // the ETag header, quotes kept; empty when none came
    QUrl location;        // the target of a redirect, resolved
};

// HTTP requests to one CardDAV/CalDAV server on a worker thread, over one kept-alive
// connection: time-outs (a dead or silent server ends the request), TLS with the certificate
// verified, basic or digest login, and an abort flag the owner sets to end a request early.
class DavSession {
public:
    DavSession(const DavAccount& account, const std::atomic_bool& abort,
               const CurlTransfer::Timeouts& timeouts = {});
    ~DavSession();
    DavSession(const DavSession&) = delete;
    DavSession& operator=(const DavSession&) = delete;

    const DavAccount& account() const { return m_account; }

    // Sends one request; `depth` < 0 sends no Depth header. Any HTTP status is returned;
    // a request that got no answer (no connection, time-out, TLS, aborted) raises AppError
    // naming the server and the reason.
    DavReply request(const QByteArray& method, const QUrl& url, const QByteArray& body = {},
                     const QList<QByteArray>& headers = {}, int depth = -1);

    // The message for a status that ends the sync: the method, the path, the status and the
    // server's own text (the body's first lines).
    static QString failure(const QByteArray& method, const QUrl& url, const DavReply& reply);

private:
    struct Connection;
    DavAccount m_account;
    std::unique_ptr<Connection> m_connection;
};
