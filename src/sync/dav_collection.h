#pragma once

#include "dav_session.h"

#include <functional>

// One item of a collection as a listing names it.
struct DavEntry {
    QString href;     // the path, percent-encoded as hrefFor encodes it whatever way the server chose
    QByteArray etag;  // quotes kept
};

// One item with its text.
struct DavResource {
    QString href;
    QByteArray etag;
    QByteArray data;  // the vCard or the iCalendar text
};

// What changed in a collection since a sync token.
struct DavChanges {
    QList<DavEntry> present;  // changed or new since the token; with `complete`, every item
    QStringList removed;      // hrefs removed since the token (never with `complete`)
    QByteArray token;         // the collection's new sync token; empty when it offers none
    bool complete = false;    // the server gave no changes but the whole listing (no token
                              // was given, the server has no collection synchronisation, or
                              // it refused the token): an item not listed is gone
};

// One address book or calendar on the server. Every method raises AppError (with
// DavSession::failure's text) for an answer that is neither success nor the outcomes named.
class DavCollection {
public:
    enum class Kind { AddressBook, Calendar };

    DavCollection(DavSession& session, const QUrl& url, Kind kind);

    const QUrl& url() const { return m_url; }
    Kind kind() const { return m_kind; }

    // The changes since `token` by collection synchronisation (RFC 6578) where the server
    // offers it; an empty token, or a server without it, gives the complete listing of
    // entity tags (PROPFIND Depth 1).
    DavChanges changesSince(const QByteArray& token);

    // The texts of the items, by multiget REPORTs in batches; an item gone meanwhile is left
    // out. `progress` is told after each batch how many of `hrefs` were asked for so far.
    QList<DavResource> fetch(const QStringList& hrefs, const std::function<void(int fetched)>& progress = {});
    // How many items one multiget asks for.
    void setFetchBatchSize(int size) { m_fetchBatchSize = qMax(1, size); }

    struct PutResult {
        bool conflict = false; // 412: the item changed (or, for a create, exists) on the server
        QByteArray etag;       // the new entity tag when not a conflict
    };
    // Writes an item: with an empty `ifMatch` only when it does not exist yet
    // (If-None-Match: *), else only when its entity tag is still `ifMatch`. When the server
    // sends no ETag with its answer, the tag is asked for.
    PutResult put(const QString& href, const QByteArray& data, const QByteArray& ifMatch);

    // Deletes an item if its entity tag is still `ifMatch` (any tag when empty). Returns false
    // for a conflict (412); an item already gone (404) counts as deleted.
    bool remove(const QString& href, const QByteArray& ifMatch);

    // The href a new item with this UID gets: the collection's path, the UID made safe for a
    // path, ".vcf" or ".ics".
    QString hrefFor(const QString& uid) const;

private:
    DavChanges completeListing();

    DavSession& m_session;
    QUrl m_url;
    Kind m_kind;
    int m_fetchBatchSize = 500;
};
