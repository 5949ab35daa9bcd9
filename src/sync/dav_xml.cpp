/*
 * Parses WebDAV multistatus answers into DavMultistatus and its DavResponses, and brings hrefs to
 * one percent-encoded form so the server's and this client's spellings of a path compare equal.
 * readMultistatus walks response, propstat, prop and property, each level reading its own children
 * and skipping unknown ones. A propstat's properties count only when its status is 2xx. The other
 * functions read DAV:error bodies and turn an error answer into short text.
 */
#include "dav_xml.h"

#include "core/app_error.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {
const auto dav = "DAV:"_L1;
const auto cardDav = "urn:ietf:params:xml:ns:carddav"_L1;
const auto calDav = "urn:ietf:params:xml:ns:caldav"_L1;

// Matches by namespace and local name, so whatever prefixes the server uses do not matter.
bool is(const QXmlStreamReader& xml, QLatin1StringView ns, QLatin1StringView name) {
    return xml.namespaceUri() == ns && xml.name() == name;
}

// "HTTP/1.1 404 Not Found" → 404.
int statusOf(const QString& line) {
    // The second word of the status line: "HTTP/1.1 404 Not Found" gives 404; an unreadable line
    // gives 0.
    return line.section(u' ', 1, 1, QString::SectionSkipEmpty).toInt();
}

// The DAV:href children of the current element.
QStringList readHrefs(QXmlStreamReader& xml) {
    QStringList hrefs;
    // The loop ends at the current element's end tag, leaving the reader just after it for the
    // caller's own loop.
    while (xml.readNextStartElement()) {
        if (is(xml, dav, "href"_L1))
            hrefs << davHref(xml.readElementText().trimmed());
        else
            xml.skipCurrentElement();
    }
    return hrefs;
}

// One property of a <prop> element, into `found`.
void readProperty(QXmlStreamReader& xml, DavResponse& found) {
    if (is(xml, dav, "getetag"_L1)) {
        found.etag = xml.readElementText().trimmed().toUtf8();
    } else if (is(xml, dav, "sync-token"_L1)) {
        found.syncToken = xml.readElementText().trimmed().toUtf8();
    } else if (is(xml, dav, "displayname"_L1)) {
        found.displayName = xml.readElementText().trimmed();
    } else if (is(xml, cardDav, "address-data"_L1) || is(xml, calDav, "calendar-data"_L1)) {
        found.data = xml.readElementText().toUtf8();
    } else if (is(xml, dav, "resourcetype"_L1)) {
        while (xml.readNextStartElement()) {
            // Accumulates over the children, e.g. <collection/><C:calendar/> sets isCalendar.
            found.isAddressBook = found.isAddressBook || is(xml, cardDav, "addressbook"_L1);
            found.isCalendar = found.isCalendar || is(xml, calDav, "calendar"_L1);
            xml.skipCurrentElement();
        }
    } else if (is(xml, calDav, "supported-calendar-component-set"_L1)) {
        while (xml.readNextStartElement()) {
            if (is(xml, calDav, "comp"_L1))
                found.components << xml.attributes().value("name"_L1).toString().toUpper();
            xml.skipCurrentElement();
        }
    } else if (is(xml, dav, "current-user-principal"_L1) || is(xml, cardDav, "addressbook-home-set"_L1)
               || is(xml, calDav, "calendar-home-set"_L1)) {
        // Keyed by local name, the key discovery looks the hrefs up by.
        const QString name = xml.name().toString();
        found.hrefProperties.insert(name, readHrefs(xml));
    } else {
        xml.skipCurrentElement();
    }
}

// Keeps what a propstat with a success status found.
void take(DavResponse& response, DavResponse&& found) {
    // Only non-empty values overwrite, so a response split over several 2xx propstats keeps every
    // value found; a key already in hrefProperties is replaced.
    if (!found.etag.isEmpty())
        response.etag = std::move(found.etag);
    if (!found.syncToken.isEmpty())
        response.syncToken = std::move(found.syncToken);
    if (!found.displayName.isEmpty())
        response.displayName = std::move(found.displayName);
    if (!found.data.isEmpty())
        response.data = std::move(found.data);
    response.isAddressBook = response.isAddressBook || found.isAddressBook;
    response.isCalendar = response.isCalendar || found.isCalendar;
    response.components += found.components;
    response.hrefProperties.insert(found.hrefProperties);
}

void readPropstat(QXmlStreamReader& xml, DavResponse& response) {
    // Properties are gathered aside and taken only once the status is known, since status may
    // follow prop; e.g. a getetag in a 404 propstat leaves the tag empty.
    DavResponse found;
    int status = 0;
    while (xml.readNextStartElement()) {
        if (is(xml, dav, "prop"_L1)) {
            while (xml.readNextStartElement())
                readProperty(xml, found);
        } else if (is(xml, dav, "status"_L1)) {
            status = statusOf(xml.readElementText());
        } else {
            xml.skipCurrentElement();
        }
    }
    if (status >= 200 && status < 300)
        take(response, std::move(found));
}

