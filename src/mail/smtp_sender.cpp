/*
 * Sends one mail over SMTP with curl, in a background job, and reports each stage as queued
 * signals. send captures the host and the message, then runs sendNow on the worker and emits
 * finished from the closure it returns. Before connecting, sendNow checks the server, the
 * recipients and the attachments. It then builds the envelope, the headers and the MIME parts.
 * curl's debug callback turns server lines into connected, serverMessage, serverResponse and
 * beforeSend reports, and upload progress becomes percent reports. SendReports is shared by these
 * worker-thread callbacks and sendNow.
 */
#include "smtp_sender.h"

#include "mail_headers.h"
#include "server_address.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUuid>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// What the worker learns while curl talks to the server, handed to the owner as reports.
struct SendReports {
    // Queues one report to the sender's thread; every signal sent from the worker goes through it.
    std::function<void(std::function<void()>)> post;
    SmtpSender* sender = nullptr;
    QString server;
    int port = 0;
    // Set by the first line the server sends, so connected is reported once, and disconnected is
    // reported only if this was set.
    bool connected = false;
    // Set once the server answers with a status of 400 or more, so a later curl failure is not
    // reported a second time.
    bool errorReported = false;
    // Starts at -1, so the first progress value, even 0, is reported.
    int lastPercent = -1;
};

int debugLine(CURL*, curl_infotype type, char* data, size_t size, void* context) {
    auto* reports = static_cast<SendReports*>(context);
    SmtpSender* sender = reports->sender;
    if (type == CURLINFO_HEADER_IN) {
        if (!reports->connected) {
            reports->connected = true;
            reports->post([sender, server = reports->server, port = reports->port] {
                Q_EMIT sender->connected(server, port);
            });
        }
        const QString line = QString::fromUtf8(data, qsizetype(size)).trimmed();
        const QString status = line.left(3);
        const QString text = line.mid(4);
        // A '-' as the fourth character marks a line of a multi-line answer: "250-SIZE 1000" gives
        // status "250" and text "SIZE 1000". Any other line ends an answer.
        if (line.size() > 3 && line.at(3) == u'-') {
            reports->post([sender, status, text] { Q_EMIT sender->serverMessage(status, text); });
        } else {
            // A status that is not a number converts to 0 and so never counts as an error.
            const bool error = status.toInt() >= 400;
            reports->errorReported = reports->errorReported || error;
            reports->post([sender, status, error, text] { Q_EMIT sender->serverResponse(status, error, text); });
        }
    } else if (type == CURLINFO_HEADER_OUT && QByteArray(data, qsizetype(size)).startsWith("DATA")) {
        reports->post([sender] { Q_EMIT sender->beforeSend(); });
    }
    // A curl debug callback must return 0.
    return 0;
}

void addBody(curl_mime* mime, const MailMessage& message) {
    QString text = message.body;
    // The signature lines follow the body after one line break, each on its own line.
    if (!message.signature.isEmpty())
        text += u"\n"_s + message.signature.join(u"\n"_s);
    // Mail lines end in CR LF.
    text.replace(u"\r\n"_s, u"\n"_s).replace(u'\n', u"\r\n"_s);
    const QByteArray body = text.toUtf8();
    curl_mimepart* part = curl_mime_addpart(mime);
    // curl_mime_data copies the bytes, so body may go out of scope once this returns.
    curl_mime_data(part, body.constData(), size_t(body.size()));
    curl_mime_type(part, "text/plain; charset=utf-8");
    // base64 keeps any line length and lets curl know the size for the progress report.
    curl_mime_encoder(part, "base64");
}

void addAttachment(curl_mime* mime, const QString& path) {
    curl_mimepart* part = curl_mime_addpart(mime);
    // curl reads the file only during the transfer; sendNow checked beforehand that it is a
    // readable file.
    curl_mime_filedata(part, QFile::encodeName(path).constData());
    curl_mime_type(part, "application/octet-stream");
    curl_mime_encoder(part, "base64");
    // Our own Content-Disposition, so a name that is not ASCII is encoded as the standard says.
    const QByteArray disposition =
        "Content-Disposition: attachment; " + MailHeaders::fileNameParameter(QFileInfo(path).fileName());
    curl_slist* headers = curl_slist_append(nullptr, disposition.constData());
    // With take_ownership set to 1, curl frees the header list together with the MIME part.
    curl_mime_headers(part, headers, 1);
}
} // namespace

SmtpSender::~SmtpSender() {
    // The job is stopped before the members are destroyed, because the worker's closures hold
    // this.
    m_job.stop();
}

