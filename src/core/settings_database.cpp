#include "settings_database.h"

#include "app_error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A write waits this long for a lock held by someone else before it fails.
constexpr int busyTimeoutMs = 1000;

constexpr const char* schema = "CREATE TABLE IF NOT EXISTS setting("
                               " key INTEGER NOT NULL,"
                               " folded TEXT NOT NULL," // the name case-folded: names ignore case
                               " name TEXT NOT NULL,"   // the name as first written
                               " data,"                 // TEXT, INTEGER (32-bit) or BLOB
                               " PRIMARY KEY(key, folded)) WITHOUT ROWID";

bool isCorruption(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool isLocked(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// The folder is the user's alone (0700), and so is the file (0600); the write-ahead log
// SQLite creates beside it takes the file's permissions.
bool prepareFile(const QString& path, QString* error) {
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir) || ::chmod(QFile::encodeName(dir).constData(), S_IRWXU) != 0) {
        *error = QStringLiteral("cannot create the folder");
        return false;
    }
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    const bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    ::close(fd);
    if (!ok)
        *error = QStringLiteral("cannot restrict its permissions");
    return ok;
}

QString columnText(sqlite3_stmt* stmt, int column) {
    const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(stmt, column));
    return QString::fromUtf16(text, sqlite3_column_bytes16(stmt, column) / qsizetype(sizeof(char16_t)));
}

} // namespace

// ---- SqliteStatement -------------------------------------------------------------------------

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_stmt);
}

SqliteStatement& SqliteStatement::bind(int index, int value) {
    sqlite3_bind_int(m_stmt, index, value);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const QString& value) {
    sqlite3_bind_text16(m_stmt, index, value.utf16(), int(value.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const StoredData& data) {
    if (const auto* text = std::get_if<QString>(&data))
        return bind(index, *text);
    if (const auto* number = std::get_if<qint32>(&data))
        return bind(index, int(*number));
    const QByteArray& bytes = std::get<QByteArray>(data);
    sqlite3_bind_blob(m_stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    return *this;
}

bool SqliteStatement::run() {
    if (!m_stmt)
        return false;
    int rc;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    return rc == SQLITE_DONE;
}

// ---- SettingsDatabase ------------------------------------------------------------------------

struct SettingsDatabase::Statements {
    explicit Statements(sqlite3* db)
        : put(db, "INSERT INTO setting(key, folded, name, data) VALUES(?1, ?2, ?3, ?4)"
                  " ON CONFLICT(key, folded) DO UPDATE SET data = excluded.data")
        , remove(db, "DELETE FROM setting WHERE key = ?1 AND folded = ?2")
        , rename(db, "UPDATE setting SET folded = ?3, name = ?4 WHERE key = ?1 AND folded = ?2")
        , begin(db, "BEGIN IMMEDIATE")
        , commit(db, "COMMIT")
        , rollback(db, "ROLLBACK")
        , savepoint(db, "SAVEPOINT nested")
        , release(db, "RELEASE nested")
        , rollbackTo(db, "ROLLBACK TO nested")
        , fullSync(db, "PRAGMA synchronous = FULL")
        , normalSync(db, "PRAGMA synchronous = NORMAL") {}
    SqliteStatement put, remove, rename, begin, commit, rollback, savepoint, release, rollbackTo, fullSync,
        normalSync;
};

SettingsDatabase::SettingsDatabase(const QString& path) {
    if (open(path) == OpenResult::Ok)
        return;
    close();
    moveAside(path);
    if (open(path) != OpenResult::Ok)
        fail(path, QStringLiteral("a fresh database could not be created"));
}

SettingsDatabase::~SettingsDatabase() {
    close();
}

void SettingsDatabase::close() {
    m_statements.reset();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_rows.clear();
}

void SettingsDatabase::fail(const QString& path, const QString& what) {
    close();
    throw AppError(QStringLiteral("Cannot open the settings database \"%1\": %2.").arg(path, what));
}

SettingsDatabase::OpenResult SettingsDatabase::open(const QString& path) {
    QString error;
    if (!prepareFile(path, &error))
        fail(path, error);
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        fail(path, lastError());
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, busyTimeoutMs);

    // Runs one statement and returns its first column's text; a damaged file gives nullopt,
    // any other failure raises.
    const auto query = [&](const char* sql) -> std::optional<QString> {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
        QString text;
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW)
                text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        }
        sqlite3_finalize(stmt);
        if (isCorruption(rc))
            return std::nullopt;
        if (isLocked(rc))
            fail(path, QStringLiteral("it is in use by another program"));
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail(path, lastError());
        return text;
    };

    // Exclusive locking before WAL: the log index then lives in this process's memory, and
    // no other process can change the file under the store's copy of it. The file is looked
    // at before anything is changed, so one that is not usable is kept aside as it was.
    if (!query("PRAGMA locking_mode = EXCLUSIVE"))
        return OpenResult::Unusable;
    const std::optional<QString> check = query("PRAGMA quick_check");
    if (check != QStringLiteral("ok"))
        return OpenResult::Unusable;
    const std::optional<QString> table = query("SELECT count(*) FROM sqlite_schema WHERE name = 'setting'");
    if (!table || (*table == QStringLiteral("1") && !loadRows()))
        return OpenResult::Unusable;

    if (query("PRAGMA journal_mode = WAL") != QStringLiteral("wal"))
        fail(path, QStringLiteral("it cannot keep a write-ahead log"));
    for (const char* sql : {"PRAGMA synchronous = FULL", "BEGIN IMMEDIATE", schema, "COMMIT"}) {
        if (!query(sql))
            return OpenResult::Unusable;
    }
    m_statements = std::make_unique<Statements>(m_db);
    return OpenResult::Ok;
}

