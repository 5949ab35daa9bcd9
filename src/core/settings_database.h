#pragma once

#include "settings_value.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// What one stored value holds, with the registry's three kinds of data: text, a 32-bit
// integer (booleans too) and binary bytes (dates).
using StoredData = std::variant<QString, qint32, QByteArray>;

struct StoredValue {
    SettingsKey key;
    QString folded; // the name case-folded, as the table is keyed
    QString name;
    StoredData data;
};

// A stretch of the table in its (key, folded name) order: from <= row < to.
struct RowRange {
    int fromKey;
    QString fromFolded;
    int toKey;
    QString toFolded;

    static RowRange all();
    // Every name of the key that begins with the (case-folded) prefix.
    static RowRange prefixed(SettingsKey key, const QString& foldedPrefix);
};

// The rows of a range, read one by one.
struct RowScan {
    std::vector<StoredValue> rows;
    QStringList unusable; // names of rows holding data no writer of ours stores
    bool damaged = false; // part of the range could not be read: rows there are lost
    bool isWhole() const { return !damaged && unusable.isEmpty(); }
};

// The gaps of the numbered families (see FamilyTable): family name and sequence number.
struct FamilyGap {
    QString family;
    qint64 seq;
};

// A record inserted between others (see FamilyTable): it sits just before the slot `anchor`.
struct FamilyInsertion {
    QString family;
    qint64 seq;
    qint64 anchor;
};

// One prepared statement, kept for the life of the connection.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& bind(int index, int value);
    SqliteStatement& bind(int index, qint64 value);
    SqliteStatement& bind(int index, const QString& value);
    SqliteStatement& bind(int index, const StoredData& data);
    // Steps to the end, then resets the statement and its bindings; false on failure.
    bool run();

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// The settings file: one table of typed named values (and the families' gaps and insertions)
// in an SQLite database that only the user can read, opened in WAL mode with full syncing and
// held exclusively, so this process is the one writer and its view of the table is always the
// committed one.
class SettingsDatabase {
public:
    // Opens or creates path and looks at it without changing it. A file that cannot be opened
    // (locked by another program, no access) raises AppError.
    explicit SettingsDatabase(const QString& path);
    ~SettingsDatabase();
    SettingsDatabase(const SettingsDatabase&) = delete;
    SettingsDatabase& operator=(const SettingsDatabase&) = delete;

    // False when the file is not a database, is cut short, has a damaged page or a row no
    // writer of ours stores, failed the integrity check (run only after an unclean end), or
    // was marked for a check when a read met damage.
    bool looksSound() const { return m_looksSound; }

    // Reads a range row by row. Where the file is damaged the rows after the damage are read
    // backwards from the range's end, so only the rows in the damaged part are lost.
    RowScan scan(const RowRange& range) const;
    // The gaps of one family, ascending, or (with no family) of all of them.
    QList<qint64> gaps(const QString& family, bool* damaged) const;
    std::vector<FamilyGap> allGaps(bool* damaged, const QString* family = nullptr) const;
    // The inserted records of one family or of all of them, in no particular order.
    std::vector<FamilyInsertion> allInsertions(bool* damaged, const QString* family = nullptr) const;

    // Lets a damaged file be read as far as it goes (a file cut short is otherwise refused).
    void readDespiteDamage();
    // Sets up the log, the syncing and the tables; needed before any write.
    void prepareForWriting();
    // Marks the file so that the next open checks it and recovers what it can.
    void requestCheck();

    bool put(SettingsKey key, const QString& folded, const QString& name, const StoredData& data);
    bool remove(SettingsKey key, const QString& folded);
    bool rename(SettingsKey key, const QString& oldFolded, const QString& newFolded, const QString& newName);
    bool addGap(const QString& family, qint64 seq);
    bool clearGaps(const QString& family);
    bool addInsertion(const QString& family, qint64 seq, qint64 anchor);
    bool removeInsertion(const QString& family, qint64 seq);

    // Nested transactions: the outermost is BEGIN IMMEDIATE ... COMMIT, inner ones savepoints.
    bool begin(int depth);
    bool commit(int depth);
    void rollback(int depth);
    // Full: every commit is flushed to disk; otherwise commits wait for the next flush.
    void setFullSync(bool full);

    // The last SQLite error, for the log (never holds stored data).
    QString lastError() const;

private:
    struct Statements;
    struct RowKey {
        int key;
        QString folded;
    };
    // Runs a statement over [from, to) and adds its rows to the scan, noting the last one;
    // returns SQLite's result (damage is a result, any other failure raises).
    int readRows(const char* sql, const RowKey& from, const RowKey& to, RowScan* scan, RowKey* last) const;
    // A point after a damaged row from which the table can be read again.
    std::optional<RowKey> readableAfter(const RowKey& damaged, const RowKey& end) const;
    // Runs a query over the gap or insertion table (bound to the family when given) and hands
    // each row over; marks damage instead of raising it.
    void readFamilyRows(const char* sql, const QString* family, bool* damaged,
                        const std::function<void(sqlite3_stmt*)>& take) const;
    // Which of the tables the file has; false when its schema cannot be read.
    bool readTableList();
    bool inspect();
    void close();
    // The first column of the statement's first row; nullopt where the file is damaged.
    std::optional<QString> queryText(const char* sql) const;
    void raiseUnlessDamage(int rc) const;
    [[noreturn]] void fail(const QString& what) const;

    QString m_path;
    sqlite3* m_db = nullptr;
    std::unique_ptr<Statements> m_statements;
    bool m_looksSound = false;
    // Until the file says otherwise: a table that turns out to be missing reads as damage.
    bool m_hasSettingTable = true;
    bool m_hasGapTable = true;
    bool m_hasInsertionTable = true;
};
