#pragma once

#include "dav_collection.h"
#include "sync_local.h"
#include "sync_state.h"

#include <QDateTime>
#include <functional>

// Two-way sync of one collection in three steps, so that each runs where its side lives:
// fetchRemote (worker: what changed on the server, with its texts), applyRemote (where the
// local store lives: the server's changes into it, conflicts settled), then planPush (there
// too: what changed here) and executePush (worker: that to the server).
//
// Nothing is lost and nothing doubles when a sync stops at any point: an item that changed
// on both sides keeps the server's version and a conflict copy of the local one; an item
// that arrives from the server with the same content as a local one nobody paired yet is
// taken as that one (the sync that stopped after writing but before noting it); the sync
// token is kept only with the state it belongs to.
namespace SyncEngine {

// "Sending contacts: 200 of 10000", for the status line.
using Progress = std::function<void(const QString& text)>;

struct Counts {
    int received = 0;      // items new or changed here from the server
    int removedHere = 0;   // items deleted here because the server deleted them
    int sent = 0;          // items new or changed on the server from here
    int removedThere = 0;  // items deleted on the server because they were deleted here
    int conflicts = 0;     // items changed on both sides: the local version kept as a copy
    int postponed = 0;     // items the server changed while this sync sent them: next time
    QStringList remarks;   // server items this side could not read, in words

    Counts& operator+=(const Counts& other);
};

struct RemoteChanges {
    QList<DavResource> changed; // new or changed since the state, with their texts
    QStringList removed;        // hrefs the state knows that the server no longer has
    QByteArray token;           // the sync token to keep with the state: the old one when an
                                // item could not be fetched, so that it is asked for again
    bool last = true;           // the token is kept with this part only (see parts())
};

// The changes in parts of at most `size` items, to apply one part at a time (the schedule's,
// between turns of the user-interface thread's event loop); the deletions and the token go
// with the last part, so a sync that stops between parts asks again for what is left.
QList<RemoteChanges> parts(const RemoteChanges& remote, int size);

RemoteChanges fetchRemote(DavCollection& collection, const QList<SyncItem>& state, const QByteArray& token,
                          const Progress& progress);

// An event that is over when it first arrives is not taken in: it stays on the server only.
Counts applyRemote(const RemoteChanges& remote, SyncLocal& local, SyncState& state, SyncState::Collection kind,
                   const QDateTime& now);

struct PushPlan {
    struct Put {
        QString href;       // empty for a new item: the collection names it after its UID
        QString uid;
        QByteArray ifMatch; // empty for a new item
        QByteArray text;
        QByteArray hash;
        QString anchor;
        qint64 start = 0;
    };
    QList<Put> puts;
    QList<SyncItem> deletes;
    QList<SyncItem> serverOnly; // events over and gone here: they stay on the server
    QByteArray localVersion;    // the store's version mark when the plan was made
};

// Looks at no item when the store's version mark is the one noted after the last sync that
// sent everything. An event gone here after its time was done with (a reminder dismissed),
// not deleted: it stays on the server.
PushPlan planPush(SyncLocal& local, const SyncState& state, SyncState::Collection kind, const QDateTime& now);

Counts executePush(const PushPlan& plan, DavCollection& collection, SyncState& state, SyncState::Collection kind,
                   const Progress& progress);

} // namespace SyncEngine