// Reads every row; false when the table is not of our shape or holds data no writer of
// ours could have stored.
bool SettingsDatabase::loadRows() {
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT key, folded, name, data FROM setting", -1, &select, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(select);
        return false;
    }
    bool usable = true;
    int rc = SQLITE_OK;
    while (usable && (rc = sqlite3_step(select)) == SQLITE_ROW) {
        const int key = sqlite3_column_int(select, 0);
        const QString folded = columnText(select, 1);
        const QString name = columnText(select, 2);
        StoredData data;
        switch (sqlite3_column_type(select, 3)) {
        case SQLITE_TEXT:
            data = columnText(select, 3);
            break;
        case SQLITE_INTEGER: {
            const sqlite3_int64 number = sqlite3_column_int64(select, 3);
            usable =
                number >= std::numeric_limits<qint32>::min() && number <= std::numeric_limits<qint32>::max();
            data = qint32(number);
            break;
        }
        case SQLITE_BLOB:
            data = QByteArray(static_cast<const char*>(sqlite3_column_blob(select, 3)),
                              sqlite3_column_bytes(select, 3));
            break;
        default:
            usable = false;
        }
        usable = usable && key >= 0 && key <= int(SettingsKey::MainToolbar) && !name.isEmpty() &&
                 !folded.isEmpty();
        m_rows.push_back({SettingsKey(key), folded, name, std::move(data)});
    }
    sqlite3_finalize(select);
    return usable && rc == SQLITE_DONE;
}

void SettingsDatabase::moveAside(const QString& path) {
    const QString base = path + QStringLiteral(".corrupt-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = base;
    for (int n = 2; QFile::exists(aside); ++n)
        aside = base + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, aside))
        fail(path, QStringLiteral("it is damaged and could not be moved aside"));
    // The log belongs to the damaged file; a fresh file must not replay it.
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-journal")}) {
        if (QFile::exists(path + suffix) && !QFile::rename(path + suffix, aside + suffix))
            fail(path, QStringLiteral("its log could not be moved aside"));
    }
    QFile::remove(path + QStringLiteral("-shm"));
    m_recoveredFrom = aside;
}

bool SettingsDatabase::put(SettingsKey key, const QString& folded, const QString& name,
                           const StoredData& data) {
    return m_statements->put.bind(1, int(key)).bind(2, folded).bind(3, name).bind(4, data).run();
}

bool SettingsDatabase::remove(SettingsKey key, const QString& folded) {
    return m_statements->remove.bind(1, int(key)).bind(2, folded).run();
}

bool SettingsDatabase::rename(SettingsKey key, const QString& oldFolded, const QString& newFolded,
                              const QString& newName) {
    return m_statements->rename.bind(1, int(key))
        .bind(2, oldFolded)
        .bind(3, newFolded)
        .bind(4, newName)
        .run();
}

bool SettingsDatabase::begin(int depth) {
    return depth == 0 ? m_statements->begin.run() : m_statements->savepoint.run();
}

bool SettingsDatabase::commit(int depth) {
    return depth == 1 ? m_statements->commit.run() : m_statements->release.run();
}

void SettingsDatabase::rollback(int depth) {
    if (depth > 1) {
        m_statements->rollbackTo.run();
        m_statements->release.run();
    } else if (!sqlite3_get_autocommit(m_db)) {
        // An I/O error may have rolled the transaction back already.
        m_statements->rollback.run();
    }
}

void SettingsDatabase::setFullSync(bool full) {
    (full ? m_statements->fullSync : m_statements->normalSync).run();
}

QString SettingsDatabase::lastError() const {
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
}