void SmtpSender::send(const QString& smtpHost, const MailMessage& message) {
    m_job.start(this, [this, smtpHost, message](const std::atomic_bool& abort) {
        const bool sent = sendNow(smtpHost, message, abort);
        return [this, sent] { Q_EMIT finished(sent); };
    });
}

bool SmtpSender::sendNow(const QString& smtpHost, const MailMessage& message, const std::atomic_bool& abort) {
    SendReports reports;
    reports.sender = this;
    // Queued calls to the same receiver run in the order they were posted, so the reports keep the
    // order of the steps.
    reports.post = [this](std::function<void()> report) {
        QMetaObject::invokeMethod(this, std::move(report), Qt::QueuedConnection);
    };
    reports.post([this] { Q_EMIT beforeExecute(); });
    // Reports a local problem as an error response with status "0" and returns false for sendNow
    // to return.
    auto fail = [&](const QString& text) {
        reports.post([this, text] { Q_EMIT serverResponse(u"0"_s, true, text); });
        return false;
    };

    // Server, recipients and attachments are all checked before any connection is made.
    const std::optional<ServerAddress> server = ServerAddress::parse(smtpHost, DefaultPort);
    if (!server)
        return fail(smtpHost.trimmed().isEmpty() ? u"No SMTP server is set (\"Smtp Host\")."_s
                                                 : u"\"%1\" is not a usable SMTP server."_s.arg(smtpHost));
    const QStringList to = MailHeaders::recipients(message.sendTo);
    if (to.isEmpty())
        return fail(u"No recipient address in \"%1\"."_s.arg(MailHeaders::withoutControls(message.sendTo)));
    const QString from = MailHeaders::cleanAddress(message.fromMail);
    for (const QString& path : message.attachments) {
        // Each attachment is checked up front, so a missing or unreadable file fails the send
        // without contacting the server.
        if (!QFileInfo(path).isFile() || !QFileInfo(path).isReadable())
            return fail(u"Cannot read the attachment \"%1\"."_s.arg(path));
    }
    reports.server = server->host;
    reports.port = server->port;

    CurlTransfer transfer(m_timeouts, abort);
    CURL* curl = transfer.handle();
    const QByteArray url = server->url(u"smtp"_s).toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    const QByteArray envelopeFrom = '<' + from.toUtf8() + '>';
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, envelopeFrom.constData());
    CurlList rcpt;
    for (const QString& address : to)
        rcpt.append('<' + address.toUtf8() + '>');
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt.get());

    CurlList headers;
    // Date header in RFC 2822 form, taken from local time.
    headers.append("Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1());
    headers.append("From: " + MailHeaders::mailbox(message.fromName, message.fromMail));
    if (!message.replyTo.isEmpty())
        headers.append("Reply-To: " + MailHeaders::mailbox({}, message.replyTo));
    QByteArray toHeader = "To: ";
    for (qsizetype i = 0; i < to.size(); ++i)
        toHeader += (i ? ", <" : "<") + to.at(i).toUtf8() + '>';
    headers.append(toHeader);
    headers.append("Subject: " + MailHeaders::encodedText(message.subject));
    const QByteArray domain = from.section(u'@', 1).toUtf8();
    headers.append("Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@'
                        + (domain.isEmpty() ? QByteArray("quillory.invalid") : domain) + '>');
    // For SMTP, curl sends this list as the message's top-level headers.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());

    curl_mime* mime = curl_mime_init(curl);
    // The guard frees the MIME tree on every exit from here on.
    const auto freeMime = qScopeGuard([mime] { curl_mime_free(mime); });
    addBody(mime, message);
    for (const QString& path : message.attachments)
        addAttachment(mime, path);
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);

    // curl calls the debug callback only when VERBOSE is on.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &debugLine);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &reports);
    transfer.setUploadProgress([&reports, this](curl_off_t sent, curl_off_t total) {
        if (total <= 0)
            return;
        // 1500 of 6000 bytes gives 25, and qMin caps the value at 100. A percent equal to the last
        // one is dropped, so each value is reported only once in a row.
        const int percent = int(qMin<curl_off_t>(100, sent * 100 / total));
        if (percent == reports.lastPercent)
            return;
        reports.lastPercent = percent;
        reports.post([this, percent] { Q_EMIT sendProgress(percent); });
    });

    const CURLcode code = transfer.perform();
    if (code == CURLE_OK)
        reports.post([this, sendTo = message.sendTo] { Q_EMIT afterSend(sendTo); });
    else if (!reports.errorReported)
        fail(transfer.errorText(code));
    // The server's goodbye belongs before the disconnect report.
    transfer.close();
    // disconnected is reported only after connected was, with the same server and port.
    if (reports.connected)
        reports.post([this, server = reports.server, port = reports.port] { Q_EMIT disconnected(server, port); });
    return code == CURLE_OK;
}
