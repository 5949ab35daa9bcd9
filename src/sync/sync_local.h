#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One local item as the sync sees it.
struct LocalItem {
    QString key;           // how this side finds it again during one sync
    QByteArray hash;       // of everything it holds: changes when the user changes it
    QString anchor;        // what outlives a change (a contact's record number, an event's name)
    qint64 start = 0;      // an event's start, milliseconds since 1970 UTC; 0 for a contact
};

// What the server's text of an item is, seen by this side.
struct RemoteForm {
    QByteArray contentKey; // of what this side would hold: equal for texts with the same content
    QString uid;
    qint64 start = 0;      // as LocalItem::start
};

// The local store of one collection (the address book, the schedule) as the sync needs it.
// Every method may raise AppError; `read` raises it for a text this side cannot hold.
class SyncLocal {
public:
    virtual ~SyncLocal() = default;

    virtual QList<LocalItem> items() = 0;
    virtual RemoteForm read(const QByteArray& text) = 0;
    // The server's text into the item `key`, or into a new item when `key` is empty.
    virtual LocalItem store(const QString& key, const QByteArray& text) = 0;
    // A new item holding what `key` holds, marked as the conflict copy.
    virtual LocalItem copyAsConflict(const QString& key) = 0;
    virtual void remove(const QString& key) = 0;
    // The item as the server's text, with this UID.
    virtual QByteArray text(const QString& key, const QString& uid) = 0;
    // A mark that changes whenever anything in the store changes; empty where the store has
    // none, and then every sync looks at every item.
    virtual QByteArray version() const { return {}; }

    // The changes of one sync step are kept all together where the store allows it.
    virtual void begin() = 0;
    virtual void commit() = 0;
};
