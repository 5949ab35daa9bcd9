/*
 * Keeps the sync bookkeeping in Sync.dat in the data directory. There is one collections row per
 * collection name, holding its URL, sync token and local version mark, and one items row per
 * collection and href. Readers run one statement and reset it. Writers each run one statement,
 * which begin() and commit() can group in the transaction held in m_transaction. useUrl() must
 * come first for a collection: the token and version setters only UPDATE an existing collections
 * row, so before it they store nothing.
 */
#include "sync_state.h"

#include "core/app_error.h"
#include "core/record_table_db.h"

#include <QDir>

using namespace RecordTableDb;

// Joined to the data directory given to the constructor.
const QString SyncState::fileName = QStringLiteral("Sync.dat");

namespace {

// The text stored in the name and collection columns: Contacts gives "contacts", any other value
// gives "events".
QString name(SyncState::Collection collection) {
    return collection == SyncState::Collection::Contacts ? QStringLiteral("contacts") : QStringLiteral("events");
}

} // namespace

// The tables are created if missing, so a new data directory starts with no items and no token.
SyncState::SyncState(const QString& dataDir)
    : m_db(std::make_unique<Connection>(QDir(dataDir).filePath(fileName), Connection::Mode::Create, 5000)) {
    m_db->exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS collections (name TEXT PRIMARY KEY, url TEXT NOT NULL, token BLOB,"
        " local_version BLOB);"
        "CREATE TABLE IF NOT EXISTS items (collection TEXT NOT NULL, href TEXT NOT NULL, uid TEXT NOT NULL,"
        " etag BLOB, hash BLOB, anchor TEXT, start INTEGER, PRIMARY KEY (collection, href))"));
}

SyncState::~SyncState() = default;

// The URL is compared as a string; a match changes nothing. Otherwise one transaction deletes the
// collection's items and replaces its collections row with only name and url. That leaves token
// and local_version null, so the next sync starts from nothing.
void SyncState::useUrl(Collection collection, const QUrl& url) {
    Statement current(*m_db, QStringLiteral("SELECT url FROM collections WHERE name = ?"));
    current.bind(1, name(collection));
    // Without a row step() is false, so the URL counts as changed and the row is created.
    const bool same = current.step() && current.column(0).toString() == url.toString();
    current.reset();
    if (same)
        return;
    Transaction transaction(*m_db);
    Statement(*m_db, QStringLiteral("DELETE FROM items WHERE collection = ?")).bind(1, name(collection)).run();
    Statement(*m_db, QStringLiteral("INSERT OR REPLACE INTO collections (name, url) VALUES (?, ?)"))
        .bind(1, name(collection))
        .bind(2, url.toString())
        .run();
    transaction.commit();
}

// The column name is pasted into the SQL; only "token" and "local_version" are passed here. A
// missing row gives an empty array.
QByteArray SyncState::collectionValue(Collection collection, const QString& column) const {
    Statement select(*m_db, QStringLiteral("SELECT %1 FROM collections WHERE name = ?").arg(column));
    select.bind(1, name(collection));
    const QByteArray result = select.step() ? select.column(0).toByteArray() : QByteArray();
    select.reset();
    return result;
}

// Updates only an existing row: with no row for the collection, the value is silently not stored.
void SyncState::setCollectionValue(Collection collection, const QString& column, const QByteArray& value) {
    Statement(*m_db, QStringLiteral("UPDATE collections SET %1 = ? WHERE name = ?").arg(column))
        .bind(1, value)
        .bind(2, name(collection))
        .run();
}

QByteArray SyncState::token(Collection collection) const {
    return collectionValue(collection, QStringLiteral("token"));
}

QByteArray SyncState::localVersion(Collection collection) const {
    return collectionValue(collection, QStringLiteral("local_version"));
}

// Every stored item of the collection; start comes back as 0 for contacts.
QList<SyncItem> SyncState::items(Collection collection) const {
    Statement select(*m_db, QStringLiteral("SELECT href, uid, etag, hash, anchor, start FROM items WHERE collection = ?"));
    select.bind(1, name(collection));
    QList<SyncItem> result;
    while (select.step())
        result.append({select.column(0).toString(), select.column(1).toString(), select.column(2).toByteArray(),
                       select.column(3).toByteArray(), select.column(4).toString(), select.columnInt(5)});
    select.reset();
    return result;
}

void SyncState::begin() {
    m_transaction = std::make_unique<Transaction>(*m_db);
}

// INSERT OR REPLACE keyed on (collection, href): putting the same href again overwrites its
// earlier row.
void SyncState::put(Collection collection, const SyncItem& item) {
    Statement(*m_db, QStringLiteral("INSERT OR REPLACE INTO items (collection, href, uid, etag, hash, anchor, start)"
                                    " VALUES (?, ?, ?, ?, ?, ?, ?)"))
        .bind(1, name(collection))
        .bind(2, item.href)
        .bind(3, item.uid)
        .bind(4, item.etag)
        .bind(5, item.hash)
        .bind(6, item.anchor)
        .bind(7, item.start)
        .run();
}

// Removing an href with no row changes nothing.
void SyncState::remove(Collection collection, const QString& href) {
    Statement(*m_db, QStringLiteral("DELETE FROM items WHERE collection = ? AND href = ?"))
        .bind(1, name(collection))
        .bind(2, href)
        .run();
}

void SyncState::setToken(Collection collection, const QByteArray& token) {
    setCollectionValue(collection, QStringLiteral("token"), token);
}

void SyncState::setLocalVersion(Collection collection, const QByteArray& version) {
    setCollectionValue(collection, QStringLiteral("local_version"), version);
}

// Without a begin() there is nothing to commit; the pointer is cleared either way, so the next
// begin() starts a new transaction.
void SyncState::commit() {
    if (m_transaction)
        m_transaction->commit();
    m_transaction.reset();
}
