/*
 * Counts the messages in a POP3 mailbox with curl, in a background job. count() captures the
 * account and a copy of the timeouts, then runs countNow on the worker; finished is emitted from
 * the closure the worker returns. countNow checks the host, sends STAT with no message body, and
 * collects every server line through collectLine. It reads the count from the last STAT answer and
 * sorts curl failures into certificate, connect and other outcomes.
 */
#include "pop3_client.h"

#include "server_address.h"

#include <QByteArray>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {
// Every line the server sends arrives here; the last "+OK <count> <size>" is STAT's answer.
size_t collectLine(char* data, size_t size, size_t items, void* lines) {
    // Returning the full byte count tells curl the data was taken; any other value makes curl
    // abort the transfer.
    static_cast<QByteArray*>(lines)->append(data, qsizetype(size * items));
    return size * items;
}

std::optional<int> statCount(const QByteArray& lines) {
    // Multiline mode lets ^ and $ match at each line of the collected text, and \s* takes the CR.
    // For example, "+OK 3 1200\r\n" gives 3, while a greeting such as "+OK ready" does not match.
    static const QRegularExpression statLine(u"^\\+OK (\\d+) \\d+\\s*$"_s, QRegularExpression::MultilineOption);
    std::optional<int> count;
    auto matches = statLine.globalMatch(QString::fromLatin1(lines));
    while (matches.hasNext()) {
        bool ok = false;
        const int value = matches.next().captured(1).toInt(&ok);
        // A later match replaces an earlier one, so the last matching line wins. If that line's
        // number does not fit an int, the result is empty.
        count = ok ? std::optional<int>(value) : std::nullopt;
    }
    return count;
}
} // namespace

void Pop3Client::count(const Pop3Account& account) {
    // The worker uses the timeouts as they were when count() was called; a later setTimeouts
    // affects only later counts.
    m_job.start(this, [this, account, timeouts = m_timeouts](const std::atomic_bool& abort) {
        Pop3Result result = countNow(account, timeouts, abort);
        return [this, result] { Q_EMIT finished(result); };
    });
}

Pop3Result Pop3Client::countNow(const Pop3Account& account, const CurlTransfer::Timeouts& timeouts,
                                const std::atomic_bool& abort) {
    const std::optional<ServerAddress> server = ServerAddress::parse(account.host, DefaultPort);
    // A host that ServerAddress refuses counts as a connect failure, and curl is never started.
    if (!server)
        return {Pop3Result::Outcome::ConnectFailed, 0, u"No usable POP3 host: \"%1\""_s.arg(account.host)};

    CurlTransfer transfer(timeouts, abort);
    CURL* curl = transfer.handle();
    const QByteArray url = server->url(u"pop3"_s).toUtf8();
    const QByteArray user = account.userName.toUtf8();
    const QByteArray password = account.password.toUtf8();
    QByteArray lines;
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    // With NOBODY set, the reply to STAT arrives only through the header callback set below.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "STAT");
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &collectLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &lines);
    const CURLcode code = transfer.perform();

    if (code == CURLE_OK) {
        if (const std::optional<int> count = statCount(lines))
            return {Pop3Result::Outcome::Counted, *count, {}};
        // curl succeeded but no count could be read; the mailbox check treats CountFailed as an
        // error.
        return {Pop3Result::Outcome::CountFailed, 0, u"The server's answer to STAT held no count."_s};
    }
    const QString detail = transfer.errorText(code);
    // Certificate failures are tested first, so they keep their own outcome.
    if (CurlTransfer::isCertificateFailure(code))
        return {Pop3Result::Outcome::CertificateRejected, 0, detail};
    if (CurlTransfer::isConnectFailure(code))
        return {Pop3Result::Outcome::ConnectFailed, 0, detail};
    return {Pop3Result::Outcome::CountFailed, 0, detail};
}