DavResponse readResponse(QXmlStreamReader& xml) {
    DavResponse response;
    while (xml.readNextStartElement()) {
        if (is(xml, dav, "href"_L1))
            response.href = davHref(xml.readElementText().trimmed());
        else if (is(xml, dav, "status"_L1))
            response.status = statusOf(xml.readElementText());
        else if (is(xml, dav, "propstat"_L1))
            readPropstat(xml, response);
        else
            xml.skipCurrentElement();
    }
    return response;
}

QString firstLines(const QString& text) {
    static const QRegularExpression space(u"\\s+"_s);
    // Up to three non-blank lines, whitespace runs squeezed to one space, cut at 200 characters:
    // 199 kept plus an ellipsis.
    QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const QString& line) { return line.trimmed().isEmpty(); }),
                lines.end());
    QString summary = lines.mid(0, 3).join(u' ').replace(space, u" "_s).trimmed();
    constexpr int longest = 200;
    if (summary.size() > longest)
        summary = summary.left(longest - 1) + u'…';
    return summary;
}
} // namespace

DavMultistatus readMultistatus(const QByteArray& method, const QUrl& url, const DavReply& reply) {
    // Only 207 is read; callers that treat other statuses differently, as syncCollection does,
    // check them first.
    if (reply.status != 207)
        throw AppError(DavSession::failure(method, url, reply));
    DavMultistatus result;
    QXmlStreamReader xml(reply.body);
    if (xml.readNextStartElement() && is(xml, dav, "multistatus"_L1)) {
        while (xml.readNextStartElement()) {
            if (is(xml, dav, "response"_L1))
                result.responses << readResponse(xml);
            else if (is(xml, dav, "sync-token"_L1))
                result.syncToken = xml.readElementText().trimmed().toUtf8();
            else
                xml.skipCurrentElement();
        }
    } else if (!xml.hasError()) {
        // An empty body or another root element becomes a read error as well, reported with the
        // parser's line.
        xml.raiseError(u"no DAV:multistatus"_s);
    }
    if (xml.hasError())
        throw AppError(u"The server's answer to %1 %2 could not be read (%3, line %4)."_s.arg(
            QString::fromLatin1(method), url.path(), xml.errorString(), QString::number(xml.lineNumber())));
    return result;
}

QString davHref(QStringView href) {
    QString path = href.toString();
    if (path.contains(u"://"_s))
        path = QUrl(path).path(QUrl::FullyEncoded);
    // Decoding and then encoding everything but '/' gives one form: "/a%20b/" and "/a b/" both
    // give "/a%20b/", and "%7E" becomes "~".
    return QString::fromLatin1(QByteArray::fromPercentEncoding(path.toUtf8()).toPercentEncoding("/"));
}

bool sameCollectionPath(QStringView href, QStringView otherHref) {
    // A trailing slash is ignored: "/dav/books" and "/dav/books/" compare equal.
    const auto bare = [](QStringView path) { return path.endsWith(u'/') ? path.chopped(1) : path; };
    return bare(href) == bare(otherHref);
}

bool hasPrecondition(const QByteArray& body, QLatin1StringView name) {
    QXmlStreamReader xml(body);
    // Only direct children of a DAV:error root are looked at, and only names in the DAV: namespace
    // match.
    if (!xml.readNextStartElement() || !is(xml, dav, "error"_L1))
        return false;
    while (xml.readNextStartElement()) {
        if (is(xml, dav, name))
            return true;
        xml.skipCurrentElement();
    }
    return false;
}

QString errorSummary(const QByteArray& body) {
    // The alternatives remove head, script and style elements with their content first, then every
    // other tag alone.
    static const QRegularExpression markup(u"<(head|script|style)\\b.*?</\\1>|<[^>]*>"_s,
                                           QRegularExpression::DotMatchesEverythingOption
                                               | QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromUtf8(body);
    const QString words = firstLines(QString(text).remove(markup));
    // A body that is only markup, as a DAV:error usually is, leaves no words; then its child
    // element names are listed instead, e.g. "valid-sync-token".
    if (!words.isEmpty())
        return words;
    // A DAV:error names its preconditions as empty elements.
    QStringList names;
    QXmlStreamReader xml(body);
    if (xml.readNextStartElement() && is(xml, dav, "error"_L1)) {
        while (xml.readNextStartElement()) {
            names << xml.name().toString();
            xml.skipCurrentElement();
        }
    }
    return names.join(u", "_s);
}
