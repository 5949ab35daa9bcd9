#pragma once

#include "settings_value.h"

#include <QByteArray>
#include <QString>
#include <memory>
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

// One prepared statement, kept for the life of the connection.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& bind(int index, int value);
    SqliteStatement& bind(int index, const QString& value);
    SqliteStatement& bind(int index, const StoredData& data);
    // Steps to the end, then resets the statement and its bindings; false on failure.
    bool run();

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// The settings file: one table of typed named values in an SQLite database that only the
// user can read, opened in WAL mode with full syncing and held exclusively, so this process
// is the one writer and its view of the table is always the committed one.
class SettingsDatabase {
public:
    // Opens or creates path and loads every row. A file that is not a usable settings
    // database is moved aside (with its write-ahead log) and a fresh one created; a file
    // that cannot be opened (locked by another program, no access) raises AppError.
    explicit SettingsDatabase(const QString& path);
    ~SettingsDatabase();
    SettingsDatabase(const SettingsDatabase&) = delete;
    SettingsDatabase& operator=(const SettingsDatabase&) = delete;

    QString recoveredFrom() const { return m_recoveredFrom; }
    // The rows found at open; the caller takes them.
    std::vector<StoredValue> takeRows() { return std::move(m_rows); }

    bool put(SettingsKey key, const QString& folded, const QString& name, const StoredData& data);
    bool remove(SettingsKey key, const QString& folded);
    bool rename(SettingsKey key, const QString& oldFolded, const QString& newFolded, const QString& newName);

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
    enum class OpenResult { Ok, Unusable };
    OpenResult open(const QString& path);
    bool loadRows();
    void close();
    void moveAside(const QString& path);
    [[noreturn]] void fail(const QString& path, const QString& what);

    sqlite3* m_db = nullptr;
    std::unique_ptr<Statements> m_statements;
    std::vector<StoredValue> m_rows;
    QString m_recoveredFrom;
};
