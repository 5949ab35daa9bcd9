/*
 * Sends HTTP requests over one curl handle kept in Connection, so the kept-alive connection and
 * the login scheme learnt from the server carry over between calls. The constructor sets what
 * never changes: protocols, credentials and the two callbacks. request sets the URL, method, body
 * and headers for each call, points the callbacks at a fresh DavReply, and after perform reads
 * status, redirect target and offered login schemes. Calls must not overlap, since they share the
 * handle and its options. failure turns a reply into the message AppError carries.
 */
#include "dav_session.h"

#include "core/app_error.h"
#include "dav_xml.h"

#include <QHostAddress>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Compares name plus colon as a lower-case prefix, so "content-type: text/vcard" matches
// "Content-Type".
bool hasHeader(const QList<QByteArray>& headers, const QByteArray& name) {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const QByteArray& header) { return header.toLower().startsWith(QByteArray(name.toLower() + ':')); });
}

// curl may call this several times per answer, each chunk appended; returning less than size *
// items would make curl end the transfer.
size_t collectBody(char* data, size_t size, size_t items, void* reply) {
    static_cast<DavReply*>(reply)->body.append(data, qsizetype(size * items));
    return size * items;
}

// Every header line of every answer arrives here: a login challenge or "100 Continue" comes
// before the final answer, so a status line starts the answer afresh.
size_t collectHeader(char* data, size_t size, size_t items, void* context) {
    auto* reply = static_cast<DavReply*>(context);
    const QByteArray line = QByteArray(data, qsizetype(size * items)).trimmed();
    if (line.startsWith("HTTP/")) {
        // "HTTP/1.1 412 Precondition Failed"; HTTP/2 sends no reason.
        const qsizetype space = line.indexOf(' ', line.indexOf(' ') + 1);
        reply->reason = space > 0 ? line.mid(space + 1) : QByteArray();
        // Forgets a tag from an earlier interim answer, so it cannot pass as the final answer's
        // tag.
        reply->etag.clear();
    } else if (line.size() > 5 && line.left(5).toLower() == "etag:") {
        reply->etag = line.mid(5).trimmed();
    }
    return size * items;
}

// Where a password may go without TLS: nowhere but this computer.
bool isThisComputer(const QString& host) {
    return QHostAddress(host).isLoopback() || host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0;
}

QString hostOf(const QUrl& url) {
    // QUrl gives -1 for a URL without a port, so only an explicit port is shown.
    return url.port() > 0 ? u"%1:%2"_s.arg(url.host()).arg(url.port()) : url.host();
}
} // namespace

struct DavSession::Connection {
    Connection(const CurlTransfer::Timeouts& timeouts, const std::atomic_bool& abort)
        : transfer(timeouts, abort) {}
    CurlTransfer transfer;
    // Until the server has said which login it wants, curl asks without one first; after
    // that it logs in at once, which halves the requests.
    long auth = CURLAUTH_BASIC | CURLAUTH_DIGEST;
};

DavSession::DavSession(const DavAccount& account, const std::atomic_bool& abort,
                       const CurlTransfer::Timeouts& timeouts)
    : m_account(account)
    , m_connection(std::make_unique<Connection>(timeouts, abort)) {
    CURL* curl = m_connection->transfer.handle();
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_USERNAME, m_account.user.toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, m_account.password.toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, m_connection->auth);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collectBody);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &collectHeader);
}

DavSession::~DavSession() = default;

DavReply DavSession::request(const QByteArray& method, const QUrl& url, const QByteArray& body,
                             const QList<QByteArray>& headers, int depth) {
    // Checked on every request before anything is sent, redirect targets followed during discovery
    // included.
    if (url.scheme() != u"https"_s && !isThisComputer(url.host()))
        throw AppError(u"%1 is not reached over https: the password would travel unencrypted. Use an https:// address."_s
                           .arg(hostOf(url)));
    CURL* curl = m_connection->transfer.handle();
    DavReply reply;
    const QByteArray target = url.toEncoded();
    curl_easy_setopt(curl, CURLOPT_URL, target.constData());
    // HTTPGET clears the body left on the handle by the previous call; CUSTOMREQUEST then replaces
    // the GET or POST verb with method, e.g. PROPFIND or DELETE.
    if (body.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.constData());

    CurlList headerList;
    for (const QByteArray& header : headers)
        headerList.append(header);
    // XML is the default; a caller sending another type, as put does, names it in headers.
    if (!body.isEmpty() && !hasHeader(headers, "Content-Type"))
        headerList.append("Content-Type: application/xml; charset=utf-8");
    if (depth >= 0)
        headerList.append("Depth: " + QByteArray::number(depth));
    // The body goes at once: waiting for "100 Continue" costs a second with servers that never send it.
    headerList.append("Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList.get());
    // reply lives only for this call, and the callbacks fill it during perform.
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply);

    const CURLcode code = m_connection->transfer.perform();
    // headerList frees its entries when this call returns, so the handle must not keep pointing at
    // them.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    if (code != CURLE_OK) {
        const QString reason = m_connection->transfer.errorText(code);
        if (code == CURLE_ABORTED_BY_CALLBACK)
            throw AppError(u"The request %1 %2 to %3 was stopped."_s.arg(QString::fromLatin1(method), url.path(),
                                                                         hostOf(url)));
        if (CurlTransfer::isCertificateFailure(code))
            throw AppError(u"The secure connection to %1 failed: %2"_s.arg(hostOf(url), reason));
        throw AppError(u"No answer from %1 to %2 %3: %4"_s.arg(hostOf(url), QString::fromLatin1(method),
                                                                  url.path(), reason));
    }
    // When redirects are not followed, as discovery does by hand, the 3xx status and its target
    // are what this call returns.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    char* location = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
        reply.location = QUrl::fromEncoded(location).adjusted(QUrl::RemoveUserInfo); // curl adds the user

    long offered = 0;
    curl_easy_getinfo(curl, CURLINFO_HTTPAUTH_AVAIL, &offered);
    // Digest is preferred: both offered gives digest, only basic gives basic, and an answer
    // without a challenge offers nothing, giving 0 and changing nothing.
    const long chosen = (offered & CURLAUTH_DIGEST) ? CURLAUTH_DIGEST : offered & CURLAUTH_BASIC;
    // A 401 does not narrow the scheme, so after a refused login both stay on the handle for the
    // next request.
    if (reply.status != 401 && chosen && m_connection->auth != chosen) {
        m_connection->auth = chosen;
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, chosen);
    }
    return reply;
}

QString DavSession::failure(const QByteArray& method, const QUrl& url, const DavReply& reply) {
    const QString request = u"%1 %2"_s.arg(QString::fromLatin1(method), url.path());
    // E.g. "404 Not Found"; trimmed, so an HTTP/2 answer without a reason gives just "404".
    const QString answer = u"%1 %2"_s.arg(reply.status).arg(QString::fromUtf8(reply.reason)).trimmed();
    if (reply.status == 401)
        return u"The server refused the user name or password (%1 to %2)."_s.arg(answer, request);
    const QString words = errorSummary(reply.body);
    return words.isEmpty() ? u"The server answered %1 to %2."_s.arg(answer, request)
                           : u"The server answered %1 to %2: %3"_s.arg(answer, request, words);
}
