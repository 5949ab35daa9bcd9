/*
 * Checks for a newer program version by downloading a small version file over HTTP, saving it
 * locally and judging its first line against version 1.0. start allows one check at a time through
 * m_running. Every outcome, even an unusable address, is reported later from the event loop
 * through replyFinished or failConnecting. Each path ends in end(), which clears the flag and
 * emits finished(). A transport failure gives the "Can't connect" warning, and a file that cannot
 * be stored or read gives "Can't check". Otherwise the user is told about a newer version and sent
 * to the download page, or told the installed version is the latest.
 */
#include "version_check.h"

#include "core/dialogs.h"
#include "core/shell.h"

#include <QFile>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {
const QString messageTitle = u"Quillory"_s;
// A version file is a few bytes; anything this large is not one.
constexpr qint64 maxVersionFileSize = 64 * 1024;

// The system's proxy settings for this manager only; the rest of the program is not touched.
class SystemProxyFactory final : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        return systemProxyForQuery(query);
    }
};

// Returns an empty QUrl when the host text is not a valid authority, has no host, or carries user
// info such as "user@host"; callers test for this with isEmpty.
QUrl makerUrl(const QString& host, const QString& path) {
    QUrl url;
    url.setScheme(u"http"_s);
    url.setAuthority(host, QUrl::StrictMode);
    url.setPath(path);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return {};
    return url;
}

// The download counts only when the server answered and every byte it announced arrived. An
// error page is an answer like any other text (it is judged, and fails, as such); a refused or
// broken connection, a silent server, or a length that does not match is not.
bool completeDownload(const QNetworkReply& reply, const QByteArray& body) {
    const auto error = reply.error();
    // The first range covers the connection and proxy errors, which Qt numbers below the content
    // errors, and the second covers protocol errors. Content and server errors such as 404 fall
    // outside both, so they still count as answers.
    const bool transportFailed =
        (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
        (error >= QNetworkReply::ProtocolUnknownError && error <= QNetworkReply::ProtocolFailure);
    const QVariant announced = reply.header(QNetworkRequest::ContentLengthHeader);
    // For example, a body of 10 bytes with 12 announced fails, and so does a reply with no status
    // code or no Content-Length.
    return !transportFailed && reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() &&
           announced.isValid() && announced.toLongLong() == body.size();
}

// Returns the decimal digit at index, or -1 past the end of the text or for any other character.
int digitAt(const QString& text, qsizetype index) {
    if (index >= text.size())
        return -1;
    const char16_t c = text.at(index).unicode();
    return c >= u'0' && c <= u'9' ? c - u'0' : -1;
}
} // namespace

VersionCheck::VersionCheck(Dialogs& dialogs, Shell& shell, QString localFile, QWidget* messageParent,
                           QObject* parent)
    : QObject(parent)
    , m_dialogs(dialogs)
    , m_shell(shell)
    , m_localFile(std::move(localFile))
    , m_messageParent(messageParent) {
    m_network.setProxyFactory(new SystemProxyFactory);
    connect(&m_network, &QNetworkAccessManager::finished, this, &VersionCheck::replyFinished);
}

VersionCheck::Verdict VersionCheck::judge(const QString& firstLine) {
    // Examples: "1.0" is Latest, "0.9" is Latest, "1.2" is Newer, "2.0" is Newer, and "v1.0" is
    // Unreadable because position 0 holds no digit.
    const int major = digitAt(firstLine, 0);
    const int minor = digitAt(firstLine, 2);
    if (major < 0 || minor < 0)
        return Verdict::Unreadable;
    return major > 1 || (major == 1 && minor > 0) ? Verdict::Newer : Verdict::Latest;
}

bool VersionCheck::start(const QString& host) {
    // A second start while a check is running returns false and changes nothing.
    if (m_running)
        return false;
    m_running = true;
    m_host = host;
    const QUrl url = makerUrl(host, u"/quillory/version"_s);
    if (url.isEmpty()) {
        // Reported from the event loop like every other outcome: start() only starts.
        QTimer::singleShot(0, this, &VersionCheck::failConnecting);
        return true;
    }

    // Qt speaks HTTP/1.1 only; closing the connection after the one answer is the nearest to 1.0.
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "*/*");
    request.setRawHeader("User-Agent", "UtilMind HTTPGet");
    request.setRawHeader("Connection", "close");
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    // These attributes and the no-cache headers make the request go to the network and keep its
    // answer out of the cache.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // When no data arrives within m_timeoutMs, the reply ends with an error, which
    // completeDownload treats as a failed transfer.
    request.setTransferTimeout(m_timeoutMs);

    QNetworkReply* reply = m_network.get(request);
    // The reply is aborted once more than 64 KiB has arrived or been announced. The abort ends it
    // with an error that replyFinished reports as a failed connection.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > maxVersionFileSize || total > maxVersionFileSize)
            reply->abort();
    });
    return true;
}

void VersionCheck::replyFinished(QNetworkReply* reply) {
    // deleteLater keeps the reply alive for the reads below and frees it once control returns to
    // the event loop.
    reply->deleteLater();
    // A closed reply, such as an aborted one, yields an empty body, which then fails the length
    // check.
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    if (!completeDownload(*reply, body)) {
        failConnecting();
        return;
    }
    // The local file is removed on every path after use, so nothing is left behind between checks.
    if (!storeDownload(body)) {
        QFile::remove(localFilePath());
        report(Verdict::Unreadable, {});
        return;
    }
    const QString firstLine = readFirstLine();
    QFile::remove(localFilePath());
    report(judge(firstLine), firstLine);
}

bool VersionCheck::storeDownload(const QByteArray& body) {
    QSaveFile file(localFilePath());
    return file.open(QIODevice::WriteOnly) && file.write(body) == body.size() && file.commit();
}

QString VersionCheck::readFirstLine() const {
    QFile file(localFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only the first line is judged, with trailing CR and LF stripped, so "1.2\r\n" becomes "1.2".
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

void VersionCheck::report(Verdict verdict, const QString& firstLine) {
    switch (verdict) {
    case Verdict::Newer:
        m_dialogs.inform(m_messageParent, messageTitle,
                         u"v"_s + firstLine +
                             u" is available! You will now be redirected to the download page."_s);
        // The download page uses the same host the check was started with.
        m_shell.openUrl(makerUrl(m_host, u"/quillory/download/"_s));
        break;
    case Verdict::Latest:
        m_dialogs.inform(m_messageParent, messageTitle, u"You have the latest version. No need to update."_s);
        break;
    case Verdict::Unreadable:
        m_dialogs.warn(m_messageParent, messageTitle, u"Can't check for new version."_s);
        break;
    }
    // Reached after every verdict, so a new check can start once the message has been shown.
    end();
}

void VersionCheck::failConnecting() {
    m_dialogs.warn(m_messageParent, messageTitle, u"Can't connect. Please try again later."_s);
    end();
}

void VersionCheck::end() {
    m_running = false;
    emit finished();
}
