/*
 * Reads and writes the items of one CardDAV or CalDAV collection through a DavSession.
 * changesSince first asks for a sync-collection REPORT from the caller's token. When the server
 * refuses that token, it asks again with an empty token. When the server refuses that too, it
 * falls back to two PROPFINDs. fetch turns the resulting hrefs into texts by multiget REPORTs,
 * while put and remove write under If-Match or If-None-Match, so a change made elsewhere comes
 * back as a conflict. put, remove and hrefFor all build on the collection URL, which the
 * constructor makes end in a slash.
 */
#include "dav_collection.h"

#include "core/app_error.h"
#include "dav_xml.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {
const QByteArray propfind = "PROPFIND";
const QByteArray report = "REPORT";
// A guard against a server whose parts never end.
constexpr int maxParts = 10000;

// The name becomes an empty element inside prop, e.g. "getetag" gives <prop><getetag/></prop>.
QByteArray propfindBody(const QByteArray& property) {
    return R"(<?xml version="1.0" encoding="utf-8"?><propfind xmlns="DAV:"><prop><)" + property
           + "/></prop></propfind>";
}

// The token is escaped so one holding & or < stays well-formed XML; an empty token gives an empty
// sync-token element, the request for a full initial listing. Sync level 1 asks for direct members
// only.
QByteArray syncCollectionBody(const QByteArray& token) {
    return R"(<?xml version="1.0" encoding="utf-8"?><sync-collection xmlns="DAV:"><sync-token>)"
           + QString::fromUtf8(token).toHtmlEscaped().toUtf8()
           + "</sync-token><sync-level>1</sync-level><prop><getetag/></prop></sync-collection>";
}

// One body per batch, in the CardDAV or CalDAV namespace by kind, asking for the entity tag and
// the text; each href is escaped as in syncCollectionBody.
QByteArray multigetBody(DavCollection::Kind kind, const QStringList& hrefs) {
    const bool book = kind == DavCollection::Kind::AddressBook;
    QByteArray body = R"(<?xml version="1.0" encoding="utf-8"?>)";
    body += book ? R"(<C:addressbook-multiget xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">)"
                 : R"(<C:calendar-multiget xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">)";
    body += book ? "<prop><getetag/><C:address-data/></prop>" : "<prop><getetag/><C:calendar-data/></prop>";
    for (const QString& href : hrefs)
        body += "<href>" + href.toHtmlEscaped().toUtf8() + "</href>";
    body += book ? "</C:addressbook-multiget>" : "</C:calendar-multiget>";
    return body;
}

// The answers that mean "no collection synchronisation from this token": the server has none
// (RFC 6578 3.6 asks 403 with DAV:valid-sync-token for a token it does not know; servers
// without the report answer 400, 403 or 501).
bool refusesSync(const DavReply& reply) {
    // 400 and 501 count as refusals on their own; 403 and 409 only when the DAV:error body names
    // one of the two preconditions, so a 403 for any other reason goes on to readMultistatus and
    // raises AppError there.
    switch (reply.status) {
    case 400:
    case 501:
        return true;
    case 403:
    case 409:
        return hasPrecondition(reply.body, "valid-sync-token"_L1)
               || hasPrecondition(reply.body, "supported-report"_L1);
    default:
        return false;
    }
}

bool isSuccess(long status) {
    return status >= 200 && status < 300;
}
} // namespace

DavCollection::DavCollection(DavSession& session, const QUrl& url, Kind kind)
    : m_session(session)
    , m_url(url)
    , m_kind(kind) {
    // With the slash, resolved() places a relative href inside the collection: "/dav/books/"
    // resolving "a.vcf" gives "/dav/books/a.vcf", where "/dav/books" would give "/dav/a.vcf".
    if (!m_url.path().endsWith(u'/'))
        m_url.setPath(m_url.path() + u'/');
}

DavChanges DavCollection::changesSince(const QByteArray& token) {
    if (std::optional<DavChanges> changes = syncCollection(token))
        return *changes;
    // A refused non-empty token (an expired one, say) is tried once more empty; only when that is
    // refused too does the PROPFIND listing run.
    if (!token.isEmpty()) {
        if (std::optional<DavChanges> changes = syncCollection({}))
            return *changes;
    }
    return propfindListing();
}

