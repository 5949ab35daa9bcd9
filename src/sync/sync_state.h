#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <memory>

namespace RecordTableDb {
class Connection;
class Transaction;
} // namespace RecordTableDb

// One item both sides had in step at the end of the last sync: where it is on the server,
// its UID and entity tag, and how it looked locally then (the hash of its local form and
// its anchor: the contact's record number, the event's name). An item without a hash is
// kept on the server only: one this side cannot hold, or an event that is over.
struct SyncItem {
    QString href;
    QString uid;
    QByteArray etag;
    QByteArray hash;
    QString anchor;
    qint64 start = 0; // an event's start, milliseconds since 1970 UTC; 0 for a contact

    bool isServerOnly() const { return hash.isEmpty(); }
};

// The sync state of the address book and of the schedule, in "Sync.dat" beside the contact
// tables: a table of its own, so the stores keep their layout. Each collection's items and
// sync token are kept per collection URL; choosing another collection starts afresh.
class SyncState {
public:
    enum class Collection { Contacts, Events };
    static const QString fileName;

    explicit SyncState(const QString& dataDir);
    ~SyncState();
    SyncState(const SyncState&) = delete;
    SyncState& operator=(const SyncState&) = delete;

    // Forgets the collection's items and token when they were kept for another URL.
    void useUrl(Collection collection, const QUrl& url);
    QByteArray token(Collection collection) const;
    // The local store's version mark when all its changes had reached the server.
    QByteArray localVersion(Collection collection) const;
    QList<SyncItem> items(Collection collection) const;

    // Changes are written in transactions: begin, any number of changes, commit.
    void begin();
    void put(Collection collection, const SyncItem& item);
    void remove(Collection collection, const QString& href);
    void setToken(Collection collection, const QByteArray& token);
    void setLocalVersion(Collection collection, const QByteArray& version);
    void commit();

private:
    QByteArray collectionValue(Collection collection, const QString& column) const;
    void setCollectionValue(Collection collection, const QString& column, const QByteArray& value);

    std::unique_ptr<RecordTableDb::Connection> m_db;
    std::unique_ptr<RecordTableDb::Transaction> m_transaction;
};
