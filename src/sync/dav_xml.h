#pragma once

#include "dav_session.h"

#include <QHash>
#include <QStringList>

// What one <response> of a multistatus answer says: its own status, or the properties the
// server found (those it reports as missing are left empty).
struct DavResponse {
    QString href;           // in davHref's form
    int status = 0;         // the response's own status (a member gone: 404); 0 with properties
    QByteArray etag;
    QByteArray data;        // address-data or calendar-data
    QByteArray syncToken;   // the DAV:sync-token property
    QString displayName;
    bool isAddressBook = false;
    bool isCalendar = false;
    QStringList components; // supported-calendar-component-set; empty: any
    // The hrefs in current-user-principal, addressbook-home-set and calendar-home-set, by the
    // property's local name.
    QHash<QString, QStringList> hrefProperties;
};

struct DavMultistatus {
    QList<DavResponse> responses;
    QByteArray syncToken; // the token a sync-collection report ends with
};

// The 207 answer `reply` to `method` on `url` read; raises AppError for any other status or
// for text that is no multistatus.
DavMultistatus readMultistatus(const QByteArray& method, const QUrl& url, const DavReply& reply);

// An href as the path, percent-encoded one way whatever way the server chose, so that hrefs
// of listings, of multigets and of DavCollection::hrefFor compare equal.
QString davHref(QStringView href);
// The same path with or without the trailing slash.
bool sameCollectionPath(QStringView href, QStringView otherHref);

// True when `body` is a DAV:error naming the precondition `name` (e.g. "valid-sync-token").
bool hasPrecondition(const QByteArray& body, QLatin1StringView name);

// The server's own words in an error answer, on one short line: the text of an XML or HTML
// body (or the names of the preconditions it names), else its first lines.
QString errorSummary(const QByteArray& body);
