/*
 * Wraps the SQLite C interface so that every failure becomes an AppError. Connection opens one
 * table file and turns result codes into messages in fail. Statement prepares, binds, steps and
 * reads one SQL statement. Transaction holds a BEGIN IMMEDIATE until commit, or rolls it back.
 * Statement and Transaction keep a reference to their Connection, so it must outlive them, and
 * statements are reset after use so no read lock stays open between calls.
 */
#include "record_table_db.h"

#include "app_error.h"

#include <QFileInfo>
#include <sqlite3.h>

namespace RecordTableDb {

Connection::Connection(const QString& path, Mode mode, int busyTimeoutMs)
    : m_path(path) {
    // An existing file is checked first so that a missing file and a folder each get their own
    // message.
    if (mode == Mode::OpenExisting && !QFileInfo(path).isFile()) {
        if (QFileInfo(path).isDir())
            throw AppError(folderInPlaceMessage(path));
        throw AppError(QStringLiteral("Table file \"%1\" does not exist.").arg(path));
    }
    // With NOMUTEX, the connection must not be used from two threads at once.
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (mode == Mode::Create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can hand back a handle even on failure; its message is read before the handle is
        // closed.
        const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
        sqlite3_close(m_db);
        m_db = nullptr;
        throw AppError(QStringLiteral("Table file \"%1\" cannot be opened: %2").arg(path, message));
    }
    // Extended codes are on, so fail masks them down to the primary code.
    sqlite3_extended_result_codes(m_db, 1);
    setBusyTimeout(busyTimeoutMs);
    try {
        // The file alone is the whole table whenever no write is under way.
        exec(QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL"));
    } catch (...) {
        // A throwing constructor runs no destructor, so the handle is closed here.
        sqlite3_close(m_db);
        throw;
    }
}

Connection::~Connection() {
    sqlite3_close_v2(m_db);
}

void Connection::exec(const QString& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    // The exec message is dropped; fail reads the connection's own message instead.
    sqlite3_free(error);
    if (rc != SQLITE_OK)
        fail(rc);
}

void Connection::setBusyTimeout(int ms) {
    sqlite3_busy_timeout(m_db, ms);
}

qint64 Connection::dataVersion() {
    Statement version(*this, QStringLiteral("PRAGMA data_version"));
    version.step();
    const qint64 result = version.columnInt(0);
    version.reset();
    return result;
}

void Connection::fail(int code) const {
    const QString name = QFileInfo(m_path).fileName();
    // Masking keeps the low byte, so an extended code such as SQLITE_BUSY_SNAPSHOT reports as
    // busy.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw AppError(
            QStringLiteral("Table \"%1\" is locked by another user or program. Try again later.").arg(name));
    case SQLITE_NOTADB:
        throw AppError(QStringLiteral("\"%1\" is not a table file.").arg(m_path));
    case SQLITE_CONSTRAINT:
        throw AppError(QStringLiteral("Key violation in table \"%1\": %2")
                           .arg(name, QString::fromUtf8(sqlite3_errmsg(m_db))));
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        throw AppError(QStringLiteral("Table file \"%1\" cannot be written: %2")
                           .arg(m_path, QString::fromUtf8(sqlite3_errmsg(m_db))));
    default:
        throw AppError(
            QStringLiteral("Error in table \"%1\": %2").arg(name, QString::fromUtf8(sqlite3_errmsg(m_db))));
    }
}

Statement::Statement(Connection& db, const QString& sql)
    : m_db(db) {
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(db.handle(), utf8.constData(), int(utf8.size()),
                                      SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
    if (rc != SQLITE_OK)
        db.fail(rc);
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

Statement& Statement::bind(int index, const QVariant& value) {
    int rc = SQLITE_OK;
    if (!value.isValid()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because the local array ends with this
            // block.
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        // Any other type is bound as its string form in UTF-8.
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, index, text.constData(), sqlite3_uint64(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        }
    }
    if (rc != SQLITE_OK)
        m_db.fail(rc);
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The statement is reset before throwing so that a failed step leaves no lock; fail never
    // returns.
    sqlite3_reset(m_stmt);
    m_db.fail(rc);
}

void Statement::reset() {
    sqlite3_reset(m_stmt);
    // Cleared bindings make any parameter left unbound on the next use NULL.
    sqlite3_clear_bindings(m_stmt);
}

void Statement::run() {
    while (step()) {
    }
    reset();
}

int Statement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

QVariant Statement::column(int index) const {
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, index));
    case SQLITE_TEXT:
        // The text pointer is taken before the byte count, as SQLite asks, and the count keeps any
        // embedded zero bytes.
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index)),
                                          sqlite3_column_bytes(m_stmt, index)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, index)),
                                   sqlite3_column_bytes(m_stmt, index)));
    default:
        return QVariant();
    }
}

qint64 Statement::columnInt(int index) const {
    // NULL reads as 0.
    return sqlite3_column_int64(m_stmt, index);
}

Transaction::Transaction(Connection& db)
    : m_db(db) {
    // IMMEDIATE takes the write lock at once, so a busy file fails here after the busy timeout
    // instead of midway through the work.
    m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
}

Transaction::~Transaction() {
    if (!m_done)
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    m_db.exec(QStringLiteral("COMMIT"));
    // Set only after COMMIT succeeds, so a failed commit is rolled back by the destructor.
    m_done = true;
}

QString folderInPlaceMessage(const QString& path) {
    return QStringLiteral("\"%1\" is a folder, not a table file.").arg(path);
}

QString quoted(const QString& identifier) {
    // For example, a"b becomes "a""b".
    QString result = identifier;
    result.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + result + QLatin1Char('"');
}

} // namespace RecordTableDb
