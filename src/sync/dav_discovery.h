#pragma once

#include "dav_session.h"

#include <QList>

// An address book or calendar the server lists for the user.
struct DavCollectionInfo {
    QUrl url;
    QString name; // the display name, else the last part of the path
};

struct DavDiscovery {
    QList<DavCollectionInfo> addressBooks;
    QList<DavCollectionInfo> calendars; // those that hold events
};

// Finds the user's address books and calendars from the server address the user typed
// (RFC 6764 and 6352/4791): the well-known addresses /.well-known/carddav and
// /.well-known/caldav (following redirects), else the address itself; the current user's
// principal; its address book and calendar home sets; the collections in them. Raises
// AppError with the server's own text when the server refuses (a wrong password) or offers
// neither.
DavDiscovery discoverCollections(DavSession& session);
