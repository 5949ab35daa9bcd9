/*
 * Finds the user's collections in three rounds of PROPFIND. principalFor asks the well-known
 * CardDAV and CalDAV addresses, following redirects, then the typed address, for the current
 * user's principal. homeSetsOf asks each distinct principal for its home sets. addCollectionsIn
 * lists each distinct home at Depth 1 and sorts its members into address books and calendars. Each
 * round drops duplicates, since both services often lead to the same principal and home.
 */
#include "dav_discovery.h"

#include "core/app_error.h"
#include "dav_xml.h"

using namespace Qt::StringLiterals;

namespace {
const QByteArray propfind = "PROPFIND";
constexpr int redirectLimit = 5;

QByteArray propfindBody(const QByteArray& properties) {
    return R"(<?xml version="1.0" encoding="utf-8"?><propfind xmlns="DAV:" )"
           R"(xmlns:A="urn:ietf:params:xml:ns:carddav" xmlns:C="urn:ietf:params:xml:ns:caldav"><prop>)"
           + properties + "</prop></propfind>";
}

bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A PROPFIND that follows redirects; `url` ends as the address that answered.
DavReply propfindFollowing(DavSession& session, QUrl& url, const QByteArray& body, int depth) {
    // At most redirectLimit hops: with 5, six requests at most, and the sixth answer is returned
    // even when it is one more redirect.
    for (int hop = 0;; ++hop) {
        DavReply reply = session.request(propfind, url, body, {}, depth);
        // A redirect without a Location has nowhere to go and is returned as it is.
        if (!isRedirect(reply.status) || reply.location.isEmpty() || hop == redirectLimit)
            return reply;
        url = reply.location;
    }
}

// The current user's principal as the well-known address of `service` names it, else as the
// address the user typed does; that address itself when neither names one.
QUrl principalFor(DavSession& session, const QString& service) {
    const QByteArray body = propfindBody("<current-user-principal/>");
    // Resolves against the address that answered, after redirects, so a relative href from a
    // redirected server points to the right host.
    const auto principalIn = [&](const QUrl& url, const DavReply& reply) -> QUrl {
        const DavMultistatus answer = readMultistatus(propfind, url, reply);
        for (const DavResponse& response : answer.responses) {
            for (const QString& href : response.hrefProperties.value(u"current-user-principal"_s))
                return url.resolved(QUrl::fromEncoded(href.toUtf8()));
        }
        return {};
    };
    QUrl url = session.account().server.resolved(QUrl(u"/.well-known/"_s + service));
    const DavReply wellKnown = propfindFollowing(session, url, body, 0);
    // A 401 ends discovery at once, since the typed address would refuse the same login. Any other
    // answer but 207 (a 404 from a server without the well-known address, say) falls through to
    // the typed address.
    if (wellKnown.status == 401)
        throw AppError(DavSession::failure(propfind, url, wellKnown));
    if (wellKnown.status == 207) {
        if (const QUrl principal = principalIn(url, wellKnown); !principal.isEmpty())
            return principal;
    }
    url = session.account().server;
    // Unlike the well-known try, an answer other than 207 here raises AppError through
    // readMultistatus.
    const QUrl principal = principalIn(url, propfindFollowing(session, url, body, 0));
    return principal.isEmpty() ? url : principal;
}

// The principal's address book and calendar home sets; the principal itself when it names
// none (the address typed may be a home set or a collection).
QList<QUrl> homeSetsOf(DavSession& session, const QUrl& principal) {
    const DavMultistatus answer = readMultistatus(
        propfind, principal,
        session.request(propfind, principal, propfindBody("<A:addressbook-home-set/><C:calendar-home-set/>"), {}, 0));
    QList<QUrl> homes;
    for (const DavResponse& response : answer.responses) {
        for (const QString& property : {u"addressbook-home-set"_s, u"calendar-home-set"_s}) {
            for (const QString& href : response.hrefProperties.value(property)) {
                // Each home is resolved against the principal; a home named by both properties is
                // kept once.
                const QUrl home = principal.resolved(QUrl::fromEncoded(href.toUtf8()));
                if (!homes.contains(home))
                    homes << home;
            }
        }
    }
    return homes.isEmpty() ? QList<QUrl>{principal} : homes;
}

QString nameOf(const DavResponse& response, const QUrl& url) {
    if (!response.displayName.isEmpty())
        return response.displayName;
    // E.g. "/dav/books/work/" gives "work"; a URL whose path is empty or "/" gives its host.
    const QStringList parts = url.path().split(u'/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? url.host() : parts.last();
}

void addCollectionsIn(DavSession& session, const QUrl& home, DavDiscovery& found) {
    const DavMultistatus answer = readMultistatus(
        propfind, home,
        session.request(propfind, home,
                        propfindBody("<resourcetype/><displayname/><C:supported-calendar-component-set/>"), {}, 1));
    for (const DavResponse& response : answer.responses) {
        // At Depth 1 the home itself answers too; it is taken only when it is itself an address
        // book or a calendar.
        const QUrl url = home.resolved(QUrl::fromEncoded(response.href.toUtf8()));
        const DavCollectionInfo info{url, nameOf(response, url)};
        const auto listed = [&](const QList<DavCollectionInfo>& list) {
            return std::any_of(list.begin(), list.end(), [&](const DavCollectionInfo& other) { return other.url == url; });
        };
        if (response.isAddressBook && !listed(found.addressBooks))
            found.addressBooks << info;
        // A calendar that names no component set counts as holding events; one limited to VTODO is
        // left out.
        const bool holdsEvents = response.components.isEmpty() || response.components.contains(u"VEVENT"_s);
        if (response.isCalendar && holdsEvents && !listed(found.calendars))
            found.calendars << info;
    }
}
} // namespace

DavDiscovery discoverCollections(DavSession& session) {
    QList<QUrl> principals;
    for (const QString& service : {u"carddav"_s, u"caldav"_s}) {
        const QUrl principal = principalFor(session, service);
        if (!principals.contains(principal))
            principals << principal;
    }
    QList<QUrl> homes;
    for (const QUrl& principal : principals) {
        for (const QUrl& home : homeSetsOf(session, principal)) {
            if (!homes.contains(home))
                homes << home;
        }
    }
    DavDiscovery found;
    for (const QUrl& home : homes)
        addCollectionsIn(session, home, found);
    // Raises only after every home was listed; an empty list from one home alone is not an error.
    if (found.addressBooks.isEmpty() && found.calendars.isEmpty())
        throw AppError(u"The server %1 offers %2 neither an address book nor a calendar."_s.arg(
            session.account().server.toDisplayString(QUrl::RemoveUserInfo), session.account().user));
    return found;
}