std::optional<DavChanges> DavCollection::syncCollection(const QByteArray& token) {
    // A server may answer in parts (507 on the collection itself): each part's token asks for
    // the rest. The last word on an href counts.
    QHash<QString, QByteArray> present;
    // present and removed exclude each other: a 404 moves an href to removed, an answer with a tag
    // moves it back, so the last part to mention an href decides. order keeps each href's first
    // appearance, so the result follows the server's order across parts.
    QSet<QString> removed;
    QStringList order;
    const QString own = davHref(m_url.path(QUrl::FullyEncoded));
    QByteArray from = token;
    for (int part = 0;; ++part) {
        const DavReply reply = m_session.request(report, m_url, syncCollectionBody(from), {}, 1);
        if (part == 0 && refusesSync(reply))
            return std::nullopt;
        const DavMultistatus answer = readMultistatus(report, m_url, reply);
        bool truncated = false;
        for (const DavResponse& response : answer.responses) {
            // The collection's own response names no item; a 507 on it is what marks the answer as
            // one part of several.
            if (sameCollectionPath(response.href, own)) {
                truncated = truncated || response.status == 507;
                continue;
            }
            if (!present.contains(response.href) && !removed.contains(response.href))
                order << response.href;
            // With an empty token a 404 is not recorded, since a complete listing has no removed
            // list; such an href, like one with neither 404 nor a tag, stays in order but lands in
            // neither list.
            if (response.status == 404 && !token.isEmpty()) {
                present.remove(response.href);
                removed.insert(response.href);
            } else if (!response.etag.isEmpty()) {
                removed.remove(response.href);
                present.insert(response.href, response.etag);
            }
        }
        if (!truncated) {
            DavChanges changes;
            // Also true for changesSince's retry with an empty token, which is why that retry can
            // stand in for the PROPFIND listing.
            changes.complete = token.isEmpty();
            changes.token = answer.syncToken;
            changes.present.reserve(present.size());
            for (const QString& href : std::as_const(order)) {
                if (present.contains(href))
                    changes.present << DavEntry{href, present.value(href)};
                else if (removed.contains(href))
                    changes.removed << href;
            }
            return changes;
        }
        // Ends a server that keeps truncating: no new token, the same token as asked, or part
        // reaching maxParts, that is after maxParts + 1 requests.
        if (answer.syncToken.isEmpty() || answer.syncToken == from || part >= maxParts)
            throw AppError(u"The server keeps sending only part of the changes of %1."_s.arg(m_url.toDisplayString()));
        from = answer.syncToken;
    }
}

// A Depth 0 PROPFIND for the collection's sync token, then a Depth 1 PROPFIND for its members'
// tags; the token stays empty when the server names none.
DavChanges DavCollection::propfindListing() {
    // The token comes first: a change made while the listing runs is then also in the next sync.
    DavChanges changes;
    changes.complete = true;
    const DavMultistatus tokenAnswer =
        readMultistatus(propfind, m_url, m_session.request(propfind, m_url, propfindBody("sync-token"), {}, 0));
    const QString own = davHref(m_url.path(QUrl::FullyEncoded));
    for (const DavResponse& response : tokenAnswer.responses) {
        if (sameCollectionPath(response.href, own))
            changes.token = response.syncToken;
    }
    const DavMultistatus listing =
        readMultistatus(propfind, m_url, m_session.request(propfind, m_url, propfindBody("getetag"), {}, 1));
    changes.present.reserve(listing.responses.size());
    for (const DavResponse& response : listing.responses) {
        // Members without an entity tag are sub-collections.
        if (!sameCollectionPath(response.href, own) && !response.etag.isEmpty())
            changes.present << DavEntry{response.href, response.etag};
    }
    return changes;
}

