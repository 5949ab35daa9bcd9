#pragma once

#include <QString>
#include <QVariant>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace RecordTableDb {

// One SQLite connection on one table file. Every failure becomes an AppError naming the file.
class Connection {
public:
    enum class Mode { OpenExisting, Create };
    Connection(const QString& path, Mode mode, int busyTimeoutMs);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return m_db; }
    const QString& path() const { return m_path; }
    void exec(const QString& sql);
    void setBusyTimeout(int ms);
    // Counter that changes when another connection committed to the file.
    qint64 dataVersion();
    [[noreturn]] void fail(int code) const;

private:
    sqlite3* m_db = nullptr;
    QString m_path;
};

// A prepared statement, reset after every use so that no read lock outlives a call
// (rollback-journal files let no writer commit while a reader is open).
class Statement {
public:
    Statement(Connection& db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const QVariant& value); // 1-based
    bool step();                                       // true while a row is ready
    void reset();
    void run(); // step to the end, then reset

    int columnCount() const;
    QVariant column(int index) const; // 0-based; NULL gives an invalid QVariant
    qint64 columnInt(int index) const;

private:
    Connection& m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when left by an exception.
class Transaction {
public:
    explicit Transaction(Connection& db);
    ~Transaction();
    void commit();

private:
    Connection& m_db;
    bool m_done = false;
};

QString quoted(const QString& identifier); // "name" with inner quotes doubled
// What is said when a folder stands where a table file should be.
QString folderInPlaceMessage(const QString& path);

} // namespace RecordTableDb
