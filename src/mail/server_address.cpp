/*
 * Parses a typed mail server into a host and a port, and builds its URL. parse trims the text,
 * then splits off a port either after brackets or at a single colon. It checks the host against
 * the plain-name or IPv6 character sets and the port against 1–65535, using the default port when
 * none is given. url puts IPv6 hosts back in brackets.
 */
#include "server_address.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {
bool isPlainHost(const QString& host) {
    static const QRegularExpression hostName(u"^[A-Za-z0-9._-]+$"_s);
    return hostName.match(host).hasMatch();
}

bool isIpv6(const QString& host) {
    // This is only a character-set test. The required colon keeps plain host names out of this
    // path.
    static const QRegularExpression address(u"^[0-9A-Fa-f:.]+$"_s);
    return host.contains(u':') && address.match(host).hasMatch();
}

std::optional<int> portOf(const QString& text) {
    bool ok = false;
    const int port = text.toInt(&ok);
    // A leading plus is refused explicitly, so "+110" fails; "0" and "70000" are out of range.
    if (!ok || port < 1 || port > 65535 || text.startsWith(u'+'))
        return std::nullopt;
    return port;
}
} // namespace

std::optional<ServerAddress> ServerAddress::parse(const QString& text, int defaultPort) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QString host = trimmed;
    QString portText;
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        // For "[::1]:995", close is 4, host becomes "::1" and portText "995". "[::1]" alone leaves
        // portText null, so the default port is used.
        host = trimmed.mid(1, close - 1);
        const QString rest = trimmed.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':'))
                return std::nullopt;
            portText = rest.mid(1);
        }
        if (!isIpv6(host))
            return std::nullopt;
    } else if (trimmed.count(u':') == 1) {
        // A single colon means host:port, as in "mail.example:587".
        host = trimmed.section(u':', 0, 0);
        portText = trimmed.section(u':', 1);
    } else if (trimmed.count(u':') > 1) {
        if (!isIpv6(trimmed))
            return std::nullopt;
    }
    // Hosts containing a colon have already passed isIpv6. Any other host must be a plain name,
    // which also turns away an empty host such as ":110".
    if (!host.contains(u':') && !isPlainHost(host))
        return std::nullopt;
    int port = defaultPort;
    // A port part that is present but unreadable refuses the whole address instead of falling back
    // to the default.
    if (!portText.isNull()) {
        const std::optional<int> parsed = portOf(portText);
        if (!parsed)
            return std::nullopt;
        port = *parsed;
    }
    return ServerAddress{host, port};
}

QString ServerAddress::url(const QString& scheme) const {
    const QString hostPart = host.contains(u':') ? u'[' + host + u']' : host;
    return scheme + u"://"_s + hostPart + u':' + QString::number(port) + u'/';
}