QList<DavResource> DavCollection::fetch(const QStringList& hrefs, const std::function<void(int)>& progress) {
    QList<DavResource> resources;
    resources.reserve(hrefs.size());
    // Batches of m_fetchBatchSize: 1200 hrefs at 500 give requests of 500, 500 and 200 and
    // progress calls with 500, 1000 and 1200.
    for (qsizetype first = 0; first < hrefs.size(); first += m_fetchBatchSize) {
        const QStringList batch = hrefs.mid(first, m_fetchBatchSize);
        const DavMultistatus answer =
            readMultistatus(report, m_url, m_session.request(report, m_url, multigetBody(m_kind, batch), {}, 1));
        for (const DavResponse& response : answer.responses) {
            // Only responses without a response-level status carry their text inside a propstat;
            // an href answered 404 has that status and is dropped, so the result may be shorter
            // than hrefs.
            if (response.status == 0 && !response.data.isEmpty())
                resources << DavResource{response.href, response.etag, response.data};
        }
        if (progress)
            progress(int(first + batch.size()));
    }
    return resources;
}

DavCollection::PutResult DavCollection::put(const QString& href, const QByteArray& data, const QByteArray& ifMatch) {
    // href is taken as already percent-encoded, as hrefFor and davHref give it.
    const QUrl url = m_url.resolved(QUrl::fromEncoded(href.toUtf8()));
    const QByteArray type = m_kind == Kind::AddressBook ? "Content-Type: text/vcard; charset=utf-8"
                                                        : "Content-Type: text/calendar; charset=utf-8";
    // The tag goes out as stored, quotes kept, as the If-Match header needs.
    const QByteArray condition = ifMatch.isEmpty() ? QByteArray("If-None-Match: *") : "If-Match: " + ifMatch;
    const DavReply reply = m_session.request("PUT", url, data, {type, condition});
    // 412 is a conflict, not an error: the caller gets conflict set and an empty tag.
    if (reply.status == 412)
        return {true, {}};
    if (!isSuccess(reply.status))
        throw AppError(DavSession::failure("PUT", url, reply));
    if (!reply.etag.isEmpty())
        return {false, reply.etag};
    // Servers that change what they store send no tag; the stored item has one.
    const DavMultistatus answer =
        readMultistatus(propfind, url, m_session.request(propfind, url, propfindBody("getetag"), {}, 0));
    // A Depth 0 PROPFIND names only the item itself, so the first tag found is its tag.
    for (const DavResponse& response : answer.responses) {
        if (!response.etag.isEmpty())
            return {false, response.etag};
    }
    throw AppError(u"The server stored %1 but gives no entity tag for it."_s.arg(url.path()));
}

bool DavCollection::remove(const QString& href, const QByteArray& ifMatch) {
    const QUrl url = m_url.resolved(QUrl::fromEncoded(href.toUtf8()));
    QList<QByteArray> headers;
    // Without a tag no condition is sent, so the delete is unconditional.
    if (!ifMatch.isEmpty())
        headers << "If-Match: " + ifMatch;
    const DavReply reply = m_session.request("DELETE", url, {}, headers);
    if (reply.status == 412)
        return false;
    // A 404 means the item is already gone, which counts as deleted.
    if (!isSuccess(reply.status) && reply.status != 404)
        throw AppError(DavSession::failure("DELETE", url, reply));
    return true;
}

QString DavCollection::hrefFor(const QString& uid) const {
    // A UID of plain characters names the file as it is; any other (a slash, a space, a very
    // long one) by its hash, which is as stable.
    static const QRegularExpression plain(u"^[A-Za-z0-9_@+=~-][A-Za-z0-9._@+=~-]{0,99}$"_s);
    const QString name = plain.match(uid).hasMatch()
                             ? uid
                             : QString::fromLatin1(
                                   QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha1).toHex());
    const QString extension = m_kind == Kind::AddressBook ? u".vcf"_s : u".ics"_s;
    // toPercentEncoding keeps only unreserved characters, so "a@b" becomes "a%40b"; this is the
    // same form davHref gives the server's hrefs, so the two compare equal.
    return davHref(m_url.path(QUrl::FullyEncoded)) + QString::fromLatin1(QUrl::toPercentEncoding(name)) + extension;
}
